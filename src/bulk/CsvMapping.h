#pragma once

#include "bulk/MultiSmsEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

// Which column of an imported table fills which field of a list entry. -1: none.
struct CsvMapping {
    int name = -1;
    int name2 = -1; // a second name column (the surname beside a first name), joined with a blank
    int number = -1;
    int frei1 = -1;
    int frei2 = -1;
    bool headerRow = false; // the first row holds column titles, not a recipient
    QString defaultCountry; // for numbers without a prefix ("0043"); empty: they are not taken

    // A first guess from the titles of the first row (or, without titles, from which column
    // holds numbers); the user confirms or changes it in the mapping step.
    static CsvMapping guess(const QList<QStringList>& rows);
    // The first row reads as titles: no field of it looks like a phone number while a later
    // row has one.
    static bool looksLikeHeader(const QList<QStringList>& rows);

    // The column captions the mapping step shows: the titles, or "Spalte 1", "Spalte 2", ...
    static QStringList captions(const QList<QStringList>& rows, bool headerRow);

    // The entries of the rows as mapped (numbers as imported, not yet cleaned); the header row
    // is left out. A row without the number column's field gives an entry with no number.
    QList<MultiSmsEntry> entries(const QList<QStringList>& rows) const;
};
