#pragma once

#include <QDateTime>
#include <QString>

// A bulk run as the journal keeps it, so an interrupted run can be continued.
struct JournalRun {
    QString runId;
    QString listKey;      // BulkRunKey of the list it sends
    QString textTemplate; // the message before personalisation
    int entryCount = 0;
    QDateTime started;
    bool closed = false; // ended completely, or the user declined to continue it
};
