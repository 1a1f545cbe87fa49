/*
 * Keeps the bulk recipients in one list and serves them to views as a flat Qt table model, with
 * every change to the entries wrapped in the model's reset, insert, remove or dataChanged
 * notifications. Ids come from m_counter, which is raised once per added entry and never lowered
 * by deletions, so ids stay unique until Clear or replaceFromLines renumber. Data-file lines go
 * through entryFromLine, shared by parseLine (one line appended at once) and replaceFromLines (all
 * or nothing). entryFromLine only ever sets the prefix fix-up flag, so clearing it before a load
 * is the caller's task. The longest-value getters change only when recalcMaxSizes runs.
 */
#include "bulk/MultiSmsList.h"

MultiSmsList::MultiSmsList(QObject* parent) : QAbstractTableModel(parent) {}

int MultiSmsList::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent would be a cell, and cells have no child rows.
    return parent.isValid() ? 0 : count();
}

int MultiSmsList::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MultiSmsList::data(const QModelIndex& index, int role) const {
    // Guards against an index kept from before rows were removed.
    if (!index.isValid() || index.row() >= count())
        return QVariant();
    const MultiSmsEntry& e = m_entries.at(index.row());
    // The id is answered for every column and before the role filter, so a view can take it from
    // any cell and find the entry again with rowOfId after rows have shifted.
    if (role == IdRole)
        return e.id;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (index.column()) {
    case ColName:
        return e.name;
    case ColNummer:
        return e.number;
    case ColFreitext1:
        return e.frei1;
    case ColFreitext2:
        return e.frei2;
    default:
        return QVariant();
    }
}

QVariant MultiSmsList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Ordered as the Column enum; the range check below keeps the index within these four.
    static const char* const captions[] = {"Name", "Nummer", "Freitext1", "Freitext2"};
    if (section < 0 || section >= ColumnCount)
        return QVariant();
    return QString::fromLatin1(captions[section]);
}

int MultiSmsList::rowOfId(int id) const {
    for (int i = 0; i < count(); ++i) {
        if (m_entries.at(i).id == id)
            return i;
    }
    // -1 for an id that was deleted or never given.
    return -1;
}

void MultiSmsList::Clear() {
    beginResetModel();
    m_entries.clear();
    // The next entry added gets id 1 again.
    m_counter = 0;
    endResetModel();
}

bool MultiSmsList::entryFromLine(const QString& line, MultiSmsEntry* entry, bool* skipped) {
    *skipped = line.size() <= 3;
    // Lines of at most 3 characters, such as an empty trailing line or "a;b", are skipped rather
    // than failing the load.
    if (*skipped)
        return true;
    const QStringList fields = line.split(QLatin1Char(';'));
    // A line without a second field, e.g. "Meier", or with an empty one, e.g. "Meier;;x;", fails.
    if (fields.size() < 2 || fields.at(1).isEmpty())
        return false;
    entry->name = fields.at(0);
    const QString& number = fields.at(1);
    // A number without a leading zero stays as written: completing it by dropping its first
    // digit would send to a stranger; the run reports it instead.
    if (number.startsWith(QLatin1String("00")) || !number.startsWith(u'0')) {
        entry->number = number;
    } else {
        // Example: "01701234567" becomes "00491701234567"; "0049170..." and "+49170..." stay as
        // written.
        m_prefixFixedUp = true;
        entry->number = QStringLiteral("0049") + number.mid(1);
    }
    // Free texts need four fields: "Meier;0170;a" keeps both empty, while a written line
    // "Meier;0170;a;b;" splits into five and fills both.
    if (fields.size() >= 4) {
        entry->frei1 = fields.at(2);
        entry->frei2 = fields.at(3);
    }
    return true;
}

