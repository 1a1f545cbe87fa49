#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The Ed25519 public keys an update must be signed with. Built in, or replaced as a whole
// by the updater's own setting; nothing the server sends can add one.
class TrustAnchor {
public:
    // The built-in anchor, or the keys of the setting text when it is not empty.
    static TrustAnchor fromSetting(const QString& settingText);

    // False when the setting named keys that are not 32-byte base64 keys; such an anchor
    // trusts nothing rather than falling back to the built-in keys.
    bool isValid() const { return !m_keys.isEmpty(); }
    const QList<QByteArray>& keys() const { return m_keys; }

    // True when signatureFile (base64 of a 64-byte detached signature, one line, optional
    // trailing LF) is a valid signature over message by one of the keys.
    bool verify(const QByteArray& message, const QByteArray& signatureFile) const;

    // Decodes one base64 key or signature; an empty array when it is not exactly `size` bytes.
    static QByteArray decodeBase64(const QByteArray& text, int size);

private:
    QList<QByteArray> m_keys;
};
