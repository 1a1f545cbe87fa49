/*
 * Builds the preview of a bulk run before sending. figures computes one row from the run's own
 * personalise, recipientNumber, request splitting and cost rules. row recomputes that row on every
 * call without caching. computeTotals folds rows into m_totals, continuing from where the previous
 * call stopped. totalsText turns the totals and a balance into the German foot line, and reports
 * only progress until every entry is counted.
 */
#include "bulk/BulkPreview.h"

#include "bulk/BulkNumber.h"
#include "bulk/BulkRun.h"
#include "gateway/SendRequest.h"
#include "gateway/SmsCost.h"
#include "gateway/SmsSizing.h"

#include <QLocale>

BulkPreview::BulkPreview(const QList<MultiSmsEntry>& entries, const QString& tmpl, const SendOptions& options)
    : m_entries(entries), m_template(tmpl), m_options(options) {
    // Only entries is set here. computed stays 0, so complete() is false for a non-empty list and
    // true for an empty one.
    m_totals.entries = count();
}

BulkPreview::Row BulkPreview::figures(const MultiSmsEntry& entry, const QString& tmpl,
                                      const SendOptions& options) {
    Row r;
    r.name = entry.name;
    r.number = BulkRun::recipientNumber(entry.number);
    r.text = BulkRun::personalise(tmpl, entry);
    r.size = SmsSizing::calcSmsSize(r.text);
    // The gateway charges each request by its own size: one SMS per cut part, or the parts of
    // one long SMS.
    const bool longSms = options.longSmsApplies();
    // Each request text is sized on its own. For example, a text cut into two single-SMS parts
    // gives parts 2.
    for (const QString& part : SendRequest::requestTexts(r.text, options))
        r.parts += SmsSizing::singleSmsCount(SmsSizing::calcSmsSize(part), longSms);
    // Bulk numbers are sent without a chosen prefix entry, so the "Weltweit" rate never applies.
    r.costPerSms = SmsCost::updateCostPerSms(options, QString(), r.number);
    // The first matching refusal wins, in this order: a written number that cannot be converted,
    // no number, a number that is not dialable, empty text, then an oversized long SMS. parts and
    // costPerSms are filled even for refused rows.
    if (BulkRun::hasInvalidNumber(entry)) {
        r.number = entry.number; // shown as written, never posted
        r.refusal = Refusal::InvalidNumber;
    } else if (r.number.isEmpty())
        r.refusal = Refusal::NoNumber;
    else if (!BulkNumber::isDialable(r.number))
        r.refusal = Refusal::InvalidNumber;
    else if (r.text.isEmpty())
        r.refusal = Refusal::EmptyText;
    else if (longSms && r.size > SmsSizing::kMaxMessageSize)
        r.refusal = Refusal::TooLong;
    // The qint64 cast keeps parts times cost out of int range. For example, 3 parts at 9 credits
    // give 27.
    r.credits = r.refused() ? 0 : qint64(r.parts) * r.costPerSms;
    return r;
}

bool BulkPreview::computeTotals(int maxRows) {
    // end is clamped to count(), and a negative maxRows adds nothing. For example, with 1000
    // entries, computed 200 and maxRows 500, end is 700. Once the totals are complete, further
    // calls change nothing.
    const int end = int(qMin<qint64>(count(), qint64(m_totals.computed) + qMax(0, maxRows)));
    for (int i = m_totals.computed; i < end; ++i) {
        const Row r = row(i);
        if (r.refused()) {
            ++m_totals.refused;
        } else {
            m_totals.parts += r.parts;
            m_totals.credits += r.credits;
        }
    }
    m_totals.computed = end;
    return m_totals.complete();
}

const BulkPreview::Totals& BulkPreview::completeTotals() {
    // Passing exactly the remaining count finishes the totals in one step.
    computeTotals(count() - m_totals.computed);
    return m_totals;
}

QString BulkPreview::refusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::None:
        break;
    case Refusal::NoNumber:
        return QStringLiteral("Keine Rufnummer - wird übersprungen");
    case Refusal::InvalidNumber:
        return QStringLiteral("Ungültige Rufnummer - keine vollständige internationale Nummer");
    case Refusal::EmptyText:
        return QStringLiteral("Leere Nachricht nach dem Einsetzen der Platzhalter");
    case Refusal::TooLong:
        return QStringLiteral("Nachricht länger als %1 Zeichen").arg(SmsSizing::kMaxMessageSize);
    }
    return QString();
}

bool BulkPreview::balanceShort(const Totals& totals, qint32 balance) {
    return SmsCost::balanceTooLow(balance, totals.credits);
}

QString BulkPreview::totalsText(const Totals& totals, qint32 balance) {
    const QLocale de(QLocale::German, QLocale::Germany);
    if (!totals.complete()) {
        return QStringLiteral("Wird berechnet ... %1 von %2 Einträgen")
            .arg(de.toString(totals.computed), de.toString(totals.entries));
    }
    QString text = QStringLiteral("Gesamt: %1 Credits für %2 SMS an %3 Empfänger")
                       .arg(de.toString(totals.credits), de.toString(totals.parts),
                            de.toString(totals.entries - totals.refused));
    if (totals.refused == 1)
        text += QStringLiteral(", 1 Eintrag wird abgewiesen");
    else if (totals.refused > 1)
        text += QStringLiteral(", %1 Einträge werden abgewiesen").arg(de.toString(totals.refused));
    // -1 stands for an unknown balance; any other value is printed as credits.
    if (balance == -1)
        text += QStringLiteral(" - Guthaben unbekannt");
    else
        text += QStringLiteral(" - Guthaben: %1 Credits").arg(de.toString(balance));
    // The shortfall is judged by SmsCost::balanceTooLow, on the whole run's credits.
    if (balanceShort(totals, balance))
        text += QStringLiteral(" - das Guthaben reicht nicht aus");
    return text;
}
