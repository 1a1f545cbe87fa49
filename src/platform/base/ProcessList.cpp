/*
 * Scans /proc for the effective user's processes, then finds them by image name or by program file
 * and ends them. Both searches skip the calling process and any process that has ended or is a
 * zombie. The end functions send SIGTERM to every process found and poll /proc every 20 ms until
 * all are gone or waitMs has passed. They then send SIGKILL to the rest and wait up to one more
 * second. An image name comes from the exe link, or from argv[0] in cmdline when the link gives
 * nothing.
 */
#include "platform/base/ProcessList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString procPath(qint64 pid, const char* entry) {
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry));
}

bool ownedByMe(qint64 pid) {
    struct stat st;
    const QByteArray dir = QStringLiteral("/proc/%1").arg(pid).toLocal8Bit();
    // A process counts as the user's when its /proc folder belongs to the effective uid; if stat
    // fails because the process has gone, it does not count.
    return ::stat(dir.constData(), &st) == 0 && st.st_uid == ::geteuid();
}

// The program file's name; for a process whose file was replaced or is unreadable, the
// name it was started under.
QString imageNameOf(qint64 pid) {
    QString target = QFile::symLinkTarget(procPath(pid, "exe"));
    const QLatin1String deleted(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    // An empty target means the exe link could not be read, so the name falls back to argv[0].
    if (!target.isEmpty())
        return QFileInfo(target).fileName();
    QFile cmdline(procPath(pid, "cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return QString();
    // Only the text up to the first NUL is used; an empty cmdline gives an empty name, and
    // ownProcesses() then drops the process.
    const QByteArray argv0 = cmdline.readAll().split('\0').value(0);
    return QFileInfo(QString::fromLocal8Bit(argv0)).fileName();
}

// Gone, or a zombie waiting for its parent: either way it runs no more.
bool hasEnded(qint64 pid) {
    QFile stat(procPath(pid, "stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The state field follows the last ')' because the command name in parentheses may itself
    // contain ')' or spaces; in "42 (a) b) Z …" the state Z sits at close + 2.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

// Returns true at once for an empty list; otherwise it polls every 20 ms until all have ended or
// the time is up.
bool waitForEnd(const QList<qint64>& pids, int waitMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        bool all = true;
        for (qint64 pid : pids)
            all = all && hasEnded(pid);
        if (all)
            return true;
        if (clock.elapsed() >= waitMs)
            return false;
        QThread::msleep(20);
    }
}

} // namespace

QList<ProcessList::Entry> ProcessList::ownProcesses() {
    QList<Entry> out;
    const qint64 self = ::getpid();
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool numeric = false;
        const qint64 pid = name.toLongLong(&numeric);
        if (!numeric || pid == self || !ownedByMe(pid))
            continue;
        const QString image = imageNameOf(pid);
        if (!image.isEmpty())
            out.append({pid, image});
    }
    return out;
}

QList<qint64> ProcessList::findByImageName(const QString& imageName) {
    QList<qint64> out;
    for (const Entry& e : ownProcesses()) {
        if (e.imageName.compare(imageName, Qt::CaseInsensitive) == 0 && !hasEnded(e.pid))
            out.append(e.pid);
    }
    return out;
}

namespace {
void endAll(const QList<qint64>& pids, int waitMs) {
    for (qint64 pid : pids)
        ::kill(pid_t(pid), SIGTERM);
    // Processes still running after waitMs are killed, and the second wait's result is not used.
    if (!waitForEnd(pids, waitMs)) {
        for (qint64 pid : pids) {
            if (!hasEnded(pid))
                ::kill(pid_t(pid), SIGKILL);
        }
        waitForEnd(pids, 1000);
    }
}

bool runsFile(qint64 pid, const struct stat& file, const QString& path) {
    struct stat running;
    const QByteArray exe = procPath(pid, "exe").toLocal8Bit();
    // The same device and inode as the file means the same program file, even when it was reached
    // through another path or link.
    if (::stat(exe.constData(), &running) == 0 && running.st_dev == file.st_dev &&
        running.st_ino == file.st_ino)
        return true;
    // A replaced file: the kernel names it by its old path with a mark.
    const QString target = QFile::symLinkTarget(procPath(pid, "exe"));
    // The fallback compares the link text with the canonical path, with or without the kernel's
    // mark; an empty path never matches.
    return !path.isEmpty() && (target == path || target == path + QLatin1String(" (deleted)"));
}
} // namespace

int ProcessList::endByImageName(const QString& imageName, int waitMs) {
    const QList<qint64> pids = findByImageName(imageName);
    endAll(pids, waitMs);
    // The count is of processes found, not of processes that were seen to end.
    return int(pids.size());
}

QList<qint64> ProcessList::findByExecutable(const QString& path) {
    QList<qint64> out;
    const QFileInfo info(path);
    // A file that no longer exists keeps its absolute path, so processes still running the
    // replaced file can be matched by path text.
    const QString canonical = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    struct stat file;
    if (::stat(QFile::encodeName(canonical).constData(), &file) != 0) {
        file.st_dev = 0;
        file.st_ino = 0;
    }
    const qint64 self = ::getpid();
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool numeric = false;
        const qint64 pid = name.toLongLong(&numeric);
        if (numeric && pid != self && ownedByMe(pid) && runsFile(pid, file, canonical) && !hasEnded(pid))
            out.append(pid);
    }
    return out;
}

int ProcessList::endByExecutable(const QString& path, int waitMs) {
    const QList<qint64> pids = findByExecutable(path);
    endAll(pids, waitMs);
    return int(pids.size());
}
