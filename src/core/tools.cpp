/*
 * Holds small conversions between texts, numbers and flags, plus the lookup of the program folder,
 * which a test override can replace; oemInfPath builds on that folder.
 */
#include "core/tools.h"

#include "platform/base/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {
QString& programDirOverride() {
    static QString dir;
    return dir;
}
} // namespace

bool tools::fileExists(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool tools::checkBoxToFlag(int value) {
    return value == 1;
}

int tools::flagToCheckBox(bool flag) {
    return flag ? 1 : 0;
}

QString tools::flagToText(bool flag) {
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

qint16 tools::maxOf(qint16 a, qint16 b) {
    return a > b ? a : b;
}

double tools::numericValue(const QString& text, bool* ok) {
    const QString t = text.trimmed();
    bool good = false;
    double value = 0;
    if (!t.isEmpty()) {
        // The default locale is tried first, so with a German default locale "1,5" reads as 1.5.
        value = QLocale().toDouble(t, &good);
        // A text in the C form ("1.5", "-3") counts too; the user's locale may use other marks.
        if (!good)
            value = QLocale::c().toDouble(t, &good);
        // Non-finite results such as infinity are treated as not numeric.
        if (good && !std::isfinite(value))
            good = false;
    }
    if (ok)
        *ok = good;
    return good ? value : 0.0;
}

bool tools::isNumeric(const QString& text) {
    bool ok = false;
    numericValue(text, &ok);
    return ok;
}

qint16 tools::toInt16(const QString& text) {
    bool ok = false;
    // Rounds under the default rounding mode: "2.5" gives 2, "3.5" gives 4; "40000" lies outside
    // -32768..32767 and gives 0.
    const double value = std::nearbyint(numericValue(text, &ok));
    if (!ok || value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return 0;
    return static_cast<qint16>(value);
}

QString tools::programDir() {
    if (!programDirOverride().isEmpty())
        return programDirOverride();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object the folder comes from the /proc/self/exe link, which exists on
    // Linux.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

void tools::setProgramDirForTests(const QString& dir) {
    // cleanPath drops a trailing separator, so "/tmp/x/" is stored as "/tmp/x".
    programDirOverride() = dir.isEmpty() ? QString() : QDir::cleanPath(dir);
}

QString tools::oemInfPath() {
    return ProgramFolder::oemInfPath(programDir());
}

QString tools::trimBlanks(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}
