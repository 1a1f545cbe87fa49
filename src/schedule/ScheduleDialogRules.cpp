/*
 * Widget-free helpers behind the scheduling dialog: combo box item lists, a start-time preset,
 * reading a start text, the yearly day-list computation and corrections of typed values. None of
 * them keeps state. The current time is passed in as a parameter, so each can be called with fixed
 * values.
 */
#include "schedule/ScheduleDialogRules.h"

namespace {

// Pads to two digits: 5 gives "05", and 12 stays "12".
QString twoDigits(int n) {
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

bool wholeNumber(const QString& text, int* value) {
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

namespace ScheduleDialogRules {

QStringList hourItems() {
    QStringList items;
    for (int h = 0; h < 24; ++h)
        items << twoDigits(h);
    return items;
}

QStringList minuteItems() {
    QStringList items;
    // Produces 12 items, from 0 to 55 in steps of 5.
    for (int m = 0; m < 60; m += 5)
        items << twoDigits(m);
    return items;
}

QStringList monthDayItems() {
    // Always 31 days, whatever the month.
    return dayItems(31);
}

QStringList occurrenceItems() {
    return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
            QStringLiteral("5")};
}

QStringList weekdayItems() {
    // Monday first, unlike CronRuleBuilder's Sunday = 0 table; the spellings match its lookup.
    return {QStringLiteral("Montag"),     QStringLiteral("Dienstag"), QStringLiteral("Mittwoch"),
            QStringLiteral("Donnerstag"), QStringLiteral("Freitag"),  QStringLiteral("Samstag"),
            QStringLiteral("Sonntag")};
}

QStringList monthItems() {
    return {QStringLiteral("Januar"),  QStringLiteral("Februar"),  QStringLiteral("März"),
            QStringLiteral("April"),   QStringLiteral("Mai"),      QStringLiteral("Juni"),
            QStringLiteral("Juli"),    QStringLiteral("August"),   QStringLiteral("September"),
            QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
}

QStringList dayItems(int count) {
    QStringList items;
    for (int d = 1; d <= count; ++d)
        items << twoDigits(d);
    return items;
}

int DayOfMonthCount(int month, int year) {
    const QDate first(year, month, 1);
    // QDate is invalid for a month outside 1 to 12, which gives 0. For example, (2, 2024) gives
    // 29.
    return first.isValid() ? first.daysInMonth() : 0;
}

TimePreset nextFiveMinuteMark(const QTime& now) {
    TimePreset p;
    // Rounds the minute down to a mark and adds 5. 14:37 gives 840 + 35 + 5 = 880, which is 14:40.
    // 23:57 gives 1380 + 55 + 5 = 1440, which wraps to 00:00 of the next day.
    int minutes = now.hour() * 60 + (now.minute() / 5) * 5 + 5;
    if (minutes >= 24 * 60) {
        minutes -= 24 * 60;
        p.nextDay = true;
    }
    p.hour = minutes / 60;
    p.minute = minutes % 60;
    return p;
}

int occurrenceOfDay(int day) {
    // For example, 7 gives 1, 8 gives 2 and 29 gives 5.
    return (day + 6) / 7;
}

std::optional<QDateTime> presetStart(const QString& startText) {
    // Digits where the server writes them: a sign or blank would read as a year before our era.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15})
        if (i >= startText.size() || startText.at(i) < u'0' || startText.at(i) > u'9')
            return std::nullopt;
    // Positions 4, 7, 10 and 13 are not checked, and the seconds are not read. For example,
    // "2024-03-05 14:30:00" gives 5 March 2024, 14:30.
    const QDate date(startText.mid(0, 4).toInt(), startText.mid(5, 2).toInt(), startText.mid(8, 2).toInt());
    const QTime time(startText.mid(11, 2).toInt(), startText.mid(14, 2).toInt(), 0);
    // An impossible date such as 2025-02-30 gives nullopt.
    if (!date.isValid() || !time.isValid() || startText.size() < 16)
        return std::nullopt;
    return QDateTime(date, time);
}

YearlyDays yearlyDays(const QString& dayText, int month, const QDateTime& now, const QTime& sendTime) {
    YearlyDays r;
    int day = 0;
    const bool numeric = wholeNumber(dayText, &day);
    const int thisYear = now.date().year();
    const int lengthNow = DayOfMonthCount(month, thisYear);
    r.year = thisYear;
    // A month outside 1 to 12 (length 0) keeps this year.
    if (lengthNow > 0) {
        // This year's day at the send time has passed: the next one is next year's. (Date and
        // time compared together; a day long past is passed whatever the time of day.)
        const QDate candidate(thisYear, month, qBound(1, day, lengthNow));
        if (QDateTime(candidate, QTime(sendTime.hour(), sendTime.minute(), 0)) < now)
            r.year = thisYear + 1;
    }
    r.length = DayOfMonthCount(month, r.year);
    // For example, "30" for February 2025 gives length 28 and text "28". Non-numeric text is kept
    // as it is.
    r.dayText = numeric && day > r.length ? QString::number(r.length) : dayText;
    return r;
}

bool occurrenceAccepted(const QString& text) {
    int n = 0;
    // Accepts 1 to 5 after trimming.
    return wholeNumber(text, &n) && n > 0 && n < 6;
}

bool yearlyDayAccepted(const QString& text, int listCount) {
    int n = 0;
    return wholeNumber(text, &n) && n > 0 && n <= listCount;
}

QString countWhileTyping(const QString& text) {
    int n = 0;
    if (!wholeNumber(text, &n))
        return QString();
    // "0" or "-3" gives "1". A valid count is returned as typed, including any surrounding spaces.
    return n < 1 ? QStringLiteral("1") : text;
}

QString countOnLeave(const QString& text) {
    // Any non-empty text is kept unchanged.
    return text.isEmpty() ? QStringLiteral("1") : text;
}

QString yearlyDayOnLeave(const QString& text, int today) {
    if (text.isEmpty())
        return QString::number(today);
    // "7" gives "07" and "15" stays. The fallback `today` is not padded, so 5 gives "5".
    return text.size() == 1 ? QStringLiteral("0") + text : text;
}

QDateTime correctedStart(const QDateTime& picked, const QDateTime& now) {
    // Compares dates only, so an earlier time today is kept.
    return picked.date() < now.date() ? now : picked;
}

QDateTime correctedEnd(const QDateTime& picked, const QDateTime& start) {
    // Compares dates only, so an end earlier on the start's day is kept.
    return picked.date() < start.date() ? start : picked;
}

} // namespace ScheduleDialogRules
