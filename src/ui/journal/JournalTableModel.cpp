/*
 * Turns the journal's raw SQL rows into what the table shows. Only DisplayRole, and the tooltips
 * of the two long text columns, are changed, so EditRole still gives the stored values that
 * frmGesendet::rawValue reads. Dates are reformatted, outcome keys become German labels, the cost
 * is blanked unless the message was confirmed, and the zero-based entry index becomes one-based.
 * headerData gives German titles in Column order, and isShownColumn picks the columns visible by
 * default.
 */
#include "ui/journal/JournalTableModel.h"

#include "journal/JournalOutcome.h"

#include <QDateTime>

QVariant JournalTableModel::data(const QModelIndex& index, int role) const {
    // A tooltip returns the stored text before the switch, so a cut-off Text or Reply cell can
    // still be read in full.
    if (role == Qt::ToolTipRole && (index.column() == Text || index.column() == Reply))
        return QSqlQueryModel::data(index, Qt::DisplayRole);
    const QVariant value = QSqlQueryModel::data(index, role);
    if (role != Qt::DisplayRole)
        return value;
    switch (index.column()) {
    case Cost:
        // Credits are spent only on a message the gateway took.
        return outcomeAt(index.row()) == JournalOutcome::Confirmed ? value : QVariant(QString());
    case JobStart: {
        // Sent to the server as "yyyy-MM-dd hh:mm:ss"; shown the way the other times are.
        const QDateTime t = QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The seconds are dropped, and there is no local-time conversion, unlike Created and
        // Updated. A value that does not parse is shown as stored.
        return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : value;
    }
    case Created:
    case Updated: {
        const QDateTime t = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        // ISO times with milliseconds are shown in local time with seconds. A value that does not
        // parse shows as empty, not as stored.
        return t.isValid() ? t.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
    }
    case Outcome:
        return JournalOutcomes::label(JournalOutcomes::fromKey(value.toString()));
    case EntryIndex:
        // The stored index is zero-based and shown one-based, so 0 shows as 1. A negative value,
        // such as -1, shows as an empty cell.
        return value.toInt() < 0 ? QVariant(QString()) : QVariant(value.toInt() + 1);
    default:
        return value;
    }
}

JournalOutcome JournalTableModel::outcomeAt(int row) const {
    // This reads through the base class, not this->data(), so it gets the stored key rather than
    // the German label.
    return JournalOutcomes::fromKey(QSqlQueryModel::data(index(row, Outcome)).toString());
}

QVariant JournalTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QSqlQueryModel::headerData(section, orientation, role);
    // One title per Column value, in enum order: 17 names for 17 columns. Reordering either list
    // shifts every header.
    static const QStringList names = {
        QStringLiteral("Nr."),       QStringLiteral("Zeit"),         QStringLiteral("Empfänger"),
        QStringLiteral("Rufnummer"), QStringLiteral("Text"),         QStringLiteral("Teil"),
        QStringLiteral("Teile"),     QStringLiteral("Kosten"),       QStringLiteral("Adresse"),
        QStringLiteral("Termin"),    QStringLiteral("Termin Regel"), QStringLiteral("Termin Ende"),
        QStringLiteral("Lauf"),      QStringLiteral("Eintrag"),      QStringLiteral("Ergebnis"),
        QStringLiteral("Antwort"),   QStringLiteral("Geändert")};
    // A section outside the list gets an empty title.
    return names.value(section);
}

// Nine columns are shown. Id, Parts, Endpoint, JobRule, JobEnd, RunId, EntryIndex and Updated stay
// hidden.
bool JournalTableModel::isShownColumn(int column) {
    switch (column) {
    case Created:
    case Name:
    case Number:
    case Text:
    case Part:
    case Cost:
    case JobStart:
    case Outcome:
    case Reply:
        return true;
    default:
        return false;
    }
}
