/*
 * Reads CPU time in milliseconds: for this process or the calling thread from POSIX clocks, and
 * for another process from the user and system tick counts in its /proc stat line, scaled by the
 * kernel's clock-tick rate.
 */
#include "CpuTime.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <ctime>
#include <unistd.h>

namespace {
double clockMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    // For example, 2 s and 500000 ns give 2000.5 ms.
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}
} // namespace

double CpuTime::process() {
    return clockMs(CLOCK_PROCESS_CPUTIME_ID);
}

double CpuTime::thread() {
    return clockMs(CLOCK_THREAD_CPUTIME_ID);
}

double CpuTime::ofProcess(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The command name in parentheses may hold blanks; the fields after it are fixed.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // The split starts at the state field, the third in the line, so index 11 is the fourteenth
    // field and index 12 the fifteenth.
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble(); // utime, stime
    // For example, 250 ticks at 100 ticks per second give 2500 ms.
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}
