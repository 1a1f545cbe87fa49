#pragma once

#include "journal/JournalEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The journal as German spreadsheet programs open a CSV file: UTF-8 with a byte order mark,
// ";" between fields, every field in double quotes (inner quotes doubled, line breaks kept),
// CR LF between records, local times as "dd.MM.yyyy HH:mm:ss". A name or text a stranger chose
// must not become a live formula when the file is opened: a field that a spreadsheet would read
// as one gets a leading "'".
namespace JournalCsv {

QStringList header();
QStringList fields(const JournalEntry& entry);
// The value with a leading "'" when it begins with "=", "+", "-", "@", TAB or CR.
QString neutralised(const QString& value);
QByteArray record(const QStringList& fields);
// BOM, header and every entry.
QByteArray document(const QList<JournalEntry>& entries);

} // namespace JournalCsv
