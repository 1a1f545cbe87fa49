/*
 * Assembles the gateway's form post. fields() gathers one request's values, bodyText() writes them
 * as name=value pairs in a fixed order, and body() turns that text into code-page bytes.
 * endpoint() and the job part of the body both depend on whether a scheduled job is held.
 * requestTexts() decides how many requests a message becomes.
 */
#include "gateway/SendRequest.h"

#include "core/Branding.h"
#include "core/Cp1252.h"
#include "gateway/SmsSizing.h"
#include "platform/base/EmbeddedVersion.h"

namespace {

QString flag(bool on) {
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

namespace SendRequest {

// One pass: it runs for every field of every request of a bulk run.
QString encodeSmsText(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        switch (c.unicode()) {
        // Each input character is looked at once, so the "%" written for "&" is never encoded
        // again: "5% & x" becomes "5%25%20%26%20x".
        case u'%':
            out += QLatin1String("%25");
            break;
        case u'&':
            out += QLatin1String("%26");
            break;
        case u'+':
            out += QLatin1String("%2B");
            break;
        case u' ':
            out += QLatin1String("%20");
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool longFlag(const QString& text, const SendOptions& options) {
    return SmsSizing::calcSmsSize(text) > SmsSizing::kSingleSmsChars && options.longSmsApplies();
}

QString bodyText(const SendRequestFields& f) {
    const SendOptions& o = f.options;
    QString b;
    b.reserve(512 + f.text.size() * 2);
    b += QStringLiteral("email=") + encodeSmsText(o.username);
    b += QStringLiteral("&kennwort=") + encodeSmsText(f.password);
    // The blank here is turned into "%20" by the replacement at the end.
    b += QStringLiteral("&firma= ");
    b += QStringLiteral("&empfaenger=") + encodeSmsText(f.recipientNumber);
    b += QStringLiteral("&empfaengername=") + encodeSmsText(f.recipientName);
    // Both phonebook flags are forced to "false" in bulk mode, whatever the boxes show.
    b += QStringLiteral("&private=") + flag(!f.bulkMode && f.privatChecked);
    b += QStringLiteral("&public=") + flag(!f.bulkMode && f.publicChecked);
    // The version and the job's times go in unencoded; any blank in them is caught by the final
    // replacement.
    b += QStringLiteral("&version=") + f.version;
    b += QStringLiteral("&text=") + encodeSmsText(f.text);
    b += QStringLiteral("&absenderkennung=") + flag(o.isAbsenderkennung);
    b += QStringLiteral("&absender=") + encodeSmsText(o.absenderkennung);
    b += QStringLiteral("&statusmeldung=") + flag(o.isStatusberichtEnabled);
    b += QStringLiteral("&antwort=") + flag(o.isAntwortEnabled);
    b += QStringLiteral("&einlieferung=") + flag(o.isControlEmail);
    b += QStringLiteral("&referer=") + encodeSmsText(f.productName);
    // Only a held job adds its start, schedule and end; without one these three fields are absent.
    if (f.job) {
        b += QStringLiteral("&term=") + f.job->StartTime();
        b += QStringLiteral("&cronjobstring=") + f.job->CronString();
        b += QStringLiteral("&enddate=") + f.job->EndTime();
    }
    b += QStringLiteral("&long=") + flag(longFlag(f.text, o));
    b.replace(QLatin1String(" "), QLatin1String("%20"));
    return b;
}

QByteArray body(const SendRequestFields& fields) {
    return Cp1252::encode(bodyText(fields));
}

QString endpoint(const QString& sendSmsUrl, const QString& cronSmsUrl, bool jobHeld) {
    return jobHeld ? cronSmsUrl : sendSmsUrl;
}

QStringList requestTexts(const QString& text, const SendOptions& options) {
    // With the long-SMS service the gateway gets the whole text in one request. Otherwise each cut
    // part, which fits one SMS, is its own request.
    if (options.longSmsApplies())
        return {text};
    return SmsSizing::cutIntoParts(text);
}

bool needsSenderQuestion(const SendOptions& options) {
    return options.isAbsenderkennung && options.absenderkennung.isEmpty();
}

SendRequestFields fields(const SendOptions& options, const QString& password, const QString& number,
                         const QString& name, const QString& text) {
    // bulkMode, the phonebook boxes and the job stay at their defaults; the caller sets them.
    SendRequestFields f;
    f.options = options;
    f.password = password;
    f.recipientNumber = number;
    f.recipientName = name;
    f.version = clientVersionText();
    f.text = text;
    f.productName = Branding::productName();
    return f;
}

QString clientVersionText() {
    return EmbeddedVersion::text();
}

QString massSendQuestion(int entryCount) {
    return QStringLiteral("Achtung! Sie versenden eine MassenSMS!\r\nWollen Sie die ") +
           QString::number(entryCount) + QStringLiteral(" Nachrichten wirklich versenden?");
}

} // namespace SendRequest
