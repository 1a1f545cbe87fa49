#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

// Account passwords are kept as Argon2id hashes. A successful check is remembered in memory
// (as a keyed digest, never the password) so that a bulk run does not pay for Argon2 per SMS.
class PasswordHash {
public:
    PasswordHash();

    QString hash(const QString& password) const;
    bool verify(const QString& password, const QString& storedHash);
    // True for a hash made with weaker settings than hash() uses today.
    static bool needsRehash(const QString& storedHash);
    // A random password of letters and digits, easy to type.
    static QString generate(int length = 10);

private:
    QByteArray cacheKey(const QString& password, const QString& storedHash) const;

    QByteArray m_key;
    QSet<QByteArray> m_verified;
};
