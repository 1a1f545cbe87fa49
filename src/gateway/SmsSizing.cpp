/*
 * Measures text in SMS characters, with "€" and the double quote counting twice, and derives part
 * lengths, SMS counts and bulk estimates from that size. cutIntoParts takes the longest fitting
 * beginning again and again. recalcSmsSize collects every figure the window shows.
 */
#include "gateway/SmsSizing.h"

#include <QtNumeric>

#include <limits>

namespace {

constexpr char16_t kEuro = 0x20AC;
constexpr char16_t kQuote = 0x0022;

int weight(QChar c) {
    return (c.unicode() == kEuro || c.unicode() == kQuote) ? 2 : 1;
}

// Occurrences as a left-to-right replacement would find them.
int countOccurrences(const QString& text, const QString& needle) {
    int n = 0;
    qsizetype from = 0;
    while ((from = text.indexOf(needle, from)) >= 0) {
        ++n;
        from += needle.size();
    }
    return n;
}

} // namespace

namespace SmsSizing {

int countDoubleChars(const QString& text) {
    int n = 0;
    for (QChar c : text) {
        if (weight(c) == 2)
            ++n;
    }
    return n;
}

int calcSmsSize(const QString& text) {
    return int(text.size()) + countDoubleChars(text);
}

int maxPartLength(const QString& text) {
    // Fast path: the whole text fits, and returning 160 lets left(160) take all of it.
    if (text.size() < kSingleSmsChars && calcSmsSize(text) <= kSingleSmsChars)
        return kSingleSmsChars;
    int n = int(qMin<qsizetype>(text.size(), kSingleSmsChars));
    int size = calcSmsSize(text.left(n));
    // Drops characters from the end until the size fits. 170 characters with one "€" among the
    // first 160 give a size of 161, so one character is dropped and 159 is returned.
    while (n > 0 && size > kSingleSmsChars) {
        --n;
        size -= weight(text.at(n));
    }
    return n;
}

int partDivisor(bool longSmsApplies) {
    return longSmsApplies ? kLongSmsPartChars : kSingleSmsChars;
}

int singleSmsCount(int size, bool longSmsApplies) {
    if (size <= kSingleSmsChars)
        return 1;
    // Size 161 gives 2 either way. Size 307 gives 2 at 160 per SMS and 3 at 153.
    return (size - 1) / partDivisor(longSmsApplies) + 1;
}

qint64 expandedBulkSize(const QString& tmpl, int maxNameSize, int maxFrei1Size, int maxFrei2Size) {
    // Every factor fits in 32 bits, so no product or sum of three can leave 64.
    qint64 size = qint64(tmpl.size()) + countDoubleChars(tmpl);
    // Each placeholder adds the longest value minus its own length. "Hallo %name%" (12 characters)
    // with names up to 20 gives 12 + 14 = 26.
    size += qint64(countOccurrences(tmpl, QStringLiteral("%name%"))) * (qint64(maxNameSize) - 6);
    size += qint64(countOccurrences(tmpl, QStringLiteral("%frei1%"))) * (qint64(maxFrei1Size) - 7);
    size += qint64(countOccurrences(tmpl, QStringLiteral("%frei2%"))) * (qint64(maxFrei2Size) - 7);
    return size;
}

// With the long-SMS service, a size of 160 gives 2 here, while singleSmsCount gives 1.
qint64 smsPerBulkMessage(qint64 expandedSize, bool longSmsApplies) {
    // Truncation toward zero: a size of 0 still makes one SMS.
    return (expandedSize - 1) / partDivisor(longSmsApplies) + 1;
}

QStringList cutIntoParts(const QString& text) {
    QStringList parts;
    QString rest = text;
    while (calcSmsSize(rest) > kSingleSmsChars) {
        const int n = maxPartLength(rest);
        parts << rest.left(n);
        rest = rest.mid(n);
    }
    parts << rest;
    return parts;
}

Counters recalcSmsSize(const QString& text, bool longSmsApplies, const BulkFigures& bulk) {
    Counters c;
    c.size = calcSmsSize(text);
    c.tooLong = c.size > kMaxMessageSize;
    c.smsCount = singleSmsCount(c.size, longSmsApplies);
    c.expandedSize = expandedBulkSize(text, bulk.maxNameSize, bulk.maxFrei1Size, bulk.maxFrei2Size);
    c.smsPerMessage = smsPerBulkMessage(c.expandedSize, longSmsApplies);
    // The product saturates at the largest qint64 instead of wrapping.
    if (qMulOverflow(c.smsPerMessage, qint64(bulk.entryCount), &c.bulkSmsTotal))
        c.bulkSmsTotal = std::numeric_limits<qint64>::max();
    return c;
}

} // namespace SmsSizing
