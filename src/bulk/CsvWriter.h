#pragma once

#include "bulk/MultiSmsEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Tables as German spreadsheet programs open them: UTF-8 with its byte order mark, ";"
// between fields, CR LF after each row; a field holding ";", a quote, a line break or
// blanks at either end is quoted, its quotes doubled.
namespace CsvWriter {

inline const QString kExportTitle = QStringLiteral("Liste als CSV-Datei exportieren");
inline const QString kFilter = QStringLiteral("CSV-Datei (*.csv)");
inline const QString kWriteFailed = QStringLiteral("Die CSV-Datei konnte nicht geschrieben werden.");

QString field(const QString& value);
QByteArray encode(const QList<QStringList>& rows);
// The bulk list with a title row "Name;Nummer;Freitext1;Freitext2".
QByteArray encodeList(const QList<MultiSmsEntry>& entries);
// Written to a temporary file first, so a failed export leaves an existing file whole.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error);

} // namespace CsvWriter
