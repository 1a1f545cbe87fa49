#pragma once

#include "bulk/MultiSmsEntry.h"
#include "journal/JournalEntry.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// What an interrupted bulk run left behind, entry by entry, from its journal rows.
class BulkResume {
public:
    enum class State {
        NotPosted, // nothing of it reached the gateway: send it
        Done,      // every part confirmed, refused or written: never again
        Unknown,   // a part may have reached the gateway: the user decides
    };

    // The key of a list: its file (empty for a list typed or loaded from a group) and a digest
    // of its entries in order, so an edited list is another list.
    static QString listKey(const QString& filePath, const QList<MultiSmsEntry>& entries);
    // The entries of the .msms file a key names, as the bulk window loads them, while the file
    // still holds that list; nothing for a list not saved, or saved over since.
    static std::optional<QList<MultiSmsEntry>> savedList(const QString& listKey);
    // The file a key names; empty for a list not saved.
    static QString listFileOf(const QString& listKey);

    // Per entry of a run, per part, the newest of its rows (a part can be recorded again).
    static QMap<int, QMap<int, JournalEntry>> newestParts(const QList<JournalEntry>& rows);

    // rows: every journal row of the run, oldest first. Per part the newest row counts.
    explicit BulkResume(const QList<JournalEntry>& rows);

    State state(int entryIndex) const;
    int count(State state, int entryCount) const;
    // Indexes in the Unknown state, ascending.
    QList<int> unknownEntries() const;
    // The newest row of an entry (name and number for the user), or a default row.
    JournalEntry lastRow(int entryIndex) const;

private:
    QHash<int, State> m_states;
    QHash<int, JournalEntry> m_lastRows;
};
