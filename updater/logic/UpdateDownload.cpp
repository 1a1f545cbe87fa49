/*
 * Runs a three-step download, in which the handler of each fetch starts the next: the manifest at
 * url + ".manifest", its signature at ".manifest.sig", then the file itself. The manifest must
 * verify against the trust anchor and pass the product, file name, version and expiry checks. Only
 * then is the folder checked for room and the file fetched, capped at the signed length. The file
 * is written and synced, then read back from disk and compared with the signed length and SHA-256.
 * fail records the kind and reason of a failure, and end reports the outcome through finished.
 */
#include "UpdateDownload.h"

#include "core/VersionNumber.h"
#include "net/FetchRequest.h"
#include "net/HttpClient.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A manifest or signature is a few hundred bytes; anything much larger is not one.
constexpr qint64 kSmallFileLimit = 4096;
} // namespace

bool UpdateDownload::fail(Failure failure, const QString& reason) {
    // Each call overwrites the previous failure and reason. Returning false lets callers write
    // "return fail(...)" inside their own checks.
    m_failure = failure;
    m_reason = reason;
    return false;
}

void UpdateDownload::fetch(Step step) {
    FetchOptions options;
    options.timeoutMs = m_request.timeoutMs;
    options.stallMs = m_request.stallMs;
    QString url = m_request.url;
    if (step == Step::Manifest)
        url += QStringLiteral(".manifest");
    else if (step == Step::Signature)
        url += QStringLiteral(".manifest.sig");
    // The file's cap is the length from the manifest, which is parsed by the time Step::File is
    // fetched. The manifest and the signature are capped at 4096 bytes.
    options.maxBytes = step == Step::File ? m_manifest.length() : kSmallFileLimit;
    // The pointer is kept so that cancel can reach the request under way; being a QPointer, it
    // becomes null if the request object is destroyed.
    m_current = m_http.getWithAuth(url, m_request.user, m_request.password, options);
    connect(m_current, &FetchRequest::finished, this,
            [this, step](const FetchResult& result) { onFetched(step, result); });
}

void UpdateDownload::cancel() {
    if (m_current)
        m_current->cancel();
}

void UpdateDownload::onFetched(Step step, const FetchResult& result) {
    // Cleared first, so that a cancel arriving after this answer finds no request and does
    // nothing.
    m_current = nullptr;
    switch (step) {
    case Step::Manifest:
        if (!takeBody(result, kSmallFileLimit, "manifest", &m_manifestText))
            return end(false);
        return fetch(Step::Signature);
    case Step::Signature:
        if (!takeBody(result, kSmallFileLimit, "signature", &m_signature) ||
            !checkManifest(m_request, m_manifestText, m_signature) || !checkRoom(m_request))
            return end(false);
        return fetch(Step::File);
    case Step::File:
        // Only the file step falls through to the code below; the other two steps return from the
        // switch.
        break;
    }
    QByteArray bytes;
    if (!takeBody(result, m_manifest.length(), "download", &bytes))
        return end(false);
    // A connection closed early can come back as a complete answer.
    if (bytes.size() < m_manifest.length()) {
        fail(Failure::Request, QStringLiteral("download cut off after %1 of %2 bytes")
                                   .arg(bytes.size())
                                   .arg(m_manifest.length()));
        return end(false);
    }
    end(writeVerified(m_request, bytes));
}

void UpdateDownload::end(bool ok) {
    emit finished(ok);
}

bool UpdateDownload::takeBody(const FetchResult& result, qint64 maxBytes, const char* what,
                              QByteArray* body) {
    // A cancel is tested before a stall, and both before the status, so a request that ended in
    // either way is reported as such even if it also carries an error.
    if (result.cancelled)
        return fail(Failure::Cancelled,
                    QStringLiteral("%1 request cancelled by the user").arg(QLatin1String(what)));
    if (result.stalled)
        return fail(Failure::Stalled,
                    QStringLiteral("%1 request failed: %2").arg(QLatin1String(what), result.error));
    if (result.ok && result.status == 200 && result.body.size() <= maxBytes) {
        *body = result.body;
        return true;
    }
    // The client's error text never carries the credentials: they travel in a header only.
    QString why = result.error;
    // A transport error keeps the client's text. A complete answer names its cause: for example,
    // status 404 gives "HTTP 404", and a 200 answer of 5000 bytes to a manifest request gives
    // "larger than 4096 bytes".
    if (result.ok)
        why = result.status != 200 ? QStringLiteral("HTTP %1").arg(result.status)
                                   : QStringLiteral("larger than %1 bytes").arg(maxBytes);
    return fail(Failure::Request, QStringLiteral("%1 request failed: %2").arg(QLatin1String(what), why));
}

