#pragma once

#include "gateway/PrefixEntry.h"

#include <QList>
#include <QString>

// The fixed list of mobile prefixes offered in the main window, in display order, and the
// country data behind the key letters.
namespace PrefixTable {

// The 32 entries in the order the prefix box lists them ("0177" precedes "0176").
const QList<PrefixEntry>& entries();

// Index of the entry with this key (exact case), or -1.
int indexOfKey(const QString& key);
bool containsKey(const QString& key);

// Country code put in front for a key letter ("G" -> "0049"); empty for "W" and unknown letters.
QString countryCode(QChar keyLetter);

// Country as named in the phonebook's messages ("A" -> "Österreich"); empty when none.
QString countryName(QChar keyLetter);

constexpr char kWorldKey[] = "W";

} // namespace PrefixTable
