#pragma once

#include <QDateTime>
#include <QString>

// "update.log": one line per event, date and time, " - ", the message, CR LF; appended to,
// never truncated.
class UpdateLog {
public:
    explicit UpdateLog(const QString& path) : m_path(path) {}

    // Date and time in the system's general form: short date and the time with seconds.
    static QString generalDate(const QDateTime& when);

    bool append(const QDateTime& when, const QString& message) const;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};
