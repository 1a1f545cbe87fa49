#pragma once

#include <QString>
#include <optional>

// The balance query's answer and what the main window shows for it.
namespace CreditBalance {

constexpr int kLowBalanceLimit = 500; // at or below: dark red and the buy link
constexpr int kClockIntervalMs = 60000;

inline const QString kNotLoggedIn = QStringLiteral("nicht angemeldet");
inline const QString kNoInternet = QStringLiteral("kein Internet");
inline const QString kCreditsSuffix = QStringLiteral(" Credits");
inline const QString kBuyCredits = QStringLiteral("Klicken Sie hier um neue Credits zu bestellen.");

enum class State { NotLoggedIn, Normal, Low, Failed };

struct Display {
    State state = State::Failed;
    qint32 balance = -1;         // -1: unknown
    QString caption;             // lblCredits
    std::optional<bool> enabled; // lblCredits enabled; empty: leave as it is
    bool darkRed = false;        // RGB(192,0,0), else the system button-text colour
    bool buyLinkVisible = false; // lblBuyCredits
};

// The address of the query: the SmsCount endpoint (ending in "email=") and the e-mail
// address, as typed except for characters that could change the request (queryValue).
QString queryUrl(const QString& smsCountEndpoint, const QString& username);

// From a fetched body.
Display fromReply(const QString& body);
// When the fetch itself failed.
Display failed();

} // namespace CreditBalance
