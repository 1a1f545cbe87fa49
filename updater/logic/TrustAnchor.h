#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The Ed25519 public keys an update must be signed with. They come from the first of three
// places that names any, each replacing the others as a whole: the updater's own setting, the
// file "trusted-update-keys" in the program folder (whoever may write there may replace the
// client anyway), and the release keys built in (VELMORA_RELEASE_PUBLIC_KEYS, none by default).
// Nothing the server sends can add one.
class TrustAnchor {
public:
    enum class State { Ready, NoKey, Malformed };
    static constexpr const char* FolderFile = "trusted-update-keys";

    static TrustAnchor load(const QString& settingText, const QString& programDir);
    // The keys of the setting text; an empty text gives the built-in keys.
    static TrustAnchor fromSetting(const QString& settingText);
    static QStringList builtInKeys();

    State state() const { return m_state; }
    // False when no key is configured, or a source named something that is not a 32-byte base64
    // key; such an anchor trusts nothing rather than falling back to another source.
    bool isValid() const { return m_state == State::Ready; }
    const QList<QByteArray>& keys() const { return m_keys; }
    // Where the keys came from, for the log.
    const QString& origin() const { return m_origin; }

    // True when signatureFile (base64 of a 64-byte detached signature, one line, optional
    // trailing LF) is a valid signature over message by one of the keys.
    bool verify(const QByteArray& message, const QByteArray& signatureFile) const;

    // Decodes one base64 key or signature; an empty array when it is not exactly `size` bytes.
    static QByteArray decodeBase64(const QByteArray& text, int size);

private:
    static TrustAnchor fromTexts(const QStringList& texts, const QString& origin);

    QList<QByteArray> m_keys;
    State m_state = State::NoKey;
    QString m_origin;
};
