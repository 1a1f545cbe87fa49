#include "ui/journal/JournalTableModel.h"

#include "journal/JournalOutcome.h"

#include <QDateTime>

QVariant JournalTableModel::data(const QModelIndex& index, int role) const {
    const QVariant value = QSqlQueryModel::data(index, role);
    if (role != Qt::DisplayRole)
        return value;
    switch (index.column()) {
    case Created:
    case Updated: {
        const QDateTime t = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        return t.isValid() ? t.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
    }
    case Outcome:
        return JournalOutcomes::label(JournalOutcomes::fromKey(value.toString()));
    case EntryIndex:
        return value.toInt() < 0 ? QVariant(QString()) : QVariant(value.toInt() + 1);
    default:
        return value;
    }
}

QVariant JournalTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QSqlQueryModel::headerData(section, orientation, role);
    static const QStringList names = {
        QStringLiteral("Nr."),          QStringLiteral("Zeit"),         QStringLiteral("Empfänger"),
        QStringLiteral("Rufnummer"),    QStringLiteral("Text"),         QStringLiteral("Teil"),
        QStringLiteral("Teile"),        QStringLiteral("Kosten"),       QStringLiteral("Adresse"),
        QStringLiteral("Termin Start"), QStringLiteral("Termin Regel"), QStringLiteral("Termin Ende"),
        QStringLiteral("Lauf"),         QStringLiteral("Eintrag"),      QStringLiteral("Ergebnis"),
        QStringLiteral("Antwort"),      QStringLiteral("Geändert")};
    return names.value(section);
}

bool JournalTableModel::isShownColumn(int column) {
    switch (column) {
    case Created:
    case Name:
    case Number:
    case Text:
    case Part:
    case Cost:
    case Outcome:
    case Reply:
        return true;
    default:
        return false;
    }
}
