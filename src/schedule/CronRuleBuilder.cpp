/*
 * Turns the scheduling dialog's choices into a CCronjob made of a start text, a five-field cron
 * rule and an end. build() is the entry point. It uses the lookup helpers to translate German
 * weekday and month names and occurrence numbers into cron fields. It also collects notices for
 * the caller to show. An error sets keepOpen and returns without a job, while an information
 * notice is added and the job is still built.
 */
#include "schedule/CronRuleBuilder.h"

namespace {

// The index is the cron weekday number (0 = Sonntag). This matches the indexing of
// ScheduleChoices::weekdays.
const char* const kWeekdays[] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                 "Donnerstag", "Freitag", "Samstag"};
// Index + 1 is the month number.
const char* const kMonths[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                               "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
// Day ranges for the 1st to 5th occurrence of a weekday in a month; the index is the occurrence
// minus 1.
const char* const kRanges[] = {"1-7", "8-14", "15-21", "22-28", "29-31"};

// Information notices carry the warning title; errors carry the dialog title.
ScheduleNotice information(const QString& text) {
    return {ScheduleNotice::Icon::Information, CronRuleBuilder::kWarningTitle, text};
}

ScheduleNotice error(const QString& text) {
    return {ScheduleNotice::Icon::Critical, CronRuleBuilder::kDialogTitle, text};
}

// Trims before parsing. The value is written even when parsing fails, and empty or non-numeric
// text returns false.
bool wholeNumber(const QString& text, int* value) {
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

// Fields in cron order: minute, hour, day of month, month, weekday. For example,
// rule("30","08","*","*","1,3") gives "30 08 * * 1,3".
QString rule(const QString& mm, const QString& hh, const QString& day, const QString& month,
             const QString& weekday) {
    return QStringList{mm, hh, day, month, weekday}.join(QLatin1Char(' '));
}

} // namespace

namespace CronRuleBuilder {

QString formatDateTime(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

int weekdayNumber(const QString& name) {
    for (int i = 0; i < 7; ++i) {
        // The match is exact and case-sensitive.
        if (name == QString::fromUtf8(kWeekdays[i]))
            return i;
    }
    return -1;
}

int monthNumber(const QString& name) {
    for (int i = 0; i < 12; ++i) {
        if (name == QString::fromUtf8(kMonths[i]))
            return i + 1;
    }
    return 0;
}

QString weekOfMonthRange(const QString& occurrence) {
    for (int i = 0; i < 5; ++i) {
        // Only the exact texts "1" to "5" match, so "01" or " 1" gives an empty string.
        if (occurrence == QString::number(i + 1))
            return QString::fromLatin1(kRanges[i]);
    }
    return QString();
}

// For example, Montag and Mittwoch ticked ({F,T,F,T,F,F,F}) gives "1,3".
QString weekdayList(const std::array<bool, 7>& checked) {
    QStringList days;
    for (int i = 0; i < 7; ++i) {
        if (checked[i])
            days << QString::number(i);
    }
    return days.join(QLatin1Char(','));
}

std::optional<ScheduleNotice> monthDayWarning(const QString& dayText) {
    int day = 0;
    // Non-numeric text gets no warning here; build() reports it as an error instead.
    if (!wholeNumber(dayText, &day))
        return std::nullopt;
    // For example, "30" gives the notice with "mind. 30 Tagen". The text is inserted as typed, not
    // as the parsed number.
    if (day == 29 || day == 30)
        return information(QStringLiteral("Die SMS wird nur in Monaten mit mind. ") + dayText +
                           QStringLiteral(" Tagen versendet"));
    if (day == 31)
        return information(QStringLiteral("Die SMS wird nur in Monaten mit ") + dayText +
                           QStringLiteral(" Tagen versendet"));
    return std::nullopt;
}

BuildResult build(const ScheduleChoices& c) {
    using P = ScheduleChoices::Pattern;
    BuildResult r;
    // Hour and minute are parsed without checks; a non-number becomes 0.
    r.start = QDateTime(c.startDate, QTime(c.hourText.toInt(), c.minuteText.toInt(), 0));

    CCronjob job;
    // A one-off send: the start text gets a trailing space, and the cron and end fields are both
    // "0".
    if (!c.repetition) {
        job.setStartTime(formatDateTime(r.start) + QLatin1Char(' '));
        job.setCronString(QStringLiteral("0"));
        job.setEndTime(QStringLiteral("0"));
        r.job = job;
        return r;
    }

    const QString& mm = c.minuteText;
    const QString& hh = c.hourText;
    const QString any = QStringLiteral("*");
    QString cron;
    switch (c.pattern) {
    case P::EveryDay:
        cron = rule(mm, hh, any, any, any);
        break;
    case P::Weekdays: {
        const QString list = weekdayList(c.weekdays);
        // No weekday ticked: an error, the dialog stays open and no job is made.
        if (list.isEmpty()) {
            r.keepOpen = true;
            r.notices << error(kNoWeekday);
            return r;
        }
        cron = rule(mm, hh, any, any, list);
        break;
    }
    case P::MonthDay: {
        int day = 0;
        // A day that is not a number cannot be checked against the month lengths.
        if (!wholeNumber(c.monthDayText, &day)) {
            r.keepOpen = true;
            r.notices << error(kMonthDayNotNumber);
            return r;
        }
        if (const auto warning = monthDayWarning(c.monthDayText))
            r.notices << *warning;
        // The day field uses the box's text, not the parsed number.
        cron = rule(mm, hh, c.monthDayText, any, any);
        break;
    }
    case P::MonthWeekday:
        // For example, the 2nd Dienstag gives "mm hh 8-14 * 2".
        cron = rule(mm, hh, weekOfMonthRange(c.monthOccurrenceText), any,
                    QString::number(weekdayNumber(c.monthWeekdayName)));
        break;
    case P::YearDay:
        cron = rule(mm, hh, c.yearDayText, QString::number(monthNumber(c.yearMonthName)), any);
        break;
    case P::YearWeekday: {
        int occurrence = 0;
        // Only the 5th occurrence warns, and the job is still built.
        if (wholeNumber(c.yearOccurrenceText, &occurrence) && occurrence == 5)
            r.notices << information(kFifthWeekday);
        // For example, the 5th Freitag in März gives day "29-31", month "3" and weekday "5".
        cron = rule(mm, hh, weekOfMonthRange(c.yearOccurrenceText),
                    QString::number(monthNumber(c.yearWeekdayMonthName)),
                    QString::number(weekdayNumber(c.yearWeekdayName)));
        break;
    }
    }

    job.setCronString(cron);
    // Unlike the one-off start, this has no trailing space.
    job.setStartTime(formatDateTime(r.start));
    // In count mode the end field holds the typed count; otherwise it holds the formatted end
    // date.
    job.setEndTime(c.endAfterCount ? c.countText : formatDateTime(c.endDateTime));
    r.job = job;
    return r;
}

} // namespace CronRuleBuilder
