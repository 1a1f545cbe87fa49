/*
 * Builds the demo update: makes or loads a signing key in the data folder, raises the revision in
 * a copy of the client program's fixed version block, writes the public key into the trust file
 * beside the client and hands the changed program to the update handler. The offered revision is
 * kept as a store setting so each start goes above the last one.
 */
#include "DemoUpdate.h"

#include "ProviderStore.h"
#include "UpdateHandler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

namespace {
// The fixed version block: signature 0xFEEF04BD and structure version 1.0, little-endian,
// followed by the file version (MS, LS) and the product version (MS, LS).
const char kBlockStart[] = "\xBD\x04\xEF\xFE\x00\x00\x01\x00";
constexpr int kFileVersionLS = 12;
constexpr int kProductVersionLS = 20;

bool readAll(const QString& path, QByteArray* out, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    *out = file.readAll();
    return true;
}
} // namespace

bool DemoUpdate::raiseRevision(QByteArray* program, quint32 atLeast, QString* versionText,
                               quint32* revisionOut) {
    const qsizetype at = program->indexOf(QByteArray::fromRawData(kBlockStart, 8));
    // The block is read and written over 52 bytes from its start; a match too close to the end
    // counts as no block.
    if (at < 0 || at + 52 > program->size())
        return false;
    char* block = program->data() + at;
    const quint32 ms = qFromLittleEndian<quint32>(block + 8);
    const quint32 ls = qFromLittleEndian<quint32>(block + kFileVersionLS);
    // Example: file version LS 0x00030004 with atLeast 7 gives revision max(5, 7) = 7 and LS
    // 0x00030007; the upper half of LS stays.
    const quint32 revision = qMax((ls & 0xFFFF) + 1, atLeast);
    if (revision > 0xFFFF)
        return false;
    const quint32 raised = (ls & 0xFFFF0000u) | revision;
    qToLittleEndian<quint32>(raised, block + kFileVersionLS);
    // Product version LS gets the same value as the file version LS, so both carry the new
    // revision.
    qToLittleEndian<quint32>(raised, block + kProductVersionLS);
    *versionText = QStringLiteral("%1.%2.%3").arg(ms >> 16).arg(ms & 0xFFFF).arg(revision);
    *revisionOut = revision;
    return true;
}

bool DemoUpdate::prepare(const QString& clientPath, const QString& dataDir, int expiryDays,
                         ProviderStore& store, UpdateHandler& updates, QString* error) {
    const QString keyDir = QDir(dataDir).filePath(QStringLiteral("demo-update-key"));
    const QString secret = QDir(keyDir).filePath(QStringLiteral("secret.key"));
    // Key files are generated only when no secret key exists, so later starts reuse the key the
    // trust file already names.
    if (!QFileInfo(secret).isFile() && !UpdateSigner::generateKeyFiles(keyDir, error))
        return false;
    QFile::setPermissions(keyDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!updates.signer().loadSecretKey(secret, error))
        return false;

    QByteArray program;
    QString version;
    if (!readAll(clientPath, &program, error))
        return false;
    const QString kept = QStringLiteral("demo_update_revision");
    quint32 revision = 0;
    // The stored revision plus one is the floor; a program whose own revision is higher still goes
    // one above that.
    if (!raiseRevision(&program, store.setting(kept, QStringLiteral("0")).toUInt() + 1, &version,
                       &revision)) {
        *error = QStringLiteral("%1 carries no version record whose revision can be raised").arg(clientPath);
        return false;
    }
    QSaveFile trust(QFileInfo(clientPath).absoluteDir().filePath(QLatin1String(TrustFile)));
    // The trust file holds the base64 public key and a newline, readable by everyone, written
    // atomically.
    if (!trust.open(QIODevice::WriteOnly) ||
        !trust.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                              QFileDevice::ReadOther) ||
        trust.write(updates.signer().publicKeyBase64() + '\n') < 0 || !trust.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(trust.fileName(), trust.errorString());
        return false;
    }
    // The revision is stored only after the trust file is written, so a failed start leaves the
    // setting unchanged.
    store.setSetting(kept, QString::number(revision));
    updates.setVersionText(version);
    updates.setPackage(QFileInfo(clientPath).fileName(), program, version,
                       QDateTime::currentDateTimeUtc().addDays(expiryDays));
    return true;
}
