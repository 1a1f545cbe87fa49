/*
 * Serves a BulkPreview to a table view. rowAt computes a row the first time it is asked for and
 * keeps it in a cache, which owns each row and drops the least recently used ones once it is full.
 * data reads that row for each role: refused rows get a red background, a refusal tooltip and "-"
 * in place of credits.
 */
#include "ui/bulk/BulkPreviewModel.h"

#include <QColor>

namespace {

// The marking colour of fields in error.
const QColor kRefusedBackground(255, 192, 192);

// Line breaks become " ↵ " so that a message with several lines stays on one table row. "\r\n" is
// replaced first so it turns into a single marker rather than two: "a\r\nb" becomes "a ↵ b".
QString oneLine(QString text) {
    text.replace(QLatin1String("\r\n"), QStringLiteral(" \u21B5 "));
    text.replace(u'\n', QStringLiteral(" \u21B5 "));
    text.replace(u'\r', QStringLiteral(" \u21B5 "));
    return text;
}

} // namespace

BulkPreviewModel::BulkPreviewModel(BulkPreview* preview, QObject* parent)
    : QAbstractTableModel(parent), m_preview(preview), m_rows(2000) {}

int BulkPreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_preview->count();
}

int BulkPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

const BulkPreview::Row& BulkPreviewModel::rowAt(int row) const {
    if (BulkPreview::Row* cached = m_rows.object(row))
        return *cached;
    // On a cache miss the row is computed from the preview and handed over to the cache, which
    // deletes it when it is evicted.
    auto* r = new BulkPreview::Row(m_preview->row(row));
    m_rows.insert(row, r);
    return *r;
}

QVariant BulkPreviewModel::data(const QModelIndex& index, int role) const {
    // A row at or past the preview's count returns an empty value instead of being computed.
    if (!index.isValid() || index.row() >= m_preview->count())
        return QVariant();
    const BulkPreview::Row& r = rowAt(index.row());
    switch (role) {
    case Qt::BackgroundRole:
        return r.refused() ? QVariant(kRefusedBackground) : QVariant();
    // Over the text column the tooltip shows the full text with its line breaks; over other
    // columns it shows the refusal, and only for refused rows.
    case Qt::ToolTipRole:
        if (index.column() == ColText)
            return r.text;
        return r.refused() ? BulkPreview::refusalText(r.refusal) : QVariant();
    case Qt::TextAlignmentRole:
        if (index.column() == ColNr || index.column() == ColSize || index.column() == ColParts ||
            index.column() == ColCredits)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    case Qt::DisplayRole:
        break;
    default:
        return QVariant();
    }
    switch (index.column()) {
    case ColNr:
        // The number column counts from 1: row 0 shows 1.
        return index.row() + 1;
    case ColName:
        return r.name;
    case ColNumber:
        return r.number;
    case ColText:
        return oneLine(r.text);
    case ColSize:
        return r.size;
    case ColParts:
        return r.parts;
    case ColCredits:
        return r.refused() ? QVariant(QStringLiteral("-")) : QVariant(r.credits);
    case ColNote:
        return BulkPreview::refusalText(r.refusal);
    default:
        return QVariant();
    }
}

QVariant BulkPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The captions follow the order of the Column enum, one for each of its 8 columns.
    static const char* const captions[] = {"Nr.",     "Name", "Nummer",  "Nachricht",
                                           "Zeichen", "SMS",  "Credits", "Hinweis"};
    if (section < 0 || section >= ColumnCount)
        return QVariant();
    return QString::fromUtf8(captions[section]);
}
