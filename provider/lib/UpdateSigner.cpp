/*
 * Manages the Ed25519 key that signs manifests, through libsodium. A key pair can be written to
 * files, a secret key loaded from such a file, or a throwaway pair made in memory. sodium_init is
 * called before each of these key operations, while sign relies on a key already being present.
 */
#include "UpdateSigner.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sodium.h>

namespace {
bool writeKey(const QString& path, const QByteArray& key, QFileDevice::Permissions perms, QString* error) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no half-written key behind.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = f.errorString();
        return false;
    }
    f.setPermissions(perms);
    f.write(key.toBase64() + '\n');
    if (!f.commit()) {
        *error = f.errorString();
        return false;
    }
    return true;
}
} // namespace

bool UpdateSigner::generateKeyFiles(const QString& folder, QString* error) {
    // sodium_init returns a negative value only on failure; calling it again is harmless.
    if (sodium_init() < 0 || !QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot prepare %1").arg(folder);
        return false;
    }
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray sk(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pk.data()),
                        reinterpret_cast<unsigned char*>(sk.data()));
    // The secret key is written first; if that fails, && skips writing the public key at all.
    const bool ok = writeKey(QDir(folder).filePath(QStringLiteral("secret.key")), sk,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner, error) &&
                    writeKey(QDir(folder).filePath(QStringLiteral("public.key")), pk,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                 QFileDevice::ReadOther,
                             error);
    // Wiped whether or not the writes succeeded; the public key needs no wiping.
    sodium_memzero(sk.data(), size_t(sk.size()));
    return ok;
}

bool UpdateSigner::loadSecretKey(const QString& file, QString* error) {
    if (sodium_init() < 0) {
        *error = QStringLiteral("libsodium cannot start");
        return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(file, f.errorString());
        return false;
    }
    // trimmed drops the closing LF before decoding; anything that does not decode to exactly 64
    // bytes is refused.
    const QByteArray key = QByteArray::fromBase64(f.readAll().trimmed());
    if (key.size() != crypto_sign_SECRETKEYBYTES) {
        *error = QStringLiteral("%1: not a base64 Ed25519 secret key of 64 bytes").arg(file);
        return false;
    }
    // The members change only after every check has passed, so a failed load keeps the earlier
    // key.
    m_secret = key;
    m_public = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    // A libsodium Ed25519 secret key carries its public half, so the public key is derived here
    // rather than read from public.key.
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(m_public.data()),
                                 reinterpret_cast<const unsigned char*>(m_secret.constData()));
    return true;
}

void UpdateSigner::generateEphemeral() {
    // qFatal ends the process, since this method has no error path back to the caller.
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
    m_public = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    m_secret = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(m_public.data()),
                        reinterpret_cast<unsigned char*>(m_secret.data()));
}

QByteArray UpdateSigner::sign(const QByteArray& message) const {
    QByteArray sig(crypto_sign_BYTES, '\0');
    // The length output is not needed because a detached signature is always crypto_sign_BYTES
    // long; isReady() must be true before this call.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()),
                         reinterpret_cast<const unsigned char*>(m_secret.constData()));
    return sig;
}
