#pragma once

#include <QString>

// A scheduled job: when the server sends first, how often, and when the series ends.
// A plain record kept header-only, so the send request can carry it without linking the
// schedule library.
class CCronjob {
public:
    QString StartTime() const { return m_startTime; }
    void setStartTime(const QString& value) { m_startTime = value; }
    QString CronString() const { return m_cronString; }
    void setCronString(const QString& value) { m_cronString = value; }
    QString EndTime() const { return m_endTime; }
    void setEndTime(const QString& value) { m_endTime = value; }

    bool operator==(const CCronjob& o) const {
        return m_startTime == o.m_startTime && m_cronString == o.m_cronString && m_endTime == o.m_endTime;
    }
    bool operator!=(const CCronjob& o) const { return !(*this == o); }

private:
    QString m_startTime;
    QString m_cronString;
    QString m_endTime;
};
