/*
 * Applies the tariff rules: size counts the euro sign and the quotation mark twice, so a€ measures
 * 3.
 */
#include "SmsTariff.h"

int SmsTariff::size(const QString& text) {
    int n = text.size();
    for (QChar c : text) {
        if (c == QChar(0x20AC) || c == QLatin1Char('"'))
            ++n;
    }
    return n;
}

int SmsTariff::parts(int size, bool longSms) {
    if (size <= kSingleLimit)
        return 1;
    const int per = longSms ? kLongPartSize : kSingleLimit;
    // Rounds up: 161 characters as a long SMS give 160/153+1 = 2 parts, and 307 give 306/153+1 =
    // 3.
    return (size - 1) / per + 1;
}

int SmsTariff::costPerSms(bool senderId, bool replies, bool statusReport) {
    int cost = senderId ? 14 : 10;
    if (replies)
        ++cost;
    if (statusReport)
        ++cost;
    return cost;
}
