/*
 * Builds the update offering: a text manifest that binds product, file name, version, SHA-256,
 * length and expiry; its Ed25519 signature from UpdateSigner; and the file itself. For tests it
 * can optionally damage the file or the signature on purpose.
 */
#include "UpdatePackage.h"

#include "UpdateSigner.h"

#include <QCryptographicHash>

QByteArray UpdatePackage::manifestFor(const QString& fileName, const QByteArray& file, const QString& version,
                                      const QDateTime& expiresUtc) {
    QByteArray m = "velmora-update-manifest 2\n";
    m += "product: Velmora\n";
    m += "file: " + fileName.toUtf8() + '\n';
    m += "version: " + version.toUtf8() + '\n';
    m += "sha256: " + QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex() + '\n';
    m += "length: " + QByteArray::number(file.size()) + '\n';
    // Converted to UTC first, so the literal Z suffix is right whatever time spec the caller
    // passed.
    m += "expires: " + expiresUtc.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1() + '\n';
    return m;
}

void UpdatePackage::build(const QString& fileName, const QByteArray& file, const QString& version,
                          const QDateTime& expiresUtc, const UpdateSigner& signer, Tamper tamper) {
    m_file = file;
    m_version = version;
    m_manifest = manifestFor(fileName, file, version, expiresUtc);
    QByteArray sig = signer.sign(m_manifest);
    // Damage comes after signing. Flipping the lowest bit of the first signature byte leaves a
    // signature that no longer verifies. Flipping the last file byte leaves a valid signature
    // whose sha256 line no longer matches the file.
    if (tamper == Tamper::Signature)
        sig[0] = char(sig[0] ^ 0x01);
    if (tamper == Tamper::File && !m_file.isEmpty())
        m_file[m_file.size() - 1] = char(m_file[m_file.size() - 1] ^ 0x01);
    m_signature = sig.toBase64() + '\n';
}
