#pragma once

#include "bulk/MultiSmsEntry.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The bulk recipients as a table model (columns "Name", "Nummer", "Freitext1", "Freitext2"),
// with the rules of the data file's lines and the longest values the size estimate uses.
class MultiSmsList : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColName, ColNummer, ColFreitext1, ColFreitext2, ColumnCount };
    static constexpr int IdRole = Qt::UserRole + 1;

    enum class LineResult { Added, Skipped, Failed };

    explicit MultiSmsList(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int count() const { return int(m_entries.size()); }
    const QList<MultiSmsEntry>& entries() const { return m_entries; }
    const MultiSmsEntry& entryAt(int row) const { return m_entries.at(row); }
    int rowOfId(int id) const;

    // Removes all entries and sets the entry counter to 0.
    void Clear();

    // Adds the entry of one data-file line. Lines of up to 3 characters are skipped; a line
    // without a number (no second field, or an empty one) fails. A number not beginning
    // "00" becomes "0049" and the number without its first character, and sets the
    // prefix fix-up flag.
    LineResult parseLine(const QString& line);

    // Replaces the list by the entries of these lines, all or nothing: when a line fails
    // the list is left empty and false is returned.
    bool replaceFromLines(const QStringList& lines);

    bool prefixFixedUp() const { return m_prefixFixedUp; }
    void clearPrefixFixup() { m_prefixFixedUp = false; }

    // Appends an entry with the texts as given; returns its id.
    int addEntry(const QString& name, const QString& number, const QString& frei1, const QString& frei2);
    // Appends the entries in order, each with a new id (their own ids are ignored).
    void addEntries(const QList<MultiSmsEntry>& entries);
    // Writes the texts into the entry with this id; false when it no longer exists.
    bool applyEdit(int id, const QString& name, const QString& number, const QString& frei1,
                   const QString& frei2);
    bool deleteEntry(int row);

    // Some entry's number, free text 1 or free text 2 equals the text, ignoring case.
    bool hasDuplicateNumber(const QString& number) const;

    void recalcMaxSizes();
    int getMaxNameSize() const { return m_maxName; }
    int getMaxFrei1Size() const { return m_maxFrei1; }
    int getMaxFrei2Size() const { return m_maxFrei2; }

signals:
    // After recalcMaxSizes: the count and the longest values may have changed.
    void sizesRecalculated();

private:
    bool entryFromLine(const QString& line, MultiSmsEntry* entry, bool* skipped);

    QList<MultiSmsEntry> m_entries;
    qint32 m_counter = 0;
    bool m_prefixFixedUp = false;
    int m_maxName = 0;
    int m_maxFrei1 = 0;
    int m_maxFrei2 = 0;
};
