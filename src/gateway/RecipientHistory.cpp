#include "gateway/RecipientHistory.h"

#include "gateway/PrefixTable.h"

namespace RecipientHistory {

QString makeEntry(const QString& name, const QString& key, const QString& number) {
    return name + QLatin1Char(';') + key + QLatin1Char('-') + number;
}

Item itemFor(const QString& entry) {
    // The name is free text and may itself hold a ";"; key and number never do.
    const qsizetype cut = entry.lastIndexOf(QLatin1Char(';'));
    if (cut < 0)
        return {entry, QString()};
    return {entry.left(cut), entry.mid(cut + 1)};
}

Selection parseValue(const QString& value) {
    Selection s;
    const qsizetype dash = value.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return s;
    s.key = value.left(dash);
    s.key.replace(QLatin1Char('V'), QLatin1Char('G'));
    s.number = value.mid(dash + 1);
    s.ok = PrefixTable::containsKey(s.key);
    return s;
}

} // namespace RecipientHistory
