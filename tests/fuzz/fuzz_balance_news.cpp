// The balance query's answer and the news bulletin number, both plain numbers from the server.
#include "FuzzSupport.h"

#include "core/Cp1252.h"
#include "core/tools.h"
#include "gateway/CreditBalance.h"

#include <cmath>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each check below compares against this one text, decoded from the raw bytes as Windows-1252.
    const QString body = Cp1252::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    const CreditBalance::Display d = CreditBalance::fromReply(body);
    const QString reply = body.trimmed();
    bool isInt = false;
    const int value = reply.toInt(&isInt);
    // The "-1" case is checked first because it also parses as an int; after it, any other
    // non-integer is a failure and any integer is a balance.
    if (reply == QLatin1String("-1")) {
        FUZZ_CHECK(d.state == CreditBalance::State::NotLoggedIn && d.enabled == false, body);
    } else if (!isInt) {
        FUZZ_CHECK(d.state == CreditBalance::State::Failed && d.balance == -1, body);
        FUZZ_CHECK(d.caption == CreditBalance::kNoInternet && !d.buyLinkVisible, body);
    } else {
        FUZZ_CHECK(d.balance == value && d.caption == reply + CreditBalance::kCreditsSuffix, body);
        // A value equal to kLowBalanceLimit already counts as low, and low alone decides the
        // state, the dark red, and the buy link.
        const bool low = value <= CreditBalance::kLowBalanceLimit;
        FUZZ_CHECK((d.state == CreditBalance::State::Low) == low, body);
        FUZZ_CHECK(d.darkRed == low && d.buyLinkVisible == low && d.enabled == true, body);
    }

    // The news number goes through the locale-tolerant number reading.
    bool ok = false;
    const double number = tools::numericValue(body, &ok);
    FUZZ_CHECK(ok == tools::isNumeric(body), body);
    // A failed read must give exactly 0.0, and a successful one never gives an infinity or NaN.
    FUZZ_CHECK(ok ? std::isfinite(number) : number == 0.0, body);
    const qint16 info = tools::toInt16(body);
    // toInt16 must round to the nearest integer and give 0 when reading fails or the result lies
    // outside -32768..32767; e.g. 12.6 gives 13 and 40000 gives 0.
    const double rounded = std::nearbyint(number);
    const bool fits =
        ok && rounded >= std::numeric_limits<qint16>::min() && rounded <= std::numeric_limits<qint16>::max();
    FUZZ_CHECK(info == (fits ? qint16(rounded) : qint16(0)), body);
    // An in-range value printed and read again must not change.
    if (fits)
        FUZZ_CHECK(tools::toInt16(QString::number(info)) == info, body);
    return 0;
}
