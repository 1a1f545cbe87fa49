/*
 * Builds the account-check request address and reads its numeric reply.
 */
#include "gateway/AccountCheck.h"

#include "core/tools.h"
#include "gateway/mUrlEncode.h"

namespace AccountCheck {

QString url(const QString& checkUserEndpoint, const QString& email, const QString& password) {
    return checkUserEndpoint + QStringLiteral("?email=") + mUrlEncode::queryValue(email) +
           QStringLiteral("&password=") + mUrlEncode::queryValue(password);
}

Answer read(const QString& body) {
    bool ok = false;
    const double value = tools::numericValue(body.trimmed(), &ok);
    if (!ok)
        return Answer::Unreadable;
    // Any reply equal to zero, such as "0" or "0.0", means Exists; "1" means Unknown; an empty or
    // non-numeric body is Unreadable.
    return value == 0 ? Answer::Exists : Answer::Unknown;
}

} // namespace AccountCheck
