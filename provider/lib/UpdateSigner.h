#pragma once

#include <QByteArray>
#include <QString>

// Ed25519 keys and detached signatures for the update manifest (libsodium).
// Key files hold base64 of the raw key and one LF: secret.key 64 bytes, public.key 32 bytes.
class UpdateSigner {
public:
    // Writes a new key pair as secret.key (mode 0600) and public.key into the folder.
    static bool generateKeyFiles(const QString& folder, QString* error);
    bool loadSecretKey(const QString& file, QString* error);
    void generateEphemeral();
    bool isReady() const { return m_secret.size() == 64; }
    QByteArray publicKey() const { return m_public; }
    QByteArray publicKeyBase64() const { return m_public.toBase64(); }
    QByteArray sign(const QByteArray& message) const; // 64 bytes

private:
    QByteArray m_secret;
    QByteArray m_public;
};
