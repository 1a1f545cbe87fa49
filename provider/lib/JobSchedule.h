#pragma once

#include <QDateTime>
#include <QString>

// The three schedule fields of a scheduled send, checked the way the provider's scheduler needs
// them: start "yyyy-MM-dd hh:mm:ss" (one-off: one trailing blank), a five-field rule or "0", and
// an end given as a count of sendings, an end time, or "0" for a one-off message.
class JobSchedule {
public:
    // False with a German message when a field cannot be scheduled.
    bool parse(const QString& term, const QString& rule, const QString& end);
    QString error() const { return m_error; }

    bool isOneOff() const { return m_oneOff; }
    QDateTime start() const { return m_start; }
    QString rule() const { return m_rule; }
    int count() const { return m_count; }       // 0 when the series ends at a time
    QDateTime endTime() const { return m_end; } // invalid when it ends after a count
    // German description of the end for pages and replies.
    QString endText() const;

private:
    bool fail(const QString& text);
    static bool checkRuleField(const QString& field, int low, int high);

    QString m_error;
    bool m_oneOff = false;
    QDateTime m_start;
    QString m_rule;
    int m_count = 0;
    QDateTime m_end;
};
