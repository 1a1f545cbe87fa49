#include "platform/base/DataProtection.h"

#include "platform/base/KeyFileKeyStore.h"
#include "platform/base/KeyringKeyStore.h"
#include "platform/base/SecretCipher.h"

#include <QThread>

namespace {

constexpr int kRetryDelayMs = 1000;

struct State {
    std::unique_ptr<SecretKeyStore> testStore;
    DataProtection::Backend backend = DataProtection::Backend::NotChosen;
    QByteArray key;
    QString problem;
    int keyringTimeoutMs = 20000;
    std::function<void(const QString&)> reporter;
    bool reported = false;
};

State& state() {
    static State s;
    return s;
}

// A keyring that is still starting gets one more chance after a short pause, in which no
// event of the caller's thread runs.
void pause() {
    QThread::msleep(kRetryDelayMs);
}

// Once the keyring holds the key and has read it back, a key file with the same key would
// alone decrypt the stored secrets: it goes. One with another key opens nothing stored now.
void dropKeyFileHolding(const QByteArray& keyringKey) {
    KeyFileKeyStore file;
    QByteArray fileKey;
    if (file.readKey(&fileKey) == SecretKeyStore::ReadResult::Ok && fileKey == keyringKey && !file.erase())
        qWarning("Die alte Schlüsseldatei %s konnte nicht gelöscht werden.", qPrintable(file.filePath()));
    fileKey.fill('\0');
}

// Reads the key from the store, or makes one and stores it. A store that answers but
// refuses gives no key.
bool obtainKey(SecretKeyStore& store, bool retry, QByteArray* key) {
    auto result = store.readKey(key);
    if (result == SecretKeyStore::ReadResult::Failed && retry) {
        pause();
        result = store.readKey(key);
    }
    const bool keyring = dynamic_cast<KeyringKeyStore*>(&store) != nullptr;
    if (result == SecretKeyStore::ReadResult::Ok) {
        if (keyring)
            dropKeyFileHolding(*key);
        return true;
    }
    if (result == SecretKeyStore::ReadResult::Failed)
        return false;

    QByteArray fresh;
    // Values protected while only the key file served stay readable once a keyring appears.
    if (keyring) {
        KeyFileKeyStore earlier;
        if (earlier.readKey(&fresh) != SecretKeyStore::ReadResult::Ok)
            fresh.clear();
    }
    if (fresh.isEmpty())
        fresh = SecretCipher::newKey();
    bool written = store.writeKey(fresh);
    if (!written && retry) {
        pause();
        written = store.writeKey(fresh);
    }
    if (!written)
        return false;
    // Another process may have stored its key at the same moment; the stored one wins.
    if (store.readKey(key) != SecretKeyStore::ReadResult::Ok) {
        *key = fresh;
        return true;
    }
    if (keyring)
        dropKeyFileHolding(*key);
    return true;
}

void choose() {
    State& s = state();
    if (s.backend != DataProtection::Backend::NotChosen)
        return;
    QByteArray key;
    if (s.testStore) {
        const bool isKeyring = dynamic_cast<KeyringKeyStore*>(s.testStore.get()) != nullptr;
        if (obtainKey(*s.testStore, isKeyring, &key)) {
            s.backend = isKeyring ? DataProtection::Backend::Keyring : DataProtection::Backend::KeyFile;
        } else {
            s.backend = DataProtection::Backend::Unavailable;
            s.problem = QStringLiteral("Der Schlüsselspeicher verweigert den Zugriff.");
        }
    } else if (KeyringKeyStore::serviceReachable()) {
        KeyringKeyStore keyring(QStringLiteral("Velmora"), QStringLiteral("settings-master-key"),
                                s.keyringTimeoutMs);
        if (obtainKey(keyring, true, &key)) {
            s.backend = DataProtection::Backend::Keyring;
        } else if (keyring.lastFailureWasNoBackend()) {
            // The service is on the bus, but this system has no library to speak to it.
            KeyFileKeyStore file;
            s.backend = obtainKey(file, false, &key) ? DataProtection::Backend::KeyFile
                                                     : DataProtection::Backend::Unavailable;
        } else {
            s.backend = DataProtection::Backend::Unavailable;
            s.problem = QStringLiteral("Der Schlüsselbund ist gesperrt oder verweigert den Zugriff und lässt "
                                       "sich hier nicht entsperren; geschützte Einstellungen können weder "
                                       "gelesen noch gespeichert werden.\r\nBitte entsperren Sie den "
                                       "Schlüsselbund und starten Sie das Programm erneut.");
        }
    } else {
        KeyFileKeyStore file;
        if (obtainKey(file, false, &key)) {
            s.backend = DataProtection::Backend::KeyFile;
        } else {
            s.backend = DataProtection::Backend::Unavailable;
            s.problem =
                QStringLiteral("Die Schlüsseldatei %1 ist nicht sicher oder nicht beschreibbar; geschützte "
                               "Einstellungen können weder gelesen noch gespeichert werden.")
                    .arg(file.filePath());
        }
    }
    if (s.backend == DataProtection::Backend::Unavailable) {
        if (s.problem.isEmpty())
            s.problem = QStringLiteral("Kein Schlüsselspeicher verfügbar.");
        qWarning("%s", qPrintable(s.problem));
    } else {
        s.key = key;
    }
}

} // namespace

bool DataProtection::isProtected(const QString& stored) {
    return SecretCipher::isProtected(stored);
}

bool DataProtection::protect(const QString& plain, const QString& context, QString* stored) {
    choose();
    State& s = state();
    if (s.key.isEmpty()) {
        if (s.reporter && !s.reported) {
            s.reported = true;
            s.reporter(
                QStringLiteral("Kennwörter und andere geschützte Einstellungen können nicht gespeichert "
                               "werden.\r\n") +
                s.problem);
        }
        return false;
    }
    const QString out = SecretCipher::encrypt(state().key, plain, context);
    if (out.isEmpty())
        return false;
    *stored = out;
    return true;
}

bool DataProtection::unprotect(const QString& stored, const QString& context, QString* plain) {
    if (!isProtected(stored))
        return false;
    choose();
    return !state().key.isEmpty() && SecretCipher::decrypt(state().key, stored, context, plain);
}

DataProtection::Backend DataProtection::backend() {
    choose();
    return state().backend;
}

QString DataProtection::problem() {
    return state().problem;
}

void DataProtection::setProblemReporter(std::function<void(const QString&)> reporter) {
    state().reporter = std::move(reporter);
}

void DataProtection::setKeyStoreForTests(std::unique_ptr<SecretKeyStore> store) {
    resetForTests();
    state().testStore = std::move(store);
}

void DataProtection::setKeyringTimeoutForTests(int ms) {
    state().keyringTimeoutMs = ms;
}

void DataProtection::resetForTests() {
    State& s = state();
    s.testStore.reset();
    s.backend = Backend::NotChosen;
    s.key.fill('\0');
    s.key.clear();
    s.problem.clear();
    s.reported = false;
}
