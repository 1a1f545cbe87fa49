/*
 * Builds the number posted to the gateway from a prefix key and the typed number.
 */
#include "gateway/RecipientNumber.h"

#include "gateway/PrefixTable.h"

namespace RecipientNumber {

QString toInternationalNumber(const QString& key, const QString& number, bool* ok) {
    if (ok)
        *ok = true;
    if (key == QLatin1String(PrefixTable::kWorldKey))
        return number;
    const QString code = key.isEmpty() ? QString() : PrefixTable::countryCode(key.at(0));
    if (code.isEmpty()) {
        if (ok)
            *ok = false;
        return QString();
    }
    // "G170" and "1234567" give "0049" + "170" + "1234567". An empty key or an unknown letter
    // gives empty text with *ok false.
    return code + key.mid(1) + number;
}

} // namespace RecipientNumber
