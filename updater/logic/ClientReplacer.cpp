/*
 * Puts a downloaded file in place of the client while keeping the prior client under its ".old"
 * name, and puts that ".old" file back when the client name is absent. Both paths sync the
 * containing folder afterwards so that the changed directory entries reach the disk.
 */
#include "ClientReplacer.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

void syncFolderOf(const QString& path) {
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    // Opening the folder itself and fsyncing that descriptor flushes its entries; a folder that
    // cannot be opened is passed over without error.
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool ClientReplacer::restoreIfMissing() const {
    // Nothing is touched when the client is present or there is no ".old" file to bring back; both
    // cases return false.
    if (QFileInfo::exists(m_client) || !QFileInfo::exists(previousPath()))
        return false;
    if (!QFile::rename(previousPath(), m_client))
        return false;
    syncFolderOf(m_client);
    return true;
}

bool ClientReplacer::replaceWith(const QString& downloadPath, const std::function<void()>& endClients) const {
    endClients();
    // The old name is removed first because link() fails when its target name already exists.
    QFile::remove(previousPath());
    const QByteArray client = QFile::encodeName(m_client);
    const QByteArray previous = QFile::encodeName(previousPath());
    if (::link(client.constData(), previous.constData()) != 0)
        QFile::copy(m_client, previousPath()); // a file system without hard links
    // rename(2) swaps the directory entry atomically, so the client name never goes missing.
    const bool replaced = ::rename(QFile::encodeName(downloadPath).constData(), client.constData()) == 0;
    syncFolderOf(m_client);
    return replaced;
}
