/*
 * Checks that CronRuleBuilder::build turns the schedule dialog's choices into a job's start time,
 * cron rule and end, or into a critical notice with no job, and that the ScheduleDialogRules
 * helpers work out month lengths, five-minute marks, occurrences, preset starts and yearly days.
 * Each build row starts from series(), a repeating choice at 14:30 on 2024-03-05 that ends after
 * ten sends, and changes only the fields its pattern reads. build() joins each notice into a
 * "title|text" string, so one comparison covers order, title and text.
 */
#include "schedule/CronRuleBuilder.h"
#include "schedule/ScheduleDialogRules.h"

#include <QtTest>

// Registers ScheduleChoices with Qt's meta-type system so addColumn and QFETCH can carry it
// through a data row.
Q_DECLARE_METATYPE(ScheduleChoices)

namespace {

using P = ScheduleChoices::Pattern;

// Hour and minute stay text, as the dialog's fields hold them, so rows can check that leading
// zeros reach the rule unchanged.
ScheduleChoices series(P pattern, const char* hh = "14", const char* mm = "30") {
    ScheduleChoices c;
    c.startDate = QDate(2024, 3, 5);
    c.hourText = QString::fromLatin1(hh);
    c.minuteText = QString::fromLatin1(mm);
    c.repetition = true;
    c.pattern = pattern;
    c.endAfterCount = true;
    c.countText = QStringLiteral("10");
    return c;
}

// Takes the choices by value so it can wrap a series() call inline; index 0 is Sunday, as the
// "Sunday only" row shows in the rule.
ScheduleChoices withDays(ScheduleChoices c, std::initializer_list<int> days) {
    for (int d : days)
        c.weekdays[d] = true;
    return c;
}

} // namespace

class TestScheduleRules : public QObject {
    Q_OBJECT
private slots:
    void build_data();
    void build();
    void dialogRules();
};

