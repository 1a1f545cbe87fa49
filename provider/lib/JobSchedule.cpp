/*
 * Checks the start, repeat rule and end of a scheduled send and keeps the parsed values for
 * display. parse resets every field first, so one JobSchedule can be reused, and it records the
 * first failure as a German message through fail(). One-off jobs skip the rule check. Recurring
 * jobs have each of the five rule fields checked against its own range, then take either a count
 * or an end time.
 */
#include "JobSchedule.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
const char kStampFormat[] = "yyyy-MM-dd HH:mm:ss";

QDateTime parseStamp(const QString& text) {
    // The pattern fixes the exact digit layout, so fromString below only has to reject impossible
    // values such as day 30 of month 02 or hour 25.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return {};
    return QDateTime::fromString(text, QLatin1String(kStampFormat));
}

bool parseNumber(const QString& text, int* value) {
    if (text.isEmpty() || text.size() > 2)
        return false;
    for (QChar c : text) {
        // QChar::isDigit also accepts non-ASCII digits; the code-point limit keeps only ASCII 0 to
        // 9.
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    }
    *value = text.toInt();
    return true;
}
} // namespace

bool JobSchedule::fail(const QString& text) {
    m_error = text;
    return false;
}

bool JobSchedule::checkRuleField(const QString& field, int low, int high) {
    if (field == QLatin1String("*"))
        return true;
    if (field.isEmpty())
        return false;
    const QStringList items = field.split(QLatin1Char(','));
    for (const QString& item : items) {
        const QStringList ends = item.split(QLatin1Char('-'));
        if (ends.size() > 2)
            return false;
        int a = 0;
        int b = 0;
        if (!parseNumber(ends.first(), &a) || a < low || a > high)
            return false;
        if (ends.size() == 2 && (!parseNumber(ends.last(), &b) || b < a || b > high))
            return false;
    }
    return true;
}

bool JobSchedule::parse(const QString& term, const QString& rule, const QString& end) {
    m_error.clear();
    m_oneOff = rule == QLatin1String("0");
    m_rule = rule;
    m_count = 0;
    m_end = QDateTime();

    QString startText = term;
    // Only a one-off start may carry a trailing blank, and only one blank is removed; a second one
    // makes the shape test fail.
    if (m_oneOff && startText.endsWith(QLatin1Char(' ')))
        startText.chop(1);
    m_start = parseStamp(startText);
    if (!m_start.isValid())
        return fail(QStringLiteral("Fehler: Der Startzeitpunkt \"%1\" ist ungültig.").arg(term));

    if (m_oneOff) {
        if (end != QLatin1String("0"))
            return fail(QStringLiteral("Fehler: Ein einmaliger Auftrag darf kein Serienende haben."));
        return true;
    }

    const QStringList fields = rule.split(QLatin1Char(' '));
    // The ranges per field are: minute 0-59, hour 0-23, day 1-31, month 1-12, weekday 0-6.
    static const int kLow[5] = {0, 0, 1, 1, 0};
    static const int kHigh[5] = {59, 23, 31, 12, 6};
    bool ok = fields.size() == 5;
    for (int i = 0; ok && i < 5; ++i)
        ok = checkRuleField(fields[i], kLow[i], kHigh[i]);
    if (!ok)
        return fail(QStringLiteral("Fehler: Die Wiederholungsregel \"%1\" ist ungültig.").arg(rule));

    static const QRegularExpression countShape(QStringLiteral("^\\d{1,3}$"));
    // One to three digits count as a number of sendings, so an end of "0" on a recurring job stops
    // here with the minimum error instead of being read as a time.
    if (countShape.match(end).hasMatch()) {
        m_count = end.toInt();
        if (m_count < 1)
            return fail(QStringLiteral("Fehler: Die Anzahl der Sendungen muss mindestens 1 sein."));
        return true;
    }
    m_end = parseStamp(end);
    if (!m_end.isValid())
        return fail(QStringLiteral("Fehler: Das Serienende \"%1\" ist ungültig.").arg(end));
    // An end equal to the start is allowed.
    if (m_end < m_start)
        return fail(QStringLiteral("Fehler: Das Serienende liegt vor dem Start."));
    return true;
}

QString JobSchedule::endText() const {
    if (m_oneOff)
        return QStringLiteral("einmalig");
    if (m_count > 0)
        return QStringLiteral("nach %1 Sendungen").arg(m_count);
    return QStringLiteral("am %1").arg(m_end.toString(QLatin1String(kStampFormat)));
}
