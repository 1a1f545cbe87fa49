#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The signed description of one update file: version, SHA-256, length and expiry, five
// LF-terminated lines under a fixed tag. Parsing is strict; anything else is refused.
class UpdateManifest {
public:
    static constexpr const char* Tag = "velmora-update-manifest 1";

    // Returns false and leaves the manifest unchanged when the bytes are not exactly the format.
    bool parse(const QByteArray& bytes);
    // The manifest of a file, as the release command writes it.
    static QByteArray compose(const QString& version, const QByteArray& file, const QDateTime& expiresUtc);

    const QString& version() const { return m_version; }
    const QByteArray& sha256() const { return m_sha256; } // 32 raw bytes
    qint64 length() const { return m_length; }
    const QDateTime& expires() const { return m_expires; } // UTC

private:
    QString m_version;
    QByteArray m_sha256;
    qint64 m_length = 0;
    QDateTime m_expires;
};