void TestScheduleRules::build_data() {
    QTest::addColumn<ScheduleChoices>("choices");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("notices"); // "title|text"; a job-less row keeps the dialog open

    // arg() fills in the chosen day, so rows 29 and 30 share one expected text while 31 has its
    // own wording.
    const QString mind = QStringLiteral("Vorsicht|Die SMS wird nur in Monaten mit mind. %1 Tagen versendet");
    const QString start = QStringLiteral("2024-03-05 14:30:00");

    ScheduleChoices once = series(P::Weekdays); // pattern ignored without the series box
    once.repetition = false;
    // Without repetition the start carries a trailing space and both rule and end are "0";
    // presetStart in dialogRules reads this same form back.
    QTest::newRow("one-off") << once << "2024-03-05 14:30:00 "
                             << "0"
                             << "0" << QStringList();

    QTest::newRow("daily") << series(P::EveryDay) << start << "30 14 * * *"
                           << "10" << QStringList();
    QTest::newRow("midnight") << series(P::EveryDay, "00", "00") << "2024-03-05 00:00:00"
                              << "00 00 * * *"
                              << "10" << QStringList();
    // Minute comes before hour in the rule, each as typed: 09:05 gives "05 09".
    QTest::newRow("Mon-Fri 09:05") << withDays(series(P::Weekdays, "09", "05"), {1, 2, 3, 4, 5})
                                   << "2024-03-05 09:05:00"
                                   << "05 09 * * 1,2,3,4,5"
                                   << "10" << QStringList();
    // Days set in the order 6, 0, 1, … still come out ascending, so the rule's order does not
    // follow the order they were ticked in.
    QTest::newRow("all seven") << withDays(series(P::Weekdays), {6, 0, 1, 2, 3, 4, 5}) << start
                               << "30 14 * * 0,1,2,3,4,5,6"
                               << "10" << QStringList();
    QTest::newRow("Sunday only") << withDays(series(P::Weekdays), {0}) << start << "30 14 * * 0"
                                 << "10" << QStringList();
    // The weekday pattern with nothing ticked gives no job, so start is empty and build() expects
    // keepOpen and a critical notice.
    QTest::newRow("no weekday") << series(P::Weekdays) << ""
                                << ""
                                << ""
                                << QStringList{"Terminversand|Sie müssen mind. einen Wochentag auswählen"};

    auto monthDay = [&](const char* day) {
        ScheduleChoices c = series(P::MonthDay);
        c.monthDayText = QString::fromLatin1(day);
        return c;
    };
    QTest::newRow("monthly 15") << monthDay("15") << start << "30 14 15 * *"
                                << "10" << QStringList();
    QTest::newRow("monthly 05 as typed") << monthDay("05") << start << "30 14 05 * *"
                                         << "10" << QStringList();
    QTest::newRow("monthly 28") << monthDay("28") << start << "30 14 28 * *"
                                << "10" << QStringList();
    QTest::newRow("monthly 29") << monthDay("29") << start << "30 14 29 * *"
                                << "10" << QStringList{mind.arg(29)};
    QTest::newRow("monthly 30") << monthDay("30") << start << "30 14 30 * *"
                                << "10" << QStringList{mind.arg(30)};
    QTest::newRow("monthly 31") << monthDay("31") << start << "30 14 31 * *"
                                << "10"
                                << QStringList{"Vorsicht|Die SMS wird nur in Monaten mit 31 Tagen versendet"};
    // A day above 31 goes into the rule as typed and draws no notice, unlike 29 to 31.
    QTest::newRow("monthly 40, no warning") << monthDay("40") << start << "30 14 40 * *"
                                            << "10" << QStringList();
    // A day that is not a number stops the build, just as a missing weekday does.
    QTest::newRow("monthly not a number")
        << monthDay("x") << ""
        << ""
        << "" << QStringList{"Terminversand|Bitte geben Sie den Tag des Monats als Zahl ein."};

    auto monthWeekday = [&](const char* n, const char* day) {
        ScheduleChoices c = series(P::MonthWeekday);
        c.monthOccurrenceText = QString::fromLatin1(n);
        c.monthWeekdayName = QString::fromUtf8(day);
        return c;
    };
    // Occurrence n gives the day range (n-1)*7+1 to n*7: the second gives 8-14, and Dienstag
    // becomes weekday 2.
    QTest::newRow("second Tuesday") << monthWeekday("2", "Dienstag") << start << "30 14 8-14 * 2"
                                    << "10" << QStringList();
    // The fifth occurrence gives 29-31; in the monthly pattern it draws no warning, though the
    // yearly row below does.
    QTest::newRow("monthly fifth, no warning") << monthWeekday("5", "Samstag") << start << "30 14 29-31 * 6"
                                               << "10" << QStringList();
    // Occurrence 6 is outside 1 to 5, so the expected rule has an empty day field between two
    // spaces and no notice.
    QTest::newRow("occurrence not 1-5") << monthWeekday("6", "Montag") << start << "30 14  * 1"
                                        << "10" << QStringList();

    ScheduleChoices xmas = series(P::YearDay);
    xmas.yearDayText = QStringLiteral("24");
    xmas.yearMonthName = QStringLiteral("Dezember");
    // The month name becomes its number, so Dezember gives 12 in the month field.
    QTest::newRow("24 December") << xmas << start << "30 14 24 12 *"
                                 << "10" << QStringList();

    auto yearWeekday = [&](const char* n, const char* day, const char* month) {
        ScheduleChoices c = series(P::YearWeekday);
        c.yearOccurrenceText = QString::fromLatin1(n);
        c.yearWeekdayName = QString::fromUtf8(day);
        c.yearWeekdayMonthName = QString::fromUtf8(month);
        return c;
    };
    // The yearly weekday rule joins the day range, the month's number and the weekday: first
    // Sunday in May gives 1-7, 5 and 0.
    QTest::newRow("first Sunday in May") << yearWeekday("1", "Sonntag", "Mai") << start << "30 14 1-7 5 0"
                                         << "10" << QStringList();
    QTest::newRow("fifth Friday in March")
        << yearWeekday("5", "Freitag", "März") << start << "30 14 29-31 3 5"
        << "10"
        << QStringList{
               "Vorsicht|Die SMS wird nur in Monaten versendet, in denen der Wochentag fünf Mal vorkommt"};

    // With endAfterCount off, the end is this date and time to the second instead of a count.
    ScheduleChoices untilDate = series(P::EveryDay);
    untilDate.endAfterCount = false;
    untilDate.endDateTime = QDateTime(QDate(2024, 12, 31), QTime(9, 7, 3));
    QTest::newRow("ends on a date") << untilDate << start << "30 14 * * *"
                                    << "2024-12-31 09:07:03" << QStringList();
    ScheduleChoices once1 = series(P::EveryDay);
    once1.countText = QStringLiteral("1");
    QTest::newRow("ends after 1") << once1 << start << "30 14 * * *"
                                  << "1" << QStringList();
}

