#pragma once

#include <QList>
#include <QString>

// Numbers of bulk list entries as the run sends them, and numbers taken from other programs.
namespace BulkNumber {

// The number the run posts is a complete international number: "00", a country code not
// beginning with 0, and at most 15 digits in all after the "00".
bool isDialable(const QString& sentNumber);

// A number as spreadsheets and address books write it ("+49 (170) 123-45 67", "0170/1234567")
// in the form the list keeps: a bracketed "(0)", blanks, "/", "-", ".", "(" and ")" dropped, a leading "+"
// written as "00", then the run's own conversion of a national number. Empty when nothing is left.
// defaultCountry ("0043"; empty: none): put in front of a number that begins with neither "+" nor
// "0", which is no number the run could send by itself.
QString fromImported(const QString& raw, const QString& defaultCountry = QString());

struct Country {
    QString name;
    QString code; // "0043"
};
// The countries the import offers for numbers written without a prefix, by name.
const QList<Country>& importCountries();

} // namespace BulkNumber
