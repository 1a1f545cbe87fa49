/*
 * Turns the journal rows of one bulk run into a state per list entry, and ties a run to the list
 * it sent. listKey joins the list's file path and a SHA-256 digest of its entries. listFileOf
 * splits that path back out, and savedList reloads the file only while its digest still matches.
 * The constructor keeps the newest row per entry and per part, then weighs final and not-sent
 * outcomes against the expected part count.
 */
#include "journal/BulkResume.h"

#include "bulk/MsmsFile.h"
#include "bulk/MultiSmsList.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <algorithm>

QString BulkResume::listKey(const QString& filePath, const QList<MultiSmsEntry>& entries) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const MultiSmsEntry& e : entries) {
        // The one-byte separators after each field and each entry keep field boundaries in the
        // digest, so moving characters from a name into a number gives another key.
        for (const QString* field : {&e.name, &e.number, &e.frei1, &e.frei2}) {
            hash.addData(field->toUtf8());
            hash.addData(QByteArrayView("\x1f", 1));
        }
        hash.addData(QByteArrayView("\x1e", 1));
    }
    // An unsaved list keeps an empty path, so its key begins with "|".
    const QString path =
        filePath.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
    return path + u'|' + QString::fromLatin1(hash.result().toHex());
}

QString BulkResume::listFileOf(const QString& listKey) {
    // lastIndexOf, because a path may hold "|" while the hex digest cannot; a bar at 0 (unsaved
    // list) or missing gives an empty path.
    const qsizetype bar = listKey.lastIndexOf(u'|');
    return bar <= 0 ? QString() : listKey.left(bar);
}

std::optional<QList<MultiSmsEntry>> BulkResume::savedList(const QString& listKey) {
    const QString path = listFileOf(listKey);
    if (!path.endsWith(MsmsFile::kExtension, Qt::CaseInsensitive) || !QFileInfo(path).isFile())
        return std::nullopt;
    MultiSmsList list;
    // Recomputing the key from what the file holds now rejects a file saved over with another
    // list.
    if (!MsmsFile::load(path, list) || BulkResume::listKey(path, list.entries()) != listKey)
        return std::nullopt;
    return list.entries();
}

QMap<int, QMap<int, JournalEntry>> BulkResume::newestParts(const QList<JournalEntry>& rows) {
    QMap<int, QMap<int, JournalEntry>> newest;
    for (const JournalEntry& row : rows) {
        if (row.entryIndex < 0)
            continue;
        QMap<int, JournalEntry>& parts = newest[row.entryIndex];
        // A part recorded twice keeps its row with the higher id, e.g. part 2 with ids 7 and 12
        // keeps 12.
        if (!parts.contains(row.part) || parts.value(row.part).id < row.id)
            parts.insert(row.part, row);
    }
    return newest;
}

BulkResume::BulkResume(const QList<JournalEntry>& rows) {
    const QMap<int, QMap<int, JournalEntry>> newest = newestParts(rows);
    for (const JournalEntry& row : rows) {
        // The newest row of the whole entry, whatever its part; its parts field sets how many
        // parts count as done.
        if (row.entryIndex >= 0 &&
            (!m_lastRows.contains(row.entryIndex) || m_lastRows.value(row.entryIndex).id < row.id))
            m_lastRows.insert(row.entryIndex, row);
    }
    for (auto it = newest.cbegin(); it != newest.cend(); ++it) {
        const QMap<int, JournalEntry>& parts = it.value();
        // At least one part is expected. Example: expected 3, parts 1 and 2 final gives 2, so
        // Unknown; parts 1 NotSent and 2 Pending is also Unknown.
        const int expected = std::max(1, m_lastRows.value(it.key()).parts);
        int final = 0;
        int notSent = 0;
        for (const JournalEntry& row : parts) {
            if (JournalOutcomes::isFinal(row.outcome))
                ++final;
            else if (row.outcome == JournalOutcome::NotSent)
                ++notSent;
        }
        State s = State::Unknown;
        if (final >= expected)
            s = State::Done;
        else if (final == 0 && notSent == int(parts.size()))
            s = State::NotPosted;
        m_states.insert(it.key(), s);
    }
}

BulkResume::State BulkResume::state(int entryIndex) const {
    // An entry with no rows at all was never posted.
    return m_states.value(entryIndex, State::NotPosted);
}

int BulkResume::count(State s, int entryCount) const {
    int n = 0;
    // Counts over indexes 0 to entryCount - 1, so entries without rows count as NotPosted.
    for (int i = 0; i < entryCount; ++i) {
        if (state(i) == s)
            ++n;
    }
    return n;
}

QList<int> BulkResume::unknownEntries() const {
    QList<int> result;
    for (auto it = m_states.cbegin(); it != m_states.cend(); ++it) {
        if (it.value() == State::Unknown)
            result.append(it.key());
    }
    // QHash order is arbitrary, hence the sort.
    std::sort(result.begin(), result.end());
    return result;
}

JournalEntry BulkResume::lastRow(int entryIndex) const {
    return m_lastRows.value(entryIndex);
}
