#pragma once

#include "journal/JournalOutcome.h"

#include <QDateTime>
#include <QString>
#include <optional>

class CCronjob;

// One request as the journal keeps it. Never holds the password.
struct JournalEntry {
    qint64 id = 0;     // given by SendJournal::record()
    QDateTime time;    // when it was recorded; now when left invalid
    QDateTime updated; // when its outcome was set
    QString recipientName;
    QString recipientNumber;
    QString text; // the text of this request (one part of a cut message)
    int part = 1;
    int parts = 1;
    int costPerSms = 0; // credits
    QString endpoint;   // the address posted to, or the drop folder
    QString jobStart;   // the scheduled job's fields, empty for a plain send
    QString jobRule;
    QString jobEnd;
    QString runId;       // bulk run, empty otherwise
    int entryIndex = -1; // the entry's place in the run's list
    JournalOutcome outcome = JournalOutcome::Pending;
    QString reply; // the gateway's messages, or what went wrong

    // A request about to go out, as every send path records it: the job's fields when it
    // carries a scheduled job.
    static JournalEntry request(const QString& name, const QString& number, const QString& text, int part,
                                int parts, int costPerSms, const QString& endpoint,
                                const std::optional<CCronjob>& job);
};
