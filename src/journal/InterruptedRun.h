#pragma once

#include "journal/JournalRun.h"

#include <QList>
#include <QString>

class SendJournal;

// A bulk run that ended early with recipients left, as the notice at start-up names it.
struct InterruptedRun {
    // Where the run can go on.
    enum class Resume {
        InWindow,    // its .msms file is there as it was: the bulk window continues it
        NotSaved,    // the list was never saved: opened or imported again, it is offered
        FileChanged, // its .msms file is gone or holds another list now
        CommandLine, // a list of velmora-send (a table or contacts file): only velmora-send --resume
    };

    JournalRun run;
    QString listFile; // empty when the list was not saved
    Resume resume = Resume::NotSaved;
    int done = 0;    // confirmed, refused or written
    int open = 0;    // nothing reached the gateway
    int unknown = 0; // may have reached it

    // Every run not closed, newest first. A run with nobody left to send to is closed on the
    // way, so it is never named again.
    static QList<InterruptedRun> collect(SendJournal& journal);

private:
    static InterruptedRun of(SendJournal& journal, const JournalRun& run);
};
