#pragma once

#include "PasswordHash.h"
#include "ProviderStore.h"

// Accounts by e-mail address and password, over the store and the password hashes.
class AccountDirectory {
public:
    enum class Login { Ok, Unknown, WrongPassword, Pending };

    AccountDirectory(ProviderStore& store, PasswordHash& hashes) : m_store(store), m_hashes(hashes) {}

    Login login(const QString& email, const QString& password, ProviderStore::Account* out);
    // Creates the account, or gives an existing one this password and balance.
    qint64 upsert(const QString& email, const QString& password, int balance);
    ProviderStore& store() { return m_store; }
    PasswordHash& hashes() { return m_hashes; }

private:
    ProviderStore& m_store;
    PasswordHash& m_hashes;
};
