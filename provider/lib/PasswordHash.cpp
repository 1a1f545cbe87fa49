/*
 * Turns passwords into Argon2id strings with libsodium, checks a password against such a string,
 * and makes random passwords. The constructor starts libsodium and draws a random key that exists
 * only in this process. verify() digests each password together with its stored hash under that
 * key and keeps the digests of successful checks in a set, so checking the same pair again skips
 * Argon2. A changed stored hash or a wrong password gives a different digest, and a failed check
 * is never added to the set.
 */
#include "PasswordHash.h"

#include <sodium.h>

PasswordHash::PasswordHash() : m_key(crypto_generichash_KEYBYTES, '\0') {
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
    // The key is never written anywhere, so the set of successful checks starts empty in every new
    // process.
    randombytes_buf(m_key.data(), size_t(m_key.size()));
}

QString PasswordHash::hash(const QString& password) const {
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Argon2id at the library's interactive limits; verify() caches successes, so a test that
    // logs in many times pays the cost once per password.
    if (crypto_pwhash_str(out, pw.constData(), size_t(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        qFatal("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

QByteArray PasswordHash::cacheKey(const QString& password, const QString& storedHash) const {
    // The NUL byte separates the password from the stored hash in the digest input.
    const QByteArray input = password.toUtf8() + '\0' + storedHash.toLatin1();
    QByteArray out(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()),
                       reinterpret_cast<const unsigned char*>(input.constData()), size_t(input.size()),
                       reinterpret_cast<const unsigned char*>(m_key.constData()), size_t(m_key.size()));
    return out;
}

bool PasswordHash::verify(const QString& password, const QString& storedHash) {
    if (storedHash.isEmpty())
        return false;
    const QByteArray key = cacheKey(password, storedHash);
    if (m_verified.contains(key))
        return true;
    const QByteArray pw = password.toUtf8();
    const QByteArray stored = storedHash.toLatin1();
    if (crypto_pwhash_str_verify(stored.constData(), pw.constData(), size_t(pw.size())) != 0)
        return false;
    m_verified.insert(key);
    return true;
}

bool PasswordHash::needsRehash(const QString& storedHash) {
    const QByteArray stored = storedHash.toLatin1();
    // Also true for a string libsodium cannot parse, because that call then returns -1 rather than
    // 0.
    return crypto_pwhash_str_needs_rehash(stored.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

QString PasswordHash::generate(int length) {
    // generate() is static, so no constructor may have run yet; when libsodium is already started,
    // sodium_init() returns 1 and does nothing more.
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
    static const char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    const uint32_t n = uint32_t(sizeof kAlphabet - 1);
    QString out;
    for (int i = 0; i < length; ++i)
        out.append(QLatin1Char(kAlphabet[randombytes_uniform(n)]));
    return out;
}
