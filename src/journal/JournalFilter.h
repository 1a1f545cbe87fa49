#pragma once

#include "journal/JournalOutcome.h"

#include <QDate>
#include <QString>
#include <optional>

// What the "Gesendet" window (or a script) asks of the journal. Empty fields do not filter.
struct JournalFilter {
    QString text;   // part of the message text or the recipient's name
    QString number; // part of the recipient number
    QDate from;     // local dates, both ends included
    QDate to;
    std::optional<JournalOutcome> outcome;
};
