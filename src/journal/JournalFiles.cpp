#include "journal/JournalFiles.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kPrivateFile = S_IRUSR | S_IWUSR;
constexpr mode_t kPrivateFolder = S_IRWXU;

// Narrows an existing file or folder to `mode` when others may reach it. One of another user
// (made by root, say) cannot be changed and is left as it is: its data is not this user's.
void narrow(const QString& path, mode_t mode) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && (st.st_mode & 07777 & ~mode) != 0)
        ::chmod(name.constData(), st.st_mode & mode);
}

} // namespace

namespace JournalFiles {

bool preparePrivateFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    // Made with the process's umask; empty until now, so nothing was readable meanwhile.
    narrow(folder, kPrivateFolder);
    return true;
}

bool preparePrivateDatabase(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, kPrivateFile);
    if (fd < 0)
        return false;
    ::close(fd);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        narrow(path + QLatin1String(suffix), kPrivateFile);
    return true;
}

} // namespace JournalFiles
