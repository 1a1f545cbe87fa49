#include "gateway/GatewayReply.h"

#include "core/tools.h"

namespace GatewayReply {

QStringList splitMessages(const QString& body) {
    QStringList messages = body.split(QLatin1Char(';'));
    for (QString& m : messages) {
        m = tools::trimBlanks(m);
        // Line feeds go, and a broken or hostile gateway must not put terminal or layout
        // controls on screen (the C0 and C1 controls, tested by value: every reply passes here).
        m.removeIf([](QChar c) {
            const char16_t u = c.unicode();
            return (u < 0x20 || (u >= 0x7f && u <= 0x9f)) && u != u'\r' && u != u'\t';
        });
    }
    return messages;
}

namespace {
// The exact phrase first: a case-blind search folds every character, and a bulk run asks
// this for each reply.
bool containsPhrase(const QString& message, const QString& phrase) {
    return message.contains(phrase) || message.contains(phrase, Qt::CaseInsensitive);
}
} // namespace

bool isSuccess(const QString& message) {
    return containsPhrase(message, kSentPhrase) || containsPhrase(message, kCreatedPhrase);
}

int firstSuccess(const QStringList& messages) {
    for (int i = 0; i < messages.size(); ++i) {
        if (isSuccess(messages.at(i)))
            return i;
    }
    return -1;
}

QString replyText(const QStringList& messages) {
    QString text;
    for (const QString& m : messages)
        text += m + QStringLiteral("\r\n");
    return text;
}

QString logTimestamp(const QDateTime& when, const QLocale& locale) {
    QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    if (!dateFormat.contains(QLatin1String("yyyy")))
        dateFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    if (!timeFormat.contains(QLatin1Char('s'))) {
        const qsizetype mm = timeFormat.indexOf(QLatin1String("mm"));
        if (mm >= 0)
            timeFormat.insert(mm + 2, QLatin1String(":ss"));
    }
    return locale.toString(when.date(), dateFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), timeFormat);
}

QString bulkLogLine(const QString& timestamp, const QString& message) {
    return timestamp + QStringLiteral(" - ") + message + QStringLiteral("\r\n");
}

QString prependBulkLines(const QString& log, const QStringList& messages, const QString& timestamp) {
    QString out = log;
    for (const QString& m : messages)
        out.prepend(bulkLogLine(timestamp, m));
    return out;
}

} // namespace GatewayReply
