#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The signed description of one update file: the product and the file name it is for, version,
// SHA-256, length and expiry, seven LF-terminated lines under a fixed tag. Naming the file keeps
// a manifest signed for another program of the same publisher (the updater, say) from being
// taken for the client's. Parsing is strict; anything else is refused.
class UpdateManifest {
public:
    static constexpr const char* Tag = "velmora-update-manifest 2";
    // The product every release of this publisher key signs for the client and its updater.
    static constexpr const char* Product = "Velmora";

    // Returns false and leaves the manifest unchanged when the bytes are not exactly the format.
    bool parse(const QByteArray& bytes);
    // The manifest of a file, as the release command writes it.
    static QByteArray compose(const QString& fileName, const QString& version, const QByteArray& file,
                              const QDateTime& expiresUtc);

    const QString& product() const { return m_product; }
    const QString& fileName() const { return m_fileName; }
    const QString& version() const { return m_version; }
    const QByteArray& sha256() const { return m_sha256; } // 32 raw bytes
    qint64 length() const { return m_length; }
    const QDateTime& expires() const { return m_expires; } // UTC

private:
    QString m_product;
    QString m_fileName;
    QString m_version;
    QByteArray m_sha256;
    qint64 m_length = 0;
    QDateTime m_expires;
};
