/*
 * Writes one event line to a log file: the local date and time, " - ", the message, then CR LF,
 * encoded as Windows-1252 and appended.
 */
#include "UpdateLog.h"

#include "core/Cp1252.h"

#include <QFile>
#include <QLocale>

// The date follows the system locale's short form, but the time is always 24-hour with seconds,
// for example "14:05:09".
QString UpdateLog::generalDate(const QDateTime& when) {
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), QStringLiteral("HH:mm:ss"));
}

bool UpdateLog::append(const QDateTime& when, const QString& message) const {
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray line = Cp1252::encode(generalDate(when) + QStringLiteral(" - ") + message) + "\r\n";
    // True only when the whole encoded line was written; a short write counts as a failure.
    return file.write(line) == line.size();
}
