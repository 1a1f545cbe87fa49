#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The scheduling dialog's own rules that need no widget: list contents, presets and the
// corrections of typed values.
namespace ScheduleDialogRules {

QStringList hourItems();         // "00" ... "23"
QStringList minuteItems();       // "00", "05", ... "55"
QStringList monthDayItems();     // "01" ... "31"
QStringList occurrenceItems();   // "1" ... "5"
QStringList weekdayItems();      // "Montag" ... "Sonntag"
QStringList monthItems();        // "Januar" ... "Dezember"
QStringList dayItems(int count); // "01" ... count with a leading zero below 10

// Days of the month in that year; 0 when no such date exists.
int DayOfMonthCount(int month, int year);

// The next five-minute mark strictly after the current minute (14:37 -> 14:40,
// 14:40 -> 14:45, 14:57 -> 15:00). At 23:55 or later it is 00:00 of the next day.
struct TimePreset {
    int hour = 0;
    int minute = 0;
    bool nextDay = false;
};
TimePreset nextFiveMinuteMark(const QTime& now);

// The occurrence of a day's weekday in its month: day / 7 rounded up.
int occurrenceOfDay(int day);

// The start of a preset text "yyyy-MM-dd hh:mm:ss" (seconds set to 0); empty when it
// cannot be read.
std::optional<QDateTime> presetStart(const QString& startText);

// The yearly day list for a month: the year of the next occurrence of that day at the send
// time, that month's length in it, and the day box's text clamped to it.
struct YearlyDays {
    int year = 0;
    int length = 0;
    QString dayText;
};
YearlyDays yearlyDays(const QString& dayText, int month, const QDateTime& now, const QTime& sendTime);

// Typing checks: false empties the box.
bool occurrenceAccepted(const QString& text);               // 1 to 5
bool yearlyDayAccepted(const QString& text, int listCount); // 1 to the list's length
// Count box while typing: not a number -> "", below 1 -> "1".
QString countWhileTyping(const QString& text);
// Count box left: empty -> "1".
QString countOnLeave(const QString& text);
// Yearly day box left: empty -> today's day, one digit -> leading "0".
QString yearlyDayOnLeave(const QString& text, int today);

// Date pickers: a start before today becomes now; an end before the start becomes the start.
QDateTime correctedStart(const QDateTime& picked, const QDateTime& now);
QDateTime correctedEnd(const QDateTime& picked, const QDateTime& start);

} // namespace ScheduleDialogRules
