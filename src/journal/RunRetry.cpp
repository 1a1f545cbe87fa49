/*
 * Sorts a bulk run's journal rows into recipients to send again and recipients whose fate is
 * unclear, then builds a fresh send list for either group. The constructor groups rows by entry
 * with BulkResume::newestParts, judges each entry's parts with fateOf, and files the recipient as
 * failed or unknown; entries that reached their recipient are dropped. entries() copies the free
 * texts by entry index from the run's list.
 */
#include "journal/RunRetry.h"

#include "journal/BulkResume.h"

#include <QMap>

namespace {

enum class Fate { Failed, Unknown, Reached };

Fate fateOf(const QMap<int, JournalEntry>& parts) {
    bool reached = false;
    for (const JournalEntry& row : parts) {
        switch (row.outcome) {
        case JournalOutcome::Pending:
        case JournalOutcome::Queued: // its writer still runs: it may go out yet
        case JournalOutcome::Unknown:
            // One unclear part decides at once: a Confirmed part beside an Unknown one still gives
            // Unknown.
            return Fate::Unknown;
        case JournalOutcome::Confirmed:
        case JournalOutcome::Drop:
            reached = true;
            break;
        case JournalOutcome::Refused:
        case JournalOutcome::NotSent:
            break;
        }
    }
    // An empty map, or parts that are all Refused or NotSent, gives Failed.
    return reached ? Fate::Reached : Fate::Failed;
}

} // namespace

RunRetry::RunRetry(const QList<JournalEntry>& rows) {
    // entries in order
    const QMap<int, QMap<int, JournalEntry>> newest = BulkResume::newestParts(rows);
    for (auto it = newest.cbegin(); it != newest.cend(); ++it) {
        // QMap::last is the highest key, so name and number come from the entry's last part.
        const JournalEntry& row = it.value().last();
        const Recipient recipient{it.key(), row.recipientName, row.recipientNumber};
        switch (fateOf(it.value())) {
        case Fate::Failed:
            m_failed.append(recipient);
            break;
        case Fate::Unknown:
            m_unknown.append(recipient);
            break;
        case Fate::Reached:
            break;
        }
    }
}

QList<MultiSmsEntry> RunRetry::entries(const QList<Recipient>& recipients,
                                       const QList<MultiSmsEntry>& runList) {
    QList<MultiSmsEntry> result;
    for (const Recipient& r : recipients) {
        MultiSmsEntry e;
        // Ids run 1, 2, 3 in the order given, not by the run's entry indices.
        e.id = int(result.size()) + 1;
        e.name = r.name;
        e.number = r.number;
        // With the default empty runList, or an index past its end, both free texts stay empty.
        if (r.entryIndex < runList.size()) {
            e.frei1 = runList.at(r.entryIndex).frei1;
            e.frei2 = runList.at(r.entryIndex).frei2;
        }
        result.append(e);
    }
    return result;
}

bool RunRetry::needsFreeTexts(const QString& textTemplate) {
    return textTemplate.contains(QStringLiteral("%frei1%")) ||
           textTemplate.contains(QStringLiteral("%frei2%"));
}
