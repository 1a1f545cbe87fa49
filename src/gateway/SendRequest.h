#pragma once

#include "gateway/SendOptions.h"
#include "schedule/CCronjob.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Everything one gateway request is made of.
struct SendRequestFields {
    SendOptions options;
    QString password;        // of this send action; may be empty
    QString recipientNumber; // international form
    QString recipientName;
    bool bulkMode = false;      // both phonebook flags are "false" in bulk mode
    bool privatChecked = false; // chkPrivat checked (a grayed box is not)
    bool publicChecked = false;
    QString version; // SendRequest::clientVersionText()
    QString text;    // the text of this request (one part of a cut message)
    QString productName;
    std::optional<CCronjob> job; // held only while a scheduled send runs
};

// The gateway's form post: endpoint, header and body.
namespace SendRequest {

constexpr char kMethod[] = "POST";
constexpr char kContentTypeHeader[] = "Content-Type: application/x-www-form-urlencoded";

inline const QString kSenderQuestionTitle = QStringLiteral("Kein Absendername vorhanden");
inline const QString kSenderQuestion =
    QStringLiteral("Sie haben keinen Absender eingegeben, soll die Nachricht\r\ndennoch versendet werden?");

// Every "%" -> "%25", "&" -> "%26", "+" -> "%2B", blank -> "%20"; nothing else changes.
QString encodeSmsText(const QString& text);

// Field 19: the text is larger than one SMS and the long-SMS service applies.
bool longFlag(const QString& text, const SendOptions& options);

// A request of this product to one recipient; the caller adds the phonebook flags and a job.
SendRequestFields fields(const SendOptions& options, const QString& password, const QString& number,
                         const QString& name, const QString& text);

// The body as text, after the final blank replacement.
QString bodyText(const SendRequestFields& fields);
// The body as sent: Windows-1252 bytes, "?" for characters the code page lacks.
QByteArray body(const SendRequestFields& fields);

// CronSMS while a job is held, else SendSMS.
QString endpoint(const QString& sendSmsUrl, const QString& cronSmsUrl, bool jobHeld);

// The texts sendMessage posts, one request each: the whole text with the long-SMS service,
// else the cut parts.
QStringList requestTexts(const QString& text, const SendOptions& options);

// Asked before every request when a sender ID is on but its text is empty.
bool needsSenderQuestion(const SendOptions& options);

// The client's version as sent: major "." minor "." revision.
QString clientVersionText();

// The confirmation before a bulk run.
QString massSendQuestion(int entryCount);

} // namespace SendRequest
