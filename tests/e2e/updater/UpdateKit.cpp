/*
 * Builds the updater's test inputs from the real client binary. These are libsodium keys and
 * detached signatures, text manifests giving a file's SHA-256 and length, and copies of the client
 * with their fixed version block patched. ProgramFolder writes one such copy under clientName(),
 * beside an oem.inf that points the updater at test URLs. configureUpdater stores credentials and
 * trusted keys through ToolRegistry under the updater's settings key.
 */
#include "UpdateKit.h"

#include "logic/UpdaterSettings.h"

#include "core/ToolRegistry.h"
#include "platform/base/FixedFileInfo.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>

#include <sodium.h>

namespace UpdateKit {

KeyPair newKeyPair() {
    KeyPair key;
    key.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    key.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    // sodium_init must succeed before any key is made; a failure ends the process.
    if (sodium_init() < 0)
        qFatal("libsodium unusable");
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(key.publicKey.data()),
                        reinterpret_cast<unsigned char*>(key.secretKey.data()));
    return key;
}

QByteArray manifest(const QString& version, const QByteArray& file, const QDateTime& expiresUtc,
                    const QString& fileName, const QString& product) {
    // For version "1.2", a 5-byte file and an empty fileName, the lines are product, file
    // velmora-t<pid>, version, sha256 as 64 hex digits, length 5, and expires in UTC with a Z
    // suffix, each ended by LF.
    return "velmora-update-manifest 2\nproduct: " + product.toUtf8() +
           "\nfile: " + (fileName.isEmpty() ? clientName() : fileName).toUtf8() +
           "\nversion: " + version.toUtf8() +
           "\nsha256: " + QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex() +
           "\nlength: " + QByteArray::number(file.size()) +
           "\nexpires: " + expiresUtc.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1() +
           "\n";
}

QByteArray sign(const QByteArray& message, const KeyPair& key) {
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()), quint64(message.size()),
                         reinterpret_cast<const unsigned char*>(key.secretKey.constData()));
    return signature.toBase64() + '\n';
}

QByteArray withVersion(const QByteArray& program, int a, int b, int c, int d) {
    // The 8-byte search pattern is the block's signature followed by its structure version, each
    // little-endian.
    char pattern[8];
    qToLittleEndian<quint32>(FixedFileInfo::Signature, pattern);
    qToLittleEndian<quint32>(FixedFileInfo::StrucVersion1, pattern + 4);
    QByteArray out = program;
    const qsizetype at = out.indexOf(QByteArray(pattern, 8));
    if (at < 0)
        qFatal("the client carries no version block");
    const quint32 ms = (quint32(a) << 16) | quint32(b);
    const quint32 ls = (quint32(c) << 16) | quint32(d);
    qToLittleEndian<quint32>(ms, out.data() + at + offsetof(FixedFileInfo, fileVersionMS));
    qToLittleEndian<quint32>(ls, out.data() + at + offsetof(FixedFileInfo, fileVersionLS));
    qToLittleEndian<quint32>(ms, out.data() + at + offsetof(FixedFileInfo, productVersionMS));
    qToLittleEndian<quint32>(ls, out.data() + at + offsetof(FixedFileInfo, productVersionLS));
    return out;
}

QByteArray runnableClient(int a, int b, int c, int d) {
    char pattern[8];
    qToLittleEndian<quint32>(FixedFileInfo::Signature, pattern);
    qToLittleEndian<quint32>(FixedFileInfo::StrucVersion1, pattern + 4);
    const QByteArray versioned = withVersion(builtClient(), a, b, c, d);
    // withVersion already stopped on a missing block, so at is valid here. Only the block's
    // sizeof(FixedFileInfo) bytes are appended after the sleep binary.
    const qsizetype at = versioned.indexOf(QByteArray(pattern, 8));
    // An ELF file runs the same with bytes appended.
    return readFile(QStringLiteral("/usr/bin/sleep")) + versioned.mid(at, qsizetype(sizeof(FixedFileInfo)));
}

QByteArray builtClient() {
    // A run as another user gets a copy it can read: the build tree may lie in a private folder.
    static const QByteArray bytes =
        readFile(qEnvironmentVariable("VELMORA_TEST_CLIENT", QStringLiteral(VELMORA_BIN_DIR "/velmora")));
    // The static reads the file once per process. VELMORA_TEST_CLIENT overrides the build path,
    // and an empty read is fatal.
    if (bytes.isEmpty())
        qFatal("the built client is missing");
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Open, full write and permission change must all succeed; the owner-execute bit lets a
    // written client be started.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
           file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString clientName() {
    return QStringLiteral("velmora-t%1").arg(QCoreApplication::applicationPid());
}

void configureUpdater(const QString& user, const QString& password, const QString& trustedKeys) {
    const QString key = QString::fromLatin1(UpdaterSettings::kKey);
    ToolRegistry::setValue(key, QString::fromLatin1(UpdaterSettings::kDownloadUser), user);
    ToolRegistry::setValue(key, QString::fromLatin1(UpdaterSettings::kDownloadPassword), password);
    ToolRegistry::setValue(key, QString::fromLatin1(UpdaterSettings::kTrustedKeys), trustedKeys);
    // Removing the highest accepted version keeps an earlier test's accepted version from carrying
    // over.
    ToolRegistry::deleteValue(key, QString::fromLatin1(UpdaterSettings::kHighestAcceptedVersion));
}

bool ProgramFolder::create(const QString& versionUrl, const QString& updateUrl, int a, int b, int c, int d,
                           const QString& productName) {
    if (!m_dir.isValid())
        return false;
    m_client = withVersion(builtClient(), a, b, c, d);
    // Sections are CRLF-separated: [URLs] holds the version-check and update URLs, [Files] names
    // the client, and [Strings] is added only for a non-empty product name.
    QByteArray oem = "[URLs]\r\nCheckVersion=" + versionUrl.toLatin1() +
                     "\r\nUpdate=" + updateUrl.toLatin1() + "\r\n[Files]\r\nMain=" + clientName().toLatin1() +
                     "\r\n";
    if (!productName.isEmpty())
        oem += "[Strings]\r\nProductName=" + productName.toLatin1() + "\r\n";
    return writeFile(clientPath(), m_client) && writeFile(file(QStringLiteral("oem.inf")), oem);
}

bool ProgramFolder::replaceClient(const QByteArray& bytes) {
    // m_client is set before writing, so clientBytes returns these bytes whether or not the write
    // succeeds.
    m_client = bytes;
    return writeFile(clientPath(), bytes);
}

QString ProgramFolder::clientPath() const {
    return m_dir.filePath(clientName());
}

} // namespace UpdateKit
