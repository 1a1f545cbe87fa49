/*
 * Builds the fixed list of prefix entries once, on first use, and answers lookups on it by key.
 * The key's first letter also selects a country code and a country name. The prefix box shows this
 * list, so its order is display order, and indexOfKey returns positions in that same order.
 */
#include "gateway/PrefixTable.h"

namespace {

// Twenty German, eight Austrian and three Swiss prefixes, then "W", for 32 entries. Each key is a
// letter plus digits, and each text is "0" plus the same digits: "A664" shows as "0664".
QList<PrefixEntry> buildEntries() {
    QList<PrefixEntry> list;
    const char* germany[] = {"150", "151", "152", "1520", "155", "156", "157", "160", "162", "163",
                             "170", "171", "172", "173",  "174", "175", "177", "176", "178", "179"};
    for (const char* digits : germany)
        list.append({QStringLiteral("G") + QLatin1String(digits), QStringLiteral("0") + QLatin1String(digits),
                     QStringLiteral("germany")});
    const char* austria[] = {"650", "660", "664", "676", "680", "681", "688", "699"};
    for (const char* digits : austria)
        list.append({QStringLiteral("A") + QLatin1String(digits), QStringLiteral("0") + QLatin1String(digits),
                     QStringLiteral("austria")});
    const char* switzerland[] = {"76", "78", "79"};
    for (const char* digits : switzerland)
        list.append({QStringLiteral("S") + QLatin1String(digits), QStringLiteral("0") + QLatin1String(digits),
                     QStringLiteral("switzerland")});
    list.append({QStringLiteral("W"), QStringLiteral("Weltweit"), QStringLiteral("world")});
    return list;
}

} // namespace

namespace PrefixTable {

const QList<PrefixEntry>& entries() {
    // The list is a function-local static, so it is built on the first call and the same object is
    // returned after that.
    static const QList<PrefixEntry> list = buildEntries();
    return list;
}

int indexOfKey(const QString& key) {
    const QList<PrefixEntry>& list = entries();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).key == key)
            return i;
    }
    return -1;
}

bool containsKey(const QString& key) {
    return indexOfKey(key) >= 0;
}

QString countryCode(QChar keyLetter) {
    switch (keyLetter.unicode()) {
    case 'G':
        return QStringLiteral("0049");
    case 'A':
        return QStringLiteral("0043");
    case 'S':
        return QStringLiteral("0041");
    default:
        return QString();
    }
}

QString countryName(QChar keyLetter) {
    switch (keyLetter.unicode()) {
    case 'G':
        return QStringLiteral("Deutschland");
    case 'A':
        return QStringLiteral("Österreich");
    case 'S':
        return QStringLiteral("die Schweiz");
    default:
        return QString();
    }
}

} // namespace PrefixTable
