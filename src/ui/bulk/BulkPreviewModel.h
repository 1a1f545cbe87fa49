#pragma once

#include "bulk/BulkPreview.h"

#include <QAbstractTableModel>
#include <QCache>

// The rows of a bulk preview for a table view. A row's figures are computed when the view
// first asks for them and kept for the rows near the visible ones, so a list of any length
// opens at once.
class BulkPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColNr, ColName, ColNumber, ColText, ColSize, ColParts, ColCredits, ColNote, ColumnCount };

    explicit BulkPreviewModel(BulkPreview* preview, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const BulkPreview::Row& rowAt(int row) const;

private:
    BulkPreview* m_preview;
    mutable QCache<int, BulkPreview::Row> m_rows;
};
