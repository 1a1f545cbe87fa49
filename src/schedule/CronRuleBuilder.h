#pragma once

#include "schedule/CCronjob.h"
#include "schedule/ScheduleChoices.h"
#include "schedule/ScheduleNotice.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Builds the scheduled job from the dialog's choices: start, recurrence rule, end.
namespace CronRuleBuilder {

inline const QString kDialogTitle = QStringLiteral("Terminversand");
inline const QString kWarningTitle = QStringLiteral("Vorsicht");
inline const QString kNoWeekday = QStringLiteral("Sie müssen mind. einen Wochentag auswählen");
inline const QString kFifthWeekday =
    QStringLiteral("Die SMS wird nur in Monaten versendet, in denen der Wochentag fünf Mal vorkommt");
inline const QString kMonthDayNotNumber = QStringLiteral("Bitte geben Sie den Tag des Monats als Zahl ein.");

struct BuildResult {
    bool keepOpen = false;         // the dialog stays open (no job)
    std::optional<CCronjob> job;   // handed to the caller when the dialog closes
    QList<ScheduleNotice> notices; // to show, in order, before closing
    QDateTime start;               // the start picker after its time of day was set
};

BuildResult build(const ScheduleChoices& choices);

// "yyyy-MM-dd hh:mm:ss", hours 00-23.
QString formatDateTime(const QDateTime& when);

// "Sonntag" -> 0 ... "Samstag" -> 6; -1 for any other text.
int weekdayNumber(const QString& name);
// "Januar" -> 1 ... "Dezember" -> 12; 0 for any other text.
int monthNumber(const QString& name);
// "1" -> "1-7" ... "5" -> "29-31"; empty for any other text.
QString weekOfMonthRange(const QString& occurrence);
// Comma list of the checked days in ascending order ("1,2,3,4,5"); empty when none.
QString weekdayList(const std::array<bool, 7>& checked);

// The month-length warning for the monthly day box (also shown when the box loses the focus).
std::optional<ScheduleNotice> monthDayWarning(const QString& dayText);

} // namespace CronRuleBuilder
