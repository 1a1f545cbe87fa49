#pragma once

#include "journal/JournalOutcome.h"

#include <QSqlQueryModel>

// The journal's rows as the "Versandprotokoll" window lists them: local times, German outcome
// words and headers, the cost only of a confirmed message, a scheduled message's start. Rows
// are fetched as the view scrolls, so a long journal opens at once.
class JournalTableModel : public QSqlQueryModel {
    Q_OBJECT
public:
    // Columns of SendJournal::query().
    enum Column {
        Id,
        Created,
        Name,
        Number,
        Text,
        Part,
        Parts,
        Cost,
        Endpoint,
        JobStart,
        JobRule,
        JobEnd,
        RunId,
        EntryIndex,
        Outcome,
        Reply,
        Updated
    };

    using QSqlQueryModel::QSqlQueryModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Shown by default; the others stay in the export.
    static bool isShownColumn(int column);

private:
    JournalOutcome outcomeAt(int row) const;
};
