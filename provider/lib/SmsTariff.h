#pragma once

#include <QString>

// The provider's tariff: how a text is measured, into how many SMS it goes and what one SMS costs.
class SmsTariff {
public:
    static constexpr int kSingleLimit = 160;
    static constexpr int kLongPartSize = 153;
    static constexpr int kMaxSize = 1500;

    // Characters, where "€" and the quotation mark take two.
    static int size(const QString& text);
    // SMS billed for one request: one up to 160, else parts of 153 for a long SMS.
    static int parts(int size, bool longSms);
    // 10 per SMS, 14 with own sender ID, +1 for replies, +1 for a status report.
    static int costPerSms(bool senderId, bool replies, bool statusReport);
};
