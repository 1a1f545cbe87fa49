/*
 * Reads /proc to find a process's descendants and their memory. members scans each numeric /proc
 * entry once, maps every parent pid to its children and then walks outward from pid; treePssKiB
 * sums the Pss line of smaps_rollup over that list, with processes that have vanished adding zero.
 */
#include "ProcessTree.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace {
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 parentOf(const QByteArray& stat) {
    // The command name may hold blanks and parentheses; the fields after it do not.
    const int close = stat.lastIndexOf(')');
    // After the closing parenthesis and a blank come the state field and then the parent pid.
    const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
    // A stat line cut short gives -1, which no listed pid matches.
    return rest.size() > 1 ? rest.at(1).toLongLong() : -1;
}
} // namespace

QList<qint64> ProcessTree::members(qint64 pid) {
    QMultiHash<qint64, qint64> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 p = entry.toLongLong(&ok);
        if (!ok)
            continue;
        const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(p));
        if (!stat.isEmpty())
            children.insert(parentOf(stat), p);
    }
    QList<qint64> out{pid};
    // out grows while it is walked, so descendants at every depth are appended: pid 10 with child
    // 11 and grandchild 12 gives [10, 11, 12].
    for (int i = 0; i < out.size(); ++i)
        out += children.values(out.at(i));
    return out;
}

qint64 ProcessTree::pssKiB(qint64 pid) {
    const QByteArray rollup = readAll(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    for (const QByteArray& line : rollup.split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

qint64 ProcessTree::treePssKiB(qint64 pid) {
    qint64 sum = 0;
    for (qint64 p : members(pid))
        sum += qMax<qint64>(0, pssKiB(p));
    return sum;
}

bool ProcessTree::maps(qint64 pid, const char* name) {
    return readAll(QStringLiteral("/proc/%1/maps").arg(pid)).contains(name);
}
