/*
 * Seals a text with XChaCha20-Poly1305, binding the context text in as associated data, and stores
 * it as the prefix plus Base64 of nonce, ciphertext and tag; decrypt splits that layout again.
 * Libsodium is initialised once, by whichever function needs it first.
 */
#include "platform/base/SecretCipher.h"

#include <sodium.h>

namespace {
bool sodiumReady() {
    // A failed sodium_init stays failed; every function then gives empty or false.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

QByteArray SecretCipher::newKey() {
    QByteArray key(KeyBytes, '\0');
    if (!sodiumReady())
        return QByteArray();
    crypto_aead_xchacha20poly1305_ietf_keygen(reinterpret_cast<unsigned char*>(key.data()));
    return key;
}

bool SecretCipher::isProtected(const QString& stored) {
    return stored.startsWith(QLatin1String(Prefix));
}

QString SecretCipher::encrypt(const QByteArray& key, const QString& plain, const QString& context) {
    if (key.size() != KeyBytes || !sodiumReady())
        return QString();
    const QByteArray message = plain.toUtf8();
    const QByteArray ad = context.toUtf8();
    // A 5-byte text gives 24 nonce + 5 + 16 tag = 45 bytes, which become 60 Base64 characters
    // after the prefix.
    QByteArray out(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + message.size() +
                       crypto_aead_xchacha20poly1305_ietf_ABYTES,
                   '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A fresh random nonce per call, so encrypting the same text twice gives different stored
    // forms.
    randombytes_buf(nonce, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, &written,
        reinterpret_cast<const unsigned char*>(message.constData()), message.size(),
        reinterpret_cast<const unsigned char*>(ad.constData()), ad.size(), nullptr, nonce,
        reinterpret_cast<const unsigned char*>(key.constData()));
    out.truncate(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + qsizetype(written));
    return QLatin1String(Prefix) + QString::fromLatin1(out.toBase64());
}

bool SecretCipher::decrypt(const QByteArray& key, const QString& stored, const QString& context,
                           QString* plain) {
    if (key.size() != KeyBytes || !isProtected(stored) || !sodiumReady())
        return false;
    // sizeof(Prefix) counts the closing zero, so this skips the 7 prefix characters; any Base64
    // error aborts.
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(int(sizeof(Prefix)) - 1).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    const QByteArray& blob = *decoded;
    const qsizetype headerAndTag =
        crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + crypto_aead_xchacha20poly1305_ietf_ABYTES;
    // Anything shorter than nonce plus tag cannot hold even an empty text.
    if (blob.size() < headerAndTag)
        return false;
    const QByteArray ad = context.toUtf8();
    const auto* nonce = reinterpret_cast<const unsigned char*>(blob.constData());
    QByteArray message(blob.size() - headerAndTag, '\0');
    unsigned long long length = 0;
    const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
        reinterpret_cast<unsigned char*>(message.data()), &length, nullptr,
        nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES,
        blob.size() - crypto_aead_xchacha20poly1305_ietf_NPUBBYTES,
        reinterpret_cast<const unsigned char*>(ad.constData()), ad.size(), nonce,
        reinterpret_cast<const unsigned char*>(key.constData()));
    // Fails on a wrong key, another context or altered bytes; *plain stays untouched then.
    if (rc != 0)
        return false;
    message.truncate(qsizetype(length));
    // plain may be null to only check the stored form.
    if (plain)
        *plain = QString::fromUtf8(message);
    // Wipes the decrypted bytes in this buffer.
    sodium_memzero(message.data(), message.size());
    return true;
}
