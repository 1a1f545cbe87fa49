/*
 * Sorts a gateway result into an outcome, testing in order: not written gives NotSent, written but
 * incomplete or too large gives Unknown, HTTP 5xx Unknown, 4xx Refused, and otherwise the success
 * phrase confirms, a readable body refuses and anything else stays Unknown. The result carries
 * either the reply's messages or a German cause, which journalText(), line() and summary() turn
 * into the texts shown and stored.
 */
#include "journal/RequestOutcome.h"

#include "core/Cp1252.h"
#include "gateway/GatewayReply.h"

namespace {

QString unreadableCause(const QByteArray& body) {
    return body.trimmed().isEmpty() ? QStringLiteral("Das SMS Gateway hat eine leere Antwort gesendet.")
                                    : QStringLiteral("Das SMS Gateway hat eine unlesbare Antwort gesendet.");
}

QString statusText(int status, const QStringList& messages) {
    return QStringLiteral("HTTP %1 %2").arg(status).arg(messages.join(QStringLiteral("; "))).trimmed();
}

} // namespace

bool RequestOutcome::isReadableReply(const QByteArray& body) {
    const QByteArray trimmed = body.trimmed();
    // A body starting with '<' is taken as markup, such as an HTML error page, not as the
    // gateway's answer.
    if (trimmed.isEmpty() || trimmed.startsWith('<'))
        return false;
    bool letter = false;
    for (const char c : trimmed) {
        const auto u = static_cast<unsigned char>(c);
        // Control bytes other than CR, LF and tab, and DEL, mark the body as binary or garbled.
        if ((u < 0x20 && c != '\r' && c != '\n' && c != '\t') || u == 0x7f)
            return false;
        // Setting bit 0x20 folds ASCII capitals to lower case, so one range test covers both;
        // bytes from 0xC0 up, accented letters in CP1252 or UTF-8 lead bytes, count as letters
        // too.
        const int lower = u | 0x20;
        letter = letter || u >= 0xc0 || (lower >= 'a' && lower <= 'z');
    }
    return letter;
}

RequestOutcome RequestOutcome::of(const GatewayPoster::Result& result) {
    RequestOutcome o;
    if (!result.written) {
        o.outcome = JournalOutcome::NotSent;
        o.cause = result.error;
        return o;
    }
    if (!result.complete || result.tooLarge) {
        o.outcome = JournalOutcome::Unknown;
        o.cause = result.error;
        return o;
    }
    const QStringList messages = GatewayReply::splitMessages(Cp1252::decode(result.body));
    // A server error says nothing about whether the message went out, so it stays Unknown with the
    // status line as cause.
    if (result.status >= 500) {
        o.outcome = JournalOutcome::Unknown;
        o.cause = statusText(result.status, messages);
        return o;
    }
    if (result.status >= 400) {
        o.outcome = JournalOutcome::Refused;
        // The status line becomes the one message: status 403 with message "Sperre" gives "HTTP
        // 403 Sperre"; with no messages, trimmed() leaves "HTTP 403".
        o.messages = QStringList{statusText(result.status, messages)};
        return o;
    }
    // The success phrase counts wherever it stands; anything else must read as an answer.
    if (GatewayReply::firstSuccess(messages) >= 0) {
        o.outcome = JournalOutcome::Confirmed;
        o.messages = messages;
    } else if (isReadableReply(result.body)) {
        o.outcome = JournalOutcome::Refused;
        o.messages = messages;
    } else {
        o.outcome = JournalOutcome::Unknown;
        o.cause = unreadableCause(result.body);
    }
    return o;
}

QString RequestOutcome::journalText() const {
    return messages.isEmpty() ? cause : messages.join(QStringLiteral("; "));
}

QString RequestOutcome::line() const {
    const QString text = journalText();
    const QString label = JournalOutcomes::label(outcome);
    return text.isEmpty() ? label : label + QStringLiteral(" – ") + text;
}

QString RequestOutcome::notSentText(const QString& cause) {
    return QStringLiteral("Die Nachricht wurde NICHT versendet:\r\n%1\r\n\r\n"
                          "Text und Empfänger bleiben erhalten, Sie können sie erneut senden.")
        .arg(cause);
}

QString RequestOutcome::unknownText(const QString& cause) {
    return QStringLiteral(
               "Die Nachricht hat das SMS Gateway erreicht, eine verwertbare Antwort kam nicht:\r\n"
               "%1\r\n\r\nOb sie versendet wurde, ist unklar – bitte prüfen Sie den Versand, "
               "bevor Sie erneut senden.")
        .arg(cause);
}

// Drop files count as confirmed; Pending, Queued and Unknown all count as unknown.
void RequestOutcome::Counts::add(JournalOutcome outcome) {
    switch (outcome) {
    case JournalOutcome::Confirmed:
    case JournalOutcome::Drop:
        ++confirmed;
        break;
    case JournalOutcome::Refused:
        ++refused;
        break;
    case JournalOutcome::NotSent:
        ++notSent;
        break;
    default:
        ++unknown;
    }
}

QString RequestOutcome::summary(const Counts& c) {
    const QString cut = c.cancelled ? QStringLiteral("Abgebrochen – ") : QString();
    return cut + QStringLiteral("Ergebnis: %1 %2, %3 %4, %5 %6, %7 %8")
                     .arg(c.confirmed)
                     .arg(JournalOutcomes::label(JournalOutcome::Confirmed))
                     .arg(c.refused)
                     .arg(JournalOutcomes::label(JournalOutcome::Refused))
                     .arg(c.notSent)
                     .arg(JournalOutcomes::label(JournalOutcome::NotSent))
                     .arg(c.unknown)
                     .arg(JournalOutcomes::label(JournalOutcome::Unknown));
}
