/*
 * Keeps the master key as base64 text in a file inside a per-user folder, and uses it only while
 * both folder and file belong to the effective user and grant nothing to group or others. readKey,
 * writeKey and erase each recheck this with lstat, so a symbolic link counts as neither folder nor
 * file.
 */
#include "platform/base/KeyFileKeyStore.h"

#include "platform/base/SecretCipher.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kFileName[] = "master.key";

// Owned by us, of the wanted type, and no access for group or others.
bool isPrivate(const QString& path, mode_t type) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return (st.st_mode & S_IFMT) == type && st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0;
}

bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

// An empty folder means the default folder under the generic config location.
KeyFileKeyStore::KeyFileKeyStore(const QString& folder)
    : m_folder(folder.isEmpty() ? defaultFolder() : folder) {}

QString KeyFileKeyStore::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Velmora/keys");
}

QString KeyFileKeyStore::filePath() const {
    return m_folder + u'/' + QLatin1String(kFileName);
}

bool KeyFileKeyStore::folderIsPrivate() const {
    return isPrivate(m_folder, S_IFDIR);
}

SecretKeyStore::ReadResult KeyFileKeyStore::readKey(QByteArray* key) {
    if (!exists(filePath()))
        return exists(m_folder) && !folderIsPrivate() ? ReadResult::Failed : ReadResult::NotFound;
    if (!folderIsPrivate() || !isPrivate(filePath(), S_IFREG)) {
        qWarning("Die Schlüsseldatei wird nicht verwendet: Besitzer oder Zugriffsrechte sind nicht sicher.");
        return ReadResult::Failed;
    }
    QFile f(filePath());
    if (!f.open(QIODevice::ReadOnly))
        return ReadResult::Failed;
    const auto decoded =
        QByteArray::fromBase64Encoding(f.readAll().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // Strict decoding and the exact SecretCipher::KeyBytes length reject a truncated or edited
    // file instead of yielding a wrong key.
    if (!decoded || decoded.decoded.size() != SecretCipher::KeyBytes)
        return ReadResult::Failed;
    *key = *decoded;
    return ReadResult::Ok;
}

bool KeyFileKeyStore::writeKey(const QByteArray& key) {
    if (key.size() != SecretCipher::KeyBytes)
        return false;
    if (!exists(m_folder)) {
        if (!QDir().mkpath(m_folder))
            return false;
        ::chmod(QFile::encodeName(m_folder).constData(), 0700);
    }
    if (!folderIsPrivate())
        return false;
    if (exists(filePath()) && !isPrivate(filePath(), S_IFREG))
        return false;
    QSaveFile f(filePath());
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The owner-only mode is set before the key is written, and the committed file is checked
    // again.
    if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        f.cancelWriting();
        return false;
    }
    f.write(key.toBase64() + '\n');
    return f.commit() && isPrivate(filePath(), S_IFREG);
}

bool KeyFileKeyStore::erase() {
    const QByteArray path = QFile::encodeName(filePath());
    if (!exists(filePath()))
        return true;
    if (!isPrivate(filePath(), S_IFREG))
        return false;
    // Overwritten in place first, so the key does not linger in the freed blocks.
    struct stat st {};
    // O_NOFOLLOW keeps the zeros from going through a link put in place after the check. The file
    // is unlinked even when the overwrite could not be done.
    const int fd = ::open(path.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        if (::fstat(fd, &st) == 0 && st.st_size > 0) {
            const QByteArray zeros(int(st.st_size), '\0');
            const bool written =
                ::write(fd, zeros.constData(), size_t(zeros.size())) == ssize_t(zeros.size());
            if (written)
                ::fsync(fd);
        }
        ::close(fd);
    }
    return ::unlink(path.constData()) == 0;
}