void TestScheduleRules::build() {
    QFETCH(ScheduleChoices, choices);
    QFETCH(QString, start);
    QFETCH(QString, rule);
    QFETCH(QString, end);
    QFETCH(QStringList, notices);
    const auto r = CronRuleBuilder::build(choices);
    QStringList shown;
    // Joining title and text makes the notice list comparable to the expected strings in one step.
    for (const auto& n : r.notices)
        shown << n.title + '|' + n.text;
    QCOMPARE(shown, notices);
    // keepOpen must be true exactly when the row expects no job, written as an empty start.
    QCOMPARE(r.keepOpen, start.isEmpty());
    QCOMPARE(r.job.has_value(), !start.isEmpty());
    if (r.job) {
        QCOMPARE(r.job->StartTime(), start);
        QCOMPARE(r.job->CronString(), rule);
        QCOMPARE(r.job->EndTime(), end);
        // With a job every notice is a warning shown with the Information icon; without one the
        // first notice must be Critical.
        for (const auto& n : r.notices)
            QCOMPARE(n.icon, ScheduleNotice::Icon::Information);
    } else {
        QCOMPARE(r.notices.first().icon, ScheduleNotice::Icon::Critical);
    }
}

void TestScheduleRules::dialogRules() {
    using namespace ScheduleDialogRules;
    // February's length follows the leap year, and month 13 yields 0 rather than a length.
    QCOMPARE(DayOfMonthCount(2, 2024), 29);
    QCOMPARE(DayOfMonthCount(2, 2023), 28);
    QCOMPARE(DayOfMonthCount(13, 2024), 0);
    // Prints hour and minute unpadded plus "+" when the mark falls on the next day, so 14:57 reads
    // "15:0".
    const auto at = [](int h, int m) {
        const auto p = nextFiveMinuteMark(QTime(h, m));
        return QStringLiteral("%1:%2%3").arg(p.hour).arg(p.minute).arg(p.nextDay ? "+" : "");
    };
    QCOMPARE(at(14, 37), QStringLiteral("14:40"));
    // A time already on a mark moves to the next one: 14:40 gives 14:45.
    QCOMPARE(at(14, 40), QStringLiteral("14:45"));
    QCOMPARE(at(14, 57), QStringLiteral("15:0"));
    QCOMPARE(at(23, 55), QStringLiteral("0:0+"));
    // Days 1 to 7 are the first occurrence, 8 starts the second, and 29 is the fifth.
    QCOMPARE(occurrenceOfDay(7), 1);
    QCOMPARE(occurrenceOfDay(8), 2);
    QCOMPARE(occurrenceOfDay(29), 5);
    // The one-off start with its trailing space parses back to the same date and time.
    QCOMPARE(presetStart(QStringLiteral("2024-03-05 14:30:00 ")),
             QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    QVERIFY(!presetStart(QStringLiteral("")).has_value());
    // A job list's damaged start (a negative year read back as another one) gives no preset.
    QVERIFY(!presetStart(QStringLiteral("-111-11-11 11:11:00")).has_value());
    // A leading space in place of the year's first digit also gives no preset.
    QVERIFY(!presetStart(QStringLiteral(" 024-03-05 14:30:00")).has_value());
    // February of the next occurrence: 2024 is a leap year, 2025 is not.
    const QDateTime now(QDate(2024, 3, 1), QTime(12, 0));
    // Day 31 in February is clamped to that month's length in the year of the next occurrence:
    // after 1 March 2024 that is 2025 with 28 days, so the day text becomes "28".
    const auto later = yearlyDays(QStringLiteral("31"), 2, now, QTime(11, 0));
    QCOMPARE(later.year, 2025);
    QCOMPARE(later.length, 28);
    QCOMPARE(later.dayText, QStringLiteral("28"));
    const auto leap =
        yearlyDays(QStringLiteral("31"), 2, QDateTime(QDate(2024, 1, 10), QTime(12, 0)), QTime(11, 0));
    QCOMPARE(leap.year, 2024);
    QCOMPARE(leap.length, 29);
    QCOMPARE(leap.dayText, QStringLiteral("29"));
    // The day passed weeks ago, though the time of day is before the send time: next year.
    const auto passedEarlierInTheDay =
        yearlyDays(QStringLiteral("31"), 2, QDateTime(QDate(2024, 3, 20), QTime(9, 0)), QTime(11, 0));
    QCOMPARE(passedEarlierInTheDay.year, 2025);
    QCOMPARE(passedEarlierInTheDay.length, 28);
    // On the day itself: before the send time this year, after it next year.
    const auto sameDayBefore =
        yearlyDays(QStringLiteral("29"), 2, QDateTime(QDate(2024, 2, 29), QTime(10, 59)), QTime(11, 0));
    QCOMPARE(sameDayBefore.year, 2024);
    const auto sameDayAfter =
        yearlyDays(QStringLiteral("29"), 2, QDateTime(QDate(2024, 2, 29), QTime(11, 1)), QTime(11, 0));
    QCOMPARE(sameDayAfter.year, 2025);
    // After the send time on 29 February the next occurrence is in 2025, which has no 29th, so the
    // day becomes 28.
    QCOMPARE(sameDayAfter.dayText, QStringLiteral("28"));
    // December's day gone at New Year's Eve: the year rolls over.
    const auto december =
        yearlyDays(QStringLiteral("24"), 12, QDateTime(QDate(2024, 12, 31), QTime(8, 0)), QTime(14, 30));
    QCOMPARE(december.year, 2025);
    QCOMPARE(december.length, 31);
    QCOMPARE(december.dayText, QStringLiteral("24"));
    // 0 and 6 are refused and 5 is accepted.
    QVERIFY(!occurrenceAccepted("6"));
    QVERIFY(!occurrenceAccepted("0"));
    QVERIFY(occurrenceAccepted("5"));
    // While typing, a count of 0 is raised to 1 and a non-number gives an empty text; leaving the
    // field empty sets 1.
    QCOMPARE(countWhileTyping("0"), QStringLiteral("1"));
    QCOMPARE(countWhileTyping("x"), QString());
    QCOMPARE(countOnLeave(""), QStringLiteral("1"));
    // Leaving the yearly day field pads a single digit to two places.
    QCOMPARE(yearlyDayOnLeave("5", 9), QStringLiteral("05"));
    // The minute list has twelve entries, and dayItems(29) ends at 29.
    QCOMPARE(minuteItems().size(), 12);
    QCOMPARE(dayItems(29).last(), QStringLiteral("29"));
}

QTEST_GUILESS_MAIN(TestScheduleRules)
#include "tst_schedule_rules.moc"
