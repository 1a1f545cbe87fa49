#pragma once

#include "bulk/MultiSmsEntry.h"
#include "schedule/CCronjob.h"

#include <QList>
#include <QString>
#include <optional>

// What one call of the command-line sender asks for, as read from its arguments.
struct SendCommand {
    // One recipient without a list: the text goes out as it is, in single-send form.
    bool single = true;
    QList<MultiSmsEntry> recipients;
    // For a list: the template whose placeholders each entry fills.
    QString text;
    std::optional<CCronjob> job;
    bool dryRun = false;
    bool json = false;
    QString passwordFile;
    // Rows of an imported list that were left out, and the import's own account of them.
    int importSkipped = 0;
    QString importReport;
    // Rows of an imported list left out because an earlier row has the same number.
    QList<MultiSmsEntry> duplicatesSkipped;
    // The list's file, as the journal knows its runs.
    QString listFile;
    // What to do when this list already went out with this text (interrupted, or lately).
    enum class Rerun { Refuse, Resume, Restart };
    Rerun rerun = Rerun::Refuse;
    // Requests a minute for a list, 0 for no pause; -1: the pace set in Velmora.
    int pacePerMinute = -1;
};
