/*
 * Builds the start-up notice for each open bulk run: BulkResume counts over the run's journal
 * rows, then where the run can go on, judged by the file its list key names. collect closes, as it
 * goes, each run with nothing open and nothing unknown.
 */
#include "journal/InterruptedRun.h"

#include "bulk/BulkRun.h"
#include "bulk/MsmsFile.h"
#include "journal/BulkResume.h"
#include "journal/SendJournal.h"

QList<InterruptedRun> InterruptedRun::collect(SendJournal& journal) {
    QList<InterruptedRun> result;
    for (const JournalRun& run : journal.openRuns()) {
        const InterruptedRun found = of(journal, run);
        // A run closed here is never returned by openRuns again.
        if (found.open == 0 && found.unknown == 0)
            journal.closeRun(run.runId);
        else
            result.append(found);
    }
    return result;
}

InterruptedRun InterruptedRun::of(SendJournal& journal, const JournalRun& run) {
    InterruptedRun r;
    r.run = run;
    r.listFile = BulkResume::listFileOf(run.listKey);
    const BulkResume resume(journal.runEntries(run.runId));
    r.done = resume.count(BulkResume::State::Done, run.entryCount);
    r.unknown = resume.count(BulkResume::State::Unknown, run.entryCount);
    // A first guess as the remainder; only a run continuable in the window is recounted against
    // its list.
    r.open = run.entryCount - r.done - r.unknown;
    if (r.listFile.isEmpty()) {
        r.resume = Resume::NotSaved;
        return r;
    }
    // A saved file of another kind came from the command-line tool.
    if (!r.listFile.endsWith(MsmsFile::kExtension, Qt::CaseInsensitive)) {
        r.resume = Resume::CommandLine;
        return r;
    }
    const std::optional<QList<MultiSmsEntry>> entries = BulkResume::savedList(run.listKey);
    if (!entries) {
        r.resume = Resume::FileChanged;
        return r;
    }
    r.resume = Resume::InWindow;
    // Entries without a number the run could send are skipped by any run: not left open.
    r.open = 0;
    for (int i = 0; i < entries->size(); ++i) {
        if (resume.state(i) == BulkResume::State::NotPosted &&
            !BulkRun::recipientNumber(entries->at(i).number).isEmpty())
            ++r.open;
    }
    return r;
}
