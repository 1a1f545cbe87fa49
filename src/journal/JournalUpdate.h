#pragma once

#include "journal/JournalOutcome.h"

#include <QDateTime>
#include <QString>

// An outcome to set on a journalled request; when is the time it became known (now when invalid).
struct JournalUpdate {
    qint64 id = 0;
    JournalOutcome outcome = JournalOutcome::Unknown;
    QString reply;
    QDateTime when;
};
