// The scheduling dialog's recurrence rule: the job built from any choices and typed values, and
// the start preset the server's job list hands over.
#include "FuzzSupport.h"

#include "schedule/CronRuleBuilder.h"
#include "schedule/ScheduleDialogRules.h"

#include <QRegularExpression>

namespace {

// Mostly values the boxes offer, sometimes whatever was typed.
QString choose(fuzz::Input& in, const QStringList& items) {
    // Any pick at or past the list size reads typed text instead, so free input is mixed in with
    // the offered values.
    const int pick = in.number(0, int(items.size()));
    return pick < items.size() ? items.at(pick) : in.text();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace R = ScheduleDialogRules;
    fuzz::Input in(data, size);
    ScheduleChoices c;
    // Start dates range from 800 days before to 4000 days after the base date, so past dates and
    // dates far ahead both occur.
    c.startDate = QDate(2024, 1, 1).addDays(in.number(-800, 4000));
    c.hourText = choose(in, R::hourItems());
    c.minuteText = choose(in, R::minuteItems());
    c.repetition = in.flag();
    c.pattern = ScheduleChoices::Pattern(in.number(0, 5));
    for (bool& day : c.weekdays)
        day = in.flag();
    c.monthDayText = choose(in, R::monthDayItems());
    c.monthOccurrenceText = choose(in, R::occurrenceItems());
    c.monthWeekdayName = choose(in, R::weekdayItems());
    c.yearDayText = choose(in, R::dayItems(31));
    c.yearMonthName = choose(in, R::monthItems());
    c.yearOccurrenceText = choose(in, R::occurrenceItems());
    c.yearWeekdayName = choose(in, R::weekdayItems());
    c.yearWeekdayMonthName = choose(in, R::monthItems());
    c.endAfterCount = in.flag();
    c.countText = in.text();
    // The end date uses its own base and the same spread, so it can fall before or after the
    // start. The hour comes from 0 to 23.
    c.endDateTime = QDateTime(QDate(2024, 6, 1).addDays(in.number(-800, 4000)), QTime(in.number(0, 23), 0));
    // The remaining bytes serve as the text typed into the single boxes below, and as the message
    // when a check fails.
    const QString typed = QString::fromUtf8(in.rest());

    const CronRuleBuilder::BuildResult r = CronRuleBuilder::build(c);
    // The builder either keeps the dialog open or yields a job, never both and never neither.
    // Keeping it open must always explain why.
    FUZZ_CHECK(r.keepOpen != r.job.has_value(), typed);
    if (r.keepOpen)
        FUZZ_CHECK(!r.notices.isEmpty(), typed);
    if (r.job) {
        const QString start = CronRuleBuilder::formatDateTime(r.start);
        if (!c.repetition) {
            // A one-off job stores the start with a trailing space, a cron text of "0" and an end
            // of "0".
            FUZZ_CHECK(r.job->StartTime() == start + QLatin1Char(' ') &&
                           r.job->CronString() == QLatin1String("0") &&
                           r.job->EndTime() == QLatin1String("0"),
                       r.job->CronString());
        } else {
            FUZZ_CHECK(r.job->StartTime() == start, r.job->StartTime());
            // A repeating job's cron text opens with the chosen minute text, then the hour text,
            // each followed by a space, exactly as entered.
            FUZZ_CHECK(r.job->CronString().startsWith(c.minuteText + QLatin1Char(' ') + c.hourText +
                                                      QLatin1Char(' ')),
                       r.job->CronString());
            // The end is the count text as typed when ending after a count, otherwise the
            // formatted end date and time.
            FUZZ_CHECK(r.job->EndTime() ==
                           (c.endAfterCount ? c.countText : CronRuleBuilder::formatDateTime(c.endDateTime)),
                       r.job->EndTime());
        }
    }

    // What the user types into the boxes, and the server's start text.
    if (const auto preset = R::presetStart(typed)) {
        // A preset start must be valid with zero seconds, and formatting it and parsing again must
        // give the same value.
        FUZZ_CHECK(preset->isValid() && preset->time().second() == 0, typed);
        FUZZ_CHECK(R::presetStart(CronRuleBuilder::formatDateTime(*preset)) == preset, typed);
    }
    const QString count = R::countWhileTyping(typed);
    bool numeric = false;
    // While typing, the count becomes empty, a whole number of at least 1, or the input unchanged.
    FUZZ_CHECK(count.isEmpty() || (count.toLongLong(&numeric) >= 1 && numeric) || count == typed, count);
    FUZZ_CHECK(!R::countOnLeave(typed).isEmpty(), typed);
    // An accepted occurrence text must either name a week-of-month range, trimmed or as typed, or
    // read as an integer of at least 1.
    if (R::occurrenceAccepted(typed))
        FUZZ_CHECK(!CronRuleBuilder::weekOfMonthRange(typed.trimmed()).isEmpty() ||
                       !CronRuleBuilder::weekOfMonthRange(typed).isEmpty() || typed.toInt() >= 1,
                   typed);
    const int weekday = CronRuleBuilder::weekdayNumber(typed);
    FUZZ_CHECK(weekday >= -1 && weekday <= 6, typed);
    const int month = CronRuleBuilder::monthNumber(typed);
    FUZZ_CHECK(month >= 0 && month <= 12, typed);
    // These two results are not checked; the calls must only run to an end on any text.
    CronRuleBuilder::monthDayWarning(typed);
    R::yearlyDayOnLeave(typed, 17);
    return 0;
}