MultiSmsList::LineResult MultiSmsList::parseLine(const QString& line) {
    MultiSmsEntry e;
    bool skipped = false;
    if (!entryFromLine(line, &e, &skipped))
        return LineResult::Failed;
    if (skipped)
        return LineResult::Skipped;
    // The counter moves only for lines that are added.
    e.id = ++m_counter;
    // Appending at the end: first and last row are both the new row's index.
    beginInsertRows(QModelIndex(), count(), count());
    m_entries.append(e);
    endInsertRows();
    return LineResult::Added;
}

bool MultiSmsList::replaceFromLines(const QStringList& lines) {
    QList<MultiSmsEntry> loaded;
    loaded.reserve(lines.size());
    bool ok = true;
    for (const QString& line : lines) {
        MultiSmsEntry e;
        bool skipped = false;
        // The first failing line ends the read; later lines are not looked at.
        if (!entryFromLine(line, &e, &skipped)) {
            ok = false;
            break;
        }
        if (!skipped) {
            // Ids run 1..n in file order, whatever ids the list held before.
            e.id = int(loaded.size()) + 1;
            loaded.append(e);
        }
    }
    beginResetModel();
    // One reset instead of per-row inserts; on failure the list ends up empty.
    m_entries = ok ? loaded : QList<MultiSmsEntry>();
    // The next added entry then gets n + 1 and cannot clash with a loaded id.
    m_counter = qint32(m_entries.size());
    endResetModel();
    return ok;
}

int MultiSmsList::addEntry(const QString& name, const QString& number, const QString& frei1,
                           const QString& frei2) {
    // Pre-increment: the first id after Clear is 1.
    MultiSmsEntry e{++m_counter, name, number, frei1, frei2};
    beginInsertRows(QModelIndex(), count(), count());
    m_entries.append(e);
    endInsertRows();
    return e.id;
}

void MultiSmsList::addEntries(const QList<MultiSmsEntry>& entries) {
    if (entries.isEmpty())
        return;
    // One notification for the whole batch: with 10 rows and 3 new ones it covers rows 10 to 12.
    // The empty check above matters because last would be below first.
    beginInsertRows(QModelIndex(), count(), count() + int(entries.size()) - 1);
    m_entries.reserve(m_entries.size() + entries.size());
    // Taken by value so the new id does not touch the caller's list.
    for (MultiSmsEntry e : entries) {
        e.id = ++m_counter;
        m_entries.append(e);
    }
    endInsertRows();
}

bool MultiSmsList::applyEdit(int id, const QString& name, const QString& number, const QString& frei1,
                             const QString& frei2) {
    // Found by id because deletions since the edit began may have moved the entry to another row.
    const int row = rowOfId(id);
    if (row < 0)
        return false;
    MultiSmsEntry& e = m_entries[row];
    e.name = name;
    e.number = number;
    e.frei1 = frei1;
    e.frei2 = frei2;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    return true;
}

// By row, unlike applyEdit; the counter stays, so a deleted id is not handed out again.
bool MultiSmsList::deleteEntry(int row) {
    if (row < 0 || row >= count())
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_entries.removeAt(row);
    endRemoveRows();
    return true;
}

bool MultiSmsList::hasDuplicateNumber(const QString& number) const {
    for (const MultiSmsEntry& e : m_entries) {
        // Compares the text with the number and both free texts, so a number typed into a free
        // text counts as a duplicate too.
        if (e.number.compare(number, Qt::CaseInsensitive) == 0 ||
            e.frei1.compare(number, Qt::CaseInsensitive) == 0 ||
            e.frei2.compare(number, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void MultiSmsList::recalcMaxSizes() {
    m_maxName = m_maxFrei1 = m_maxFrei2 = 0;
    for (const MultiSmsEntry& e : m_entries) {
        m_maxName = qMax(m_maxName, int(e.name.size()));
        m_maxFrei1 = qMax(m_maxFrei1, int(e.frei1.size()));
        m_maxFrei2 = qMax(m_maxFrei2, int(e.frei2.size()));
    }
    emit sizesRecalculated();
}
