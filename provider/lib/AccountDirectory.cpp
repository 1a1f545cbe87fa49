/*
 * Signs in by e-mail address and password against the stored hash, upgrading an outdated hash on
 * success, and creates or overwrites accounts for setup calls. The account's active flag decides
 * between Ok and Pending.
 */
#include "AccountDirectory.h"

AccountDirectory::Login AccountDirectory::login(const QString& email, const QString& password,
                                                ProviderStore::Account* out) {
    ProviderStore::Account account;
    if (email.isEmpty() || !m_store.findAccount(email, &account))
        return Login::Unknown;
    if (!m_hashes.verify(password, account.passwordHash))
        return Login::WrongPassword;
    // Accounts hashed by an older, cheaper setting move up at their next login.
    if (PasswordHash::needsRehash(account.passwordHash)) {
        account.passwordHash = m_hashes.hash(password);
        m_store.setPasswordHash(account.id, account.passwordHash);
    }
    *out = account;
    // Out is filled before the active check, so a Pending caller still gets the account id it
    // needs to activate the account.
    return account.active ? Login::Ok : Login::Pending;
}

qint64 AccountDirectory::upsert(const QString& email, const QString& password, int balance) {
    ProviderStore::Account account;
    const QString hash = m_hashes.hash(password);
    if (m_store.findAccount(email, &account)) {
        m_store.setPasswordHash(account.id, hash);
        // An existing address keeps its id; its row gets the new hash and is passed to activate
        // with the given balance.
        m_store.activate(account.id, balance);
        return account.id;
    }
    return m_store.createAccount(email, hash, balance, true);
}
