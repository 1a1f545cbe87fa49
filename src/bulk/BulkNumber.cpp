/*
 * Checks and cleans phone numbers for bulk lists. isDialable tests a number in the form the run
 * sends it. fromImported strips the punctuation of spreadsheet and address-book numbers and turns
 * "+" into "00", or puts the chosen country prefix in front of a number that has none. It then
 * hands the result to BulkRun::recipientNumber, so an imported number gets the same national
 * conversion as a typed one. importCountries is a fixed list, built once and shared by every
 * caller.
 */
#include "bulk/BulkNumber.h"

#include "bulk/BulkRun.h"

namespace BulkNumber {

bool isDialable(const QString& sentNumber) {
    const qsizetype n = sentNumber.size();
    // Lengths 9 to 17 mean "00" plus 7 to 15 digits. For example, "00491701234567" has 14
    // characters and passes, while "0049" fails. Because || short-circuits, at(2) is only read
    // once the length is at least 9.
    if (n < 2 + 7 || n > 2 + 15 || !sentNumber.startsWith(QLatin1String("00")) || sentNumber.at(2) == u'0')
        return false;
    // Every character, the leading "00" included, must be an ASCII digit, so a leftover "+" or
    // blank rejects the number.
    for (QChar c : sentNumber) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString fromImported(const QString& raw, const QString& defaultCountry) {
    // "+49 (0)170 ..." : the national zero in brackets is not dialled from abroad.
    QString text = raw.trimmed();
    text.remove(QLatin1String("(0)"));
    QString n;
    n.reserve(text.size());
    for (QChar c : text) {
        if (c.isSpace() || c == u'/' || c == u'-' || c == u'.' || c == u'(' || c == u')')
            continue;
        n.append(c);
    }
    // Example: "+49 (0)170 123-45" loses "(0)" and the punctuation to become "+4917012345", then
    // "004917012345". With defaultCountry "0043", "6641234567" becomes "00436641234567". A number
    // starting with "0" is left for recipientNumber. With an empty default, a number without a
    // prefix stays as it is, and recipientNumber returns empty for it.
    if (n.startsWith(u'+'))
        n.replace(0, 1, QStringLiteral("00"));
    else if (!n.isEmpty() && !n.startsWith(u'0'))
        n.prepend(defaultCountry);
    return BulkRun::recipientNumber(n);
}

const QList<Country>& importCountries() {
    // This is a function-local static, built on the first call. Every later call returns the same
    // list, so references to it stay valid.
    static const QList<Country> countries = {
        {QStringLiteral("Belgien (+32)"), QStringLiteral("0032")},
        {QStringLiteral("Dänemark (+45)"), QStringLiteral("0045")},
        {QStringLiteral("Deutschland (+49)"), QStringLiteral("0049")},
        {QStringLiteral("Frankreich (+33)"), QStringLiteral("0033")},
        {QStringLiteral("Italien (+39)"), QStringLiteral("0039")},
        {QStringLiteral("Liechtenstein (+423)"), QStringLiteral("00423")},
        {QStringLiteral("Luxemburg (+352)"), QStringLiteral("00352")},
        {QStringLiteral("Niederlande (+31)"), QStringLiteral("0031")},
        {QStringLiteral("Österreich (+43)"), QStringLiteral("0043")},
        {QStringLiteral("Polen (+48)"), QStringLiteral("0048")},
        {QStringLiteral("Schweiz (+41)"), QStringLiteral("0041")},
        {QStringLiteral("Spanien (+34)"), QStringLiteral("0034")},
        {QStringLiteral("Tschechien (+420)"), QStringLiteral("00420")},
        {QStringLiteral("Türkei (+90)"), QStringLiteral("0090")},
        {QStringLiteral("USA, Kanada (+1)"), QStringLiteral("001")},
        {QStringLiteral("Vereinigtes Königreich (+44)"), QStringLiteral("0044")},
    };
    return countries;
}

} // namespace BulkNumber
