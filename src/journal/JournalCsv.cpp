/*
 * Assembles the CSV text: header() and fields() give one list of strings per row in the same
 * column order, record() neutralises, quotes and joins one row, and document() puts the UTF-8 byte
 * order mark and the header before the rows.
 */
#include "journal/JournalCsv.h"

namespace JournalCsv {

QStringList header() {
    return {QStringLiteral("Zeit"),          QStringLiteral("Empfänger"),    QStringLiteral("Rufnummer"),
            QStringLiteral("Text"),          QStringLiteral("Teil"),         QStringLiteral("Teile"),
            QStringLiteral("Kosten je SMS"), QStringLiteral("Ergebnis"),     QStringLiteral("Antwort"),
            QStringLiteral("Adresse"),       QStringLiteral("Termin Start"), QStringLiteral("Termin Regel"),
            QStringLiteral("Termin Ende"),   QStringLiteral("Lauf"),         QStringLiteral("Eintrag")};
}

QStringList fields(const JournalEntry& e) {
    return {e.time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
            e.recipientName,
            e.recipientNumber,
            e.text,
            QString::number(e.part),
            QString::number(e.parts),
            QString::number(e.costPerSms),
            JournalOutcomes::label(e.outcome),
            e.reply,
            e.endpoint,
            e.jobStart,
            e.jobRule,
            e.jobEnd,
            e.runId,
            e.entryIndex < 0 ? QString() : QString::number(e.entryIndex + 1)};
}

QString neutralised(const QString& value) {
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    // Example: "=SUM(A1)" becomes "'=SUM(A1)"; an empty value stays empty.
    if (!value.isEmpty() && kFormulaStarts.contains(value.front()))
        return QLatin1Char('\'') + value;
    return value;
}

QByteArray record(const QStringList& values) {
    QByteArray line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += ';';
        QString v = neutralised(values.at(i));
        // Quotes are doubled after neutralising, so "a"b" is written as "a""b" within the field's
        // own quotes.
        v.replace(u'"', QLatin1String("\"\""));
        line += '"' + v.toUtf8() + '"';
    }
    // CR LF ends every record, the last one too.
    return line + "\r\n";
}

QByteArray document(const QList<JournalEntry>& entries) {
    QByteArray out("\xEF\xBB\xBF");
    out += record(header());
    for (const JournalEntry& e : entries)
        out += record(fields(e));
    return out;
}

} // namespace JournalCsv