bool UpdateDownload::checkManifest(const Request& request, const QByteArray& manifest,
                                   const QByteArray& signature) {
    // A missing key and a malformed source both give Failure::NoKey; only the message differs, and
    // the second message names the source.
    if (m_anchor.state() == TrustAnchor::State::NoKey)
        return fail(Failure::NoKey, QStringLiteral("no trusted key configured"));
    if (!m_anchor.isValid())
        return fail(Failure::NoKey,
                    QStringLiteral("no valid trusted key configured (%1)").arg(m_anchor.origin()));
    // The signature is checked before parsing, so the parser only ever sees text signed by a
    // trusted key.
    if (!m_anchor.verify(manifest, signature))
        return fail(Failure::Check, QStringLiteral("manifest signature invalid"));
    if (!m_manifest.parse(manifest))
        return fail(Failure::Check, QStringLiteral("manifest malformed"));
    if (!checkIdentity(request))
        return false;
    qint32 number = 0;
    if (!VersionNumber::parseServerText(m_manifest.version(), &number))
        return fail(Failure::Check, QStringLiteral("manifest version malformed"));
    // The signed version must be above both numbers. For example, installed 120, highest accepted
    // 125 and signed 124 fail at the second check.
    if (number <= request.installedNumber)
        return fail(
            Failure::Check,
            QStringLiteral("version %1 is not newer than the installed one").arg(m_manifest.version()));
    if (number <= request.highestAcceptedNumber)
        return fail(
            Failure::Check,
            QStringLiteral("version %1 is not newer than the last accepted one").arg(m_manifest.version()));
    if (!checkVersionBinding(request, number))
        return false;
    // An expiry equal to the current time already counts as expired.
    if (m_manifest.expires() <= request.nowUtc)
        return fail(Failure::Expired,
                    QStringLiteral("manifest expired on %1").arg(m_manifest.expires().toString(Qt::ISODate)));
    return true;
}

bool UpdateDownload::checkIdentity(const Request& request) {
    if (m_manifest.product() != QLatin1String(UpdateManifest::Product))
        return fail(Failure::OtherFile,
                    QStringLiteral("manifest is for the product %1, not %2")
                        .arg(m_manifest.product(), QLatin1String(UpdateManifest::Product)));
    if (m_manifest.fileName() != request.clientFileName)
        return fail(Failure::OtherFile, QStringLiteral("manifest is for the file %1, not %2")
                                            .arg(m_manifest.fileName(), request.clientFileName));
    return true;
}

bool UpdateDownload::checkVersionBinding(const Request& request, qint32 signedNumber) {
    // What is installed is the signed version; a version text that says otherwise comes from a
    // server that replays an old release or is half updated, and the user should hear of it.
    if (signedNumber == request.announcedNumber)
        return true;
    const QString relation =
        request.announcedNumber > signedNumber ? QStringLiteral("newer than") : QStringLiteral("older than");
    return fail(Failure::Inconsistent,
                QStringLiteral("server inconsistent: version text %1 is %2 the signed version %3")
                    .arg(request.announcedText, relation, m_manifest.version()));
}

namespace {
// Writes the whole file and syncs it; errno tells why when it fails.
bool writeAndSync(const QString& path, const QByteArray& bytes) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    if (fd < 0)
        return false;
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes has no errno of its own, so it is reported as ENOSPC. The cause is
        // kept across close, which may change errno.
        if (n <= 0) {
            const int why = n < 0 ? errno : ENOSPC;
            ::close(fd);
            errno = why;
            return false;
        }
        done += n;
    }
    if (::fsync(fd) != 0 || ::fchmod(fd, 0755) != 0) {
        const int why = errno;
        ::close(fd);
        errno = why;
        return false;
    }
    return ::close(fd) == 0;
}

bool isNoRoom(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}
} // namespace

bool UpdateDownload::checkRoom(const Request& request) {
    // Known before the download: a folder that cannot take the file is not worth the wait.
    const QStorageInfo volume(QFileInfo(request.downloadPath).absolutePath());
    // An invalid volume skips both checks: room becomes -1, and the write itself reports any
    // problem later.
    if (volume.isValid() && volume.isReadOnly())
        return fail(Failure::ReadOnly, QStringLiteral("program folder on a read-only file system"));
    const qint64 room = volume.isValid() ? volume.bytesAvailable() : -1;
    if (room >= 0 && room < m_manifest.length())
        return fail(Failure::DiskFull, QStringLiteral("%1 bytes free in the program folder, %2 needed")
                                           .arg(room)
                                           .arg(m_manifest.length()));
    return true;
}

bool UpdateDownload::writeVerified(const Request& request, const QByteArray& bytes) {
    QFile file(request.downloadPath);
    if (!writeAndSync(request.downloadPath, bytes)) {
        // errno is read before file.remove, which can overwrite it.
        const int why = errno;
        file.remove();
        const QString reason = QStringLiteral("download file could not be written: %1")
                                   .arg(QString::fromLocal8Bit(std::strerror(why)));
        if (isNoRoom(why))
            return fail(Failure::DiskFull, reason);
        if (why == EROFS || why == EACCES || why == EPERM)
            return fail(Failure::ReadOnly, reason);
        return fail(Failure::Request, reason);
    }
    // Check what lies on disk, since that is what gets renamed.
    QCryptographicHash sha(QCryptographicHash::Sha256);
    // Reading the file back hashes what the disk returns, not the buffer in memory; a failed open
    // or read counts as a failure, just as a mismatch does.
    const bool readBack = file.open(QIODevice::ReadOnly) && sha.addData(&file);
    const qint64 size = file.size();
    file.close();

    if (!readBack) {
        file.remove();
        return fail(Failure::Request, QStringLiteral("download file could not be read back"));
    }
    QString mismatch;
    // The length is compared before the hash, so a file of the wrong size is reported as such, not
    // as a SHA-256 mismatch.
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

void UpdateDownload::start(const Request& request) {
    // Clears what a previous run may have left in this object before the first fetch, so failure()
    // and reason() describe this run only.
    m_failure = Failure::None;
    m_reason.clear();
    m_request = request;
    m_manifestText.clear();
    m_signature.clear();
    QFile::remove(request.downloadPath); // a leftover of an interrupted run
    fetch(Step::Manifest);
}
