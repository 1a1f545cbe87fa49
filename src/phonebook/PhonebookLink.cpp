#include "phonebook/PhonebookLink.h"

#include "gateway/PrefixTable.h"
#include "gateway/mUrlEncode.h"

#include <QByteArray>
#include <QUrl>

namespace {

// Cuts the country code and mobile prefix off n and strips every '/'. A number shorter than
// prefixLength gives a mapping with ok false, which parse reports as malformed.
PhonebookLink::NumberMapping mapping(const QString& n, int prefixLength, const QString& country,
                                     const QString& key) {
    PhonebookLink::NumberMapping m;
    if (n.size() < prefixLength)
        return m;
    m.ok = true;
    m.countryText = country;
    m.prefixKey = key;
    m.numberField = n.mid(prefixLength).remove(QLatin1Char('/'));
    return m;
}

bool isHex(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// The browser hands the address over percent-encoded, so letters beyond ASCII in a name
// arrive as UTF-8 escapes; they are read back, anything else stays as it came.
QString decodeNonAscii(const QString& text) {
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        QByteArray run;
        qsizetype j = i;
        // Collects consecutive escapes of bytes 0x80 and above into one run. An escape below 0x80
        // ends the run and stays encoded, so "%41" is kept as typed while "%C3%BC" becomes "ü".
        while (j + 2 < text.size() && text.at(j) == QLatin1Char('%') && isHex(text.at(j + 1)) &&
               isHex(text.at(j + 2))) {
            const int byte = text.mid(j + 1, 2).toInt(nullptr, 16);
            if (byte < 0x80)
                break;
            run.append(char(byte));
            j += 3;
        }
        if (!run.isEmpty()) {
            QString decoded = QString::fromUtf8(run);
            // A run that is not valid UTF-8 is kept literally. Only its '%' is copied here and the
            // loop goes on one character later, so the rest of that run also stays as typed.
            if (!decoded.contains(QChar::ReplacementCharacter)) {
                out += decoded;
                i = j;
                continue;
            }
        }
        out += text.at(i);
        ++i;
    }
    return out;
}

} // namespace

namespace PhonebookLink {

QString pageUrl(const QString& phonebookEndpoint, const QString& username, const QString& password) {
    return phonebookEndpoint + QStringLiteral("?email=") + mUrlEncode::queryValue(username) +
           QStringLiteral("&passwort=") + mUrlEncode::urlEncode(password);
}

bool isTelefonLink(const QString& address) {
    return address.startsWith(QLatin1String("telefon://"));
}

bool isFromPhonebook(const QString& pageAddress, const QString& phonebookEndpoint) {
    const QUrl page(pageAddress);
    const QUrl phonebook(phonebookEndpoint);
    if (!page.isValid() || !phonebook.isValid() || page.host().isEmpty())
        return false;
    const int defaultPort =
        phonebook.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    return page.scheme().compare(phonebook.scheme(), Qt::CaseInsensitive) == 0 &&
           page.host().compare(phonebook.host(), Qt::CaseInsensitive) == 0 &&
           page.port(defaultPort) == phonebook.port(defaultPort);
}

bool isCloseLink(const QString& address) {
    return address.contains(QLatin1String("close://"));
}

NumberMapping mapNumber(const QString& n) {
    const QString germany = PrefixTable::countryName(QLatin1Char('G'));
    // The 00491520 check has to come before the general 0049 one because it takes a four-digit
    // prefix. "00491520123456" gives key "G1520" and number "123456", while "0049170/1234567"
    // gives "G170" and "1234567".
    if (n.startsWith(QLatin1String("00491520")))
        return mapping(n, 8, germany, QStringLiteral("G1520"));
    if (n.startsWith(QLatin1String("0049")))
        return mapping(n, 7, germany, QStringLiteral("G") + n.mid(4, 3));
    if (n.startsWith(QLatin1String("0043")))
        return mapping(n, 7, PrefixTable::countryName(QLatin1Char('A')), QStringLiteral("A") + n.mid(4, 3));
    if (n.startsWith(QLatin1String("0041")))
        return mapping(n, 6, PrefixTable::countryName(QLatin1Char('S')), QStringLiteral("S") + n.mid(4, 2));
    NumberMapping world;
    world.ok = true;
    world.prefixKey = QString::fromLatin1(PrefixTable::kWorldKey);
    world.numberField = QString(n).remove(QLatin1Char('/'));
    return world;
}

Pick parse(const QString& address) {
    Pick pick;
    const QStringList pieces = QString(address).remove(QStringLiteral("telefon://")).split(QLatin1Char('@'));
    const NumberMapping m = pieces.size() >= 2 ? mapNumber(pieces.at(1)) : NumberMapping();
    if (!m.ok) {
        pick.outcome = Pick::Outcome::Malformed;
        pick.prefixKey = PrefixTable::entries().first().key;
        pick.message = kMalformed;
        return pick;
    }
    pick.name = decodeNonAscii(QString(pieces.at(0)).replace(QStringLiteral("%20"), QStringLiteral(" ")));
    if (PrefixTable::containsKey(m.prefixKey)) {
        pick.outcome = Pick::Outcome::Picked;
        pick.prefixKey = m.prefixKey;
        pick.number = m.numberField;
        return pick;
    }
    // The mapping worked but its key is not in the table, so the whole number, not the cut rest,
    // is kept under the world key.
    pick.outcome = Pick::Outcome::NotMobile;
    pick.prefixKey = QString::fromLatin1(PrefixTable::kWorldKey);
    pick.number = QString(pieces.at(1)).remove(QLatin1Char('/'));
    pick.message = kNotMobilePrefix + m.countryText + QLatin1Char('.');
    return pick;
}

} // namespace PhonebookLink
