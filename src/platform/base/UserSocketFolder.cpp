/*
 * Finds a folder for local sockets that only this user can enter, trying the runtime folder, then
 * one in the temporary folder, then one in the cache folder, and checks the user at the other end
 * of a socket by its peer credentials.
 */
#include "platform/base/UserSocketFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UserSocketFolder {

bool makePrivate(const QString& folder, QString* why) {
    const QByteArray name = QFile::encodeName(folder);
    // An existing entry is not an error here; the checks below decide whether it may be used.
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        *why = QStringLiteral("%1: %2").arg(folder, qt_error_string(errno));
        return false;
    }
    struct stat st {};
    // lstat: a link planted under the name is refused, not followed.
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        *why = QStringLiteral("%1 ist kein Ordner dieses Benutzers.").arg(folder);
        return false;
    }
    // Group and other bits are taken away only on a folder already proved to be this user's.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(name.constData(), S_IRWXU) != 0) {
        *why = QStringLiteral("%1 ist auch anderen Benutzern zugänglich.").arg(folder);
        return false;
    }
    return true;
}

QString path(QString* why) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    // The temporary folder is shared by every user: only a folder of one's own in it will do.
    const QString inTemp = QDir(QDir::tempPath()).filePath(QStringLiteral("velmora-%1").arg(::geteuid()));
    if (makePrivate(inTemp, why))
        return inTemp;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QString cacheWhy;
    if (!cache.isEmpty() && QDir().mkpath(cache)) {
        const QString inCache = QDir(cache).filePath(QStringLiteral("velmora"));
        if (makePrivate(inCache, &cacheWhy)) {
            // Success in the cache folder clears the reason left by the temporary one; failure
            // there appends its own.
            why->clear();
            return inCache;
        }
        *why += QLatin1Char(' ') + cacheWhy;
    }
    return QString();
}

bool peerIsSameUser(qintptr descriptor) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    // Any failure to read the credentials counts as another user.
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        return false;
    return peer.uid == ::geteuid();
}

} // namespace UserSocketFolder
