#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

// The gateway's answer: ";"-separated messages, two of which mean success.
namespace GatewayReply {

inline const QString kSentPhrase = QStringLiteral("wurde erfolgreich an das Gateway übermittelt.");
inline const QString kCreatedPhrase = QStringLiteral("wurde angelegt.");
inline const QString kReplyTitle = QStringLiteral("Antwort des SMS Gateways");
inline const QString kTimeoutText = QStringLiteral(
    "Das SMS Gateway hat auf die Anfrage nicht reagiert.\r\nMit hoher Wahrscheinlichkeit wurde die Nachricht "
    "NICHT versendet.");

constexpr int kTimeoutMs = 60000;
constexpr int kStateError = 11;
constexpr int kStateCompleted = 12;

// Split at every ";"; each message loses the blanks at both ends, then every LF and every
// control character but CR and TAB.
QStringList splitMessages(const QString& body);

// Contains either success phrase, compared without regard to case.
bool isSuccess(const QString& message);

// Index of the first success confirmation, or -1.
int firstSuccess(const QStringList& messages);

// The single-mode reply box text: every message followed by CR LF.
QString replyText(const QStringList& messages);

// Date and time as the bulk log shows them: the locale's short date with a four-digit year
// and its time with seconds (05.03.2024 14:30:12 in German).
QString logTimestamp(const QDateTime& when, const QLocale& locale = QLocale());

// One line of the bulk log: timestamp " - " message CR LF.
QString bulkLogLine(const QString& timestamp, const QString& message);

// The log after a reply: for each message in order a new line is put at the top.
QString prependBulkLines(const QString& log, const QStringList& messages, const QString& timestamp);

} // namespace GatewayReply
