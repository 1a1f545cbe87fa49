#include "UpdateDownload.h"

#include "core/VersionNumber.h"
#include "net/HttpClient.h"

#include <QCryptographicHash>
#include <QFile>

#include <unistd.h>

namespace {
// A manifest or signature is a few hundred bytes; anything much larger is not one.
constexpr qint64 kSmallFileLimit = 4096;
} // namespace

bool UpdateDownload::fail(Failure failure, const QString& reason) {
    m_failure = failure;
    m_reason = reason;
    return false;
}

bool UpdateDownload::fetch(const Request& request, const QString& url, qint64 maxBytes, QByteArray* body,
                           const char* what) {
    const HttpClient::FetchResult result =
        m_http.fetchWithAuth(url, request.user, request.password, maxBytes, request.timeoutMs);
    if (result.ok && result.status == 200 && result.body.size() <= maxBytes) {
        *body = result.body;
        return true;
    }
    // The client's error text never carries the credentials: they travel in a header only.
    QString why = result.error;
    if (result.ok)
        why = result.status != 200 ? QStringLiteral("HTTP %1").arg(result.status)
                                   : QStringLiteral("larger than %1 bytes").arg(maxBytes);
    return fail(Failure::Request, QStringLiteral("%1 request failed: %2").arg(QLatin1String(what), why));
}

bool UpdateDownload::checkManifest(const Request& request, const QByteArray& manifest,
                                   const QByteArray& signature) {
    if (!m_anchor.isValid())
        return fail(Failure::Check, QStringLiteral("no valid trusted key configured"));
    if (!m_anchor.verify(manifest, signature))
        return fail(Failure::Check, QStringLiteral("manifest signature invalid"));
    if (!m_manifest.parse(manifest))
        return fail(Failure::Check, QStringLiteral("manifest malformed"));
    qint32 number = 0;
    if (!VersionNumber::parseServerText(m_manifest.version(), &number))
        return fail(Failure::Check, QStringLiteral("manifest version malformed"));
    if (number <= request.installedNumber)
        return fail(
            Failure::Check,
            QStringLiteral("version %1 is not newer than the installed one").arg(m_manifest.version()));
    if (number <= request.highestAcceptedNumber)
        return fail(
            Failure::Check,
            QStringLiteral("version %1 is not newer than the last accepted one").arg(m_manifest.version()));
    // Announced and signed must agree, so the log's "Version is now" names what was installed.
    if (number != request.announcedNumber)
        return fail(Failure::Check,
                    QStringLiteral("manifest version %1 is not the announced one").arg(m_manifest.version()));
    if (m_manifest.expires() <= request.nowUtc)
        return fail(Failure::Check, QStringLiteral("manifest expired"));
    return true;
}

bool UpdateDownload::writeVerified(const Request& request, const QByteArray& bytes) {
    QFile file(request.downloadPath);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0 &&
                         file.setPermissions(file.permissions() | QFileDevice::ExeOwner |
                                             QFileDevice::ExeGroup | QFileDevice::ExeOther);
    file.close();
    // Check what lies on disk, since that is what gets renamed.
    QCryptographicHash sha(QCryptographicHash::Sha256);
    const bool readBack = written && file.open(QIODevice::ReadOnly) && sha.addData(&file);
    const qint64 size = file.size();
    file.close();

    if (!readBack) {
        file.remove();
        return fail(Failure::Write, QStringLiteral("download file could not be written"));
    }
    QString mismatch;
    if (size != m_manifest.length())
        mismatch =
            QStringLiteral("length %1 differs from the signed length %2").arg(size).arg(m_manifest.length());
    else if (sha.result() != m_manifest.sha256())
        mismatch = QStringLiteral("SHA-256 differs from the signed one");
    if (mismatch.isEmpty())
        return true;
    file.remove();
    return fail(Failure::Check, mismatch);
}

bool UpdateDownload::run(const Request& request) {
    m_failure = Failure::None;
    m_reason.clear();
    QFile::remove(request.downloadPath); // a leftover of an interrupted run
    QByteArray manifest, signature, bytes;
    if (!fetch(request, request.url + QStringLiteral(".manifest"), kSmallFileLimit, &manifest, "manifest") ||
        !fetch(request, request.url + QStringLiteral(".manifest.sig"), kSmallFileLimit, &signature,
               "signature") ||
        !checkManifest(request, manifest, signature) ||
        !fetch(request, request.url, m_manifest.length(), &bytes, "download"))
        return false;
    // A connection closed early can come back as a complete answer.
    if (bytes.size() < m_manifest.length())
        return fail(Failure::Request, QStringLiteral("download cut off after %1 of %2 bytes")
                                          .arg(bytes.size())
                                          .arg(m_manifest.length()));
    return writeVerified(request, bytes);
}
