/*
 * Writes semicolon-separated tables. field quotes a value only when needed. encode joins the rows
 * with CR LF and puts the byte order mark in front. encodeList adds the fixed title row for bulk
 * entries, and writeFile saves the bytes through QSaveFile.
 */
#include "bulk/CsvWriter.h"

#include <QSaveFile>

namespace CsvWriter {

QString field(const QString& value) {
    const bool quote = value.contains(u';') || value.contains(u'"') || value.contains(u'\n') ||
                       value.contains(u'\r') || value.contains(u'\t') ||
                       (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!quote)
        return value;
    QString v = value;
    v.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + v + u'"';
}

QByteArray encode(const QList<QStringList>& rows) {
    QString text;
    for (const QStringList& row : rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QString& v : row)
            fields << field(v);
        text += fields.join(u';');
        text += QLatin1String("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray encodeList(const QList<MultiSmsEntry>& entries) {
    QList<QStringList> rows;
    rows.reserve(entries.size() + 1);
    rows.append({QStringLiteral("Name"), QStringLiteral("Nummer"), QStringLiteral("Freitext1"),
                 QStringLiteral("Freitext2")});
    for (const MultiSmsEntry& e : entries)
        rows.append({e.name, e.number, e.frei1, e.frei2});
    return encode(rows);
}

bool writeFile(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // A failed open, a short write or a failed commit each return false, with errorString added to
    // kWriteFailed after CR LF.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = kWriteFailed + QStringLiteral("\r\n") + file.errorString();
        return false;
    }
    return true;
}

} // namespace CsvWriter
