/*
 * Builds the balance query address and turns its reply, or a failed fetch, into what the credits
 * label and buy link show.
 */
#include "gateway/CreditBalance.h"

#include "gateway/mUrlEncode.h"

namespace CreditBalance {

QString queryUrl(const QString& smsCountEndpoint, const QString& username) {
    return smsCountEndpoint + mUrlEncode::queryValue(username);
}

Display failed() {
    Display d;
    d.state = State::Failed;
    d.caption = kNoInternet;
    return d;
}

Display fromReply(const QString& body) {
    const QString reply = body.trimmed();
    Display d;
    // "-1" is checked before parsing, so it never counts as a balance.
    if (reply == QLatin1String("-1")) {
        d.state = State::NotLoggedIn;
        d.caption = kNotLoggedIn;
        d.enabled = false;
        return d;
    }
    bool ok = false;
    const int balance = reply.toInt(&ok);
    if (!ok) {
        // The label was already enabled when the conversion failed.
        d = failed();
        d.enabled = true;
        return d;
    }
    d.balance = balance;
    d.caption = reply + kCreditsSuffix;
    d.enabled = true;
    // The limit of 500 is inclusive: "500" gives Low with dark red and the buy link, "501" gives
    // Normal.
    d.state = balance > kLowBalanceLimit ? State::Normal : State::Low;
    d.darkRed = d.state == State::Low;
    d.buyLinkVisible = d.state == State::Low;
    return d;
}

} // namespace CreditBalance
