#pragma once

#include "platform/base/SecretKeyStore.h"

#include <QString>

#include <functional>
#include <memory>

// Per-user protection of stored secrets. The master key comes from the Secret Service when
// one is reachable, else from a private key file. A keyring that exists but refuses is
// reported, never bypassed. The key is fetched on first need and kept for the process.
class DataProtection {
public:
    enum class Backend { NotChosen, Keyring, KeyFile, Unavailable };

    static bool isProtected(const QString& stored);
    // The protected form of plain, or false when no master key can be had.
    static bool protect(const QString& plain, const QString& context, QString* stored);
    // False when the value cannot be decrypted (another user's key, a lost key, no key).
    static bool unprotect(const QString& stored, const QString& context, QString* plain);

    // Which store holds the master key; chooses one when none is chosen yet.
    static Backend backend();
    // A German description of why no key is available; "" when one is.
    static QString problem();
    // Told once per program run, at the first secret that cannot be stored, with a German text
    // for the user; the program wires its message box here.
    static void setProblemReporter(std::function<void(const QString& text)> reporter);

    // Tests put a store of their own (or the key itself) in place; reset forgets both and
    // the cached key.
    static void setKeyStoreForTests(std::unique_ptr<SecretKeyStore> store);
    static void setKeyringTimeoutForTests(int ms);
    static void resetForTests();
};
