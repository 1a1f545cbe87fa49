#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// Tables as spreadsheet programs save them: fields separated by ";", "," or tab (whichever the
// file uses), fields in double quotes may hold separators and line breaks, a doubled quote in
// a quoted field is one quote. Ends of line CR LF, LF or CR.
class CsvReader {
public:
    struct Table {
        QChar separator;
        QString encoding;
        QList<QStringList> rows; // empty lines dropped
        int columnCount() const;
    };

    // The separator the text uses: of ";", tab and ",", the one that splits the first lines into
    // the same number of fields (more than one) most consistently; ";" when none does.
    static QChar detectSeparator(const QString& text);
    static QList<QStringList> parse(const QString& text, QChar separator);

    // Reads a file (encoding as ImportText finds it). False with a German message in *error
    // for an unreadable, empty or binary file.
    static bool readFile(const QString& path, Table* table, QString* error);
    static bool readText(const QString& text, Table* table, QString* error);
};
