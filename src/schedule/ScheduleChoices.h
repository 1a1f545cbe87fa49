#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>

// What the scheduling dialog shows when "Senden" is pressed; control names in the comments.
struct ScheduleChoices {
    enum class Pattern {
        EveryDay,     // obDaly + obSeriesDayly
        Weekdays,     // obDaly + obSeriesWorkDay
        MonthDay,     // obMonthly + obSeriesMonthly
        MonthWeekday, // obMonthly + obSeriesWMonth
        YearDay,      // obYearly + obSeriesYear
        YearWeekday,  // obYearly + obSeriesYearWMonth
    };

    QDate startDate;         // DTPickerStart
    QString hourText;        // cmbTimeHour, "00" to "23"
    QString minuteText;      // cmbTimeMinutes, "00" to "55"
    bool repetition = false; // cbRepetition

    Pattern pattern = Pattern::EveryDay;
    // Weekday boxes by day-of-week number: 0 = Sonntag (chSon) ... 6 = Samstag (chSam).
    std::array<bool, 7> weekdays{};
    QString monthDayText;         // cmbMonthDayDate
    QString monthOccurrenceText;  // cmbMonthWDayMulti
    QString monthWeekdayName;     // cmbMonthWDAy
    QString yearDayText;          // cmbYearlyDayDate
    QString yearMonthName;        // cmbYearlyMonthDate
    QString yearOccurrenceText;   // cmbYearlyWDayMulti
    QString yearWeekdayName;      // cmbYearlyWDay
    QString yearWeekdayMonthName; // cmbYearlyWDayMonth

    bool endAfterCount = true; // obEndingTime, else obEndingDate
    QString countText;         // tbSendTimes
    QDateTime endDateTime;     // DTPickerStop
};
