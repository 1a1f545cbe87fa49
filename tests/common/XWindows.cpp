#include "common/XWindows.h"

#include <QProcess>

namespace XWindows {

int countTitled(const QString& title) {
    QProcess x;
    x.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!x.waitForFinished(5000))
        return -1;
    return int(
        QString::fromLocal8Bit(x.readAllStandardOutput()).count(QLatin1Char('"') + title + QLatin1Char('"')));
}

} // namespace XWindows
