#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class UpdateSigner;

// The update download and what lies beside it: the seven-line manifest, which names the product
// and the file it is for, and its detached signature.
class UpdatePackage {
public:
    enum class Tamper { None, File, Signature };

    static QByteArray manifestFor(const QString& fileName, const QByteArray& file, const QString& version,
                                  const QDateTime& expiresUtc);

    // Signs a manifest for the file; a tamper mode spoils the file or the signature afterwards,
    // for tests of the checking side.
    void build(const QString& fileName, const QByteArray& file, const QString& version,
               const QDateTime& expiresUtc, const UpdateSigner& signer, Tamper tamper = Tamper::None);
    bool isEmpty() const { return m_file.isEmpty(); }
    QByteArray file() const { return m_file; }
    QByteArray manifest() const { return m_manifest; }
    QByteArray signature() const { return m_signature; } // base64 line with LF
    QString version() const { return m_version; }

private:
    QByteArray m_file;
    QByteArray m_manifest;
    QByteArray m_signature;
    QString m_version;
};
