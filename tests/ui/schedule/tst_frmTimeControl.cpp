/*
 * Drives the frmTimeControl scheduling dialog with simulated clicks and keystrokes. It checks the
 * layout, the default values, the start values derived from the current time, the cron rule and
 * the start and end texts of the job the dialog builds, and its input checks. Each test sets m_now
 * before opening, and init installs a clock through frmTimeControl::setClock that returns m_now,
 * so every derived value is fixed; cleanup removes that clock again. Messages and nested dialogs
 * go through a ScriptedPrompter made fresh for each test, and its records are compared afterwards.
 * The helpers in the anonymous namespace find controls by object name and act on them as a user
 * would.
 */
#include "common/ChildByName.h"
#include "common/ScriptedPrompter.h"
#include "ui/schedule/frmTimeControl.h"

#include "VelmoraResources.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

namespace {

// Fixed clock value used by most tests: Tuesday 5 March 2024 at 14:37:12. Rounded up to the next
// five-minute step it gives the 14:40 start that rules() expects, and its seconds reappear in the
// end date checked in startAndEndTexts.
const QDateTime kAt1437(QDate(2024, 3, 5), QTime(14, 37, 12));

// Clicks like a user, so the window's own reactions run.
void click(QWidget* dialog, const char* name) {
    // QVERIFY2 inside this helper records the failure and returns from click only, so the calling
    // test keeps running. A disabled or hidden button is reported by name instead of receiving a
    // click that would have no effect. The click point is x = min(8, width/2) and y = height/2: a
    // 200×20 button is hit at (8, 10), a 10 pixel wide one at (5, 10).
    QAbstractButton* b = child<QAbstractButton>(dialog, name);
    QVERIFY2(b->isEnabled() && b->isVisible(), name);
    // On the indicator: a wide button only reacts to clicks on its indicator and caption.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(qMin(8, b->width() / 2), b->height() / 2));
}

// Replaces the typed text of an editable box or a line edit by typing.
void typeInto(QWidget* dialog, const char* name, const QString& text) {
    // The control is used directly if it is a line edit, and through its line edit if it is a
    // combo box. A combo box that is not editable yields no line edit, so the check below fails
    // with the control's name.
    QWidget* w = dialog->findChild<QWidget*>(QString::fromLatin1(name));
    QLineEdit* edit = qobject_cast<QLineEdit*>(w);
    if (auto* box = qobject_cast<QComboBox*>(w))
        edit = box->lineEdit();
    QVERIFY2(edit, name);
    // Selecting everything and pressing Backspace empties the field first, so the typed text
    // replaces the old text instead of being inserted at the cursor.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    // keyClicks sends one key event per character, so validators see each keystroke; typingChecks
    // relies on this when a refused character leaves the field empty.
    QTest::keyClicks(edit, text);
}

// Chooses an item by setting the index directly rather than by mouse. findText needs an exact
// match, and a missing item fails with the item's text as message.
void pick(QWidget* dialog, const char* name, const QString& item) {
    auto* box = child<QComboBox>(dialog, name);
    const int index = box->findText(item);
    QVERIFY2(index >= 0, qPrintable(item));
    box->setCurrentIndex(index);
}

// Moves the keyboard focus into a control and out again, as leaving it with the mouse would.
void leave(QWidget* dialog, QWidget* field) {
    // Focus is set with the mouse reason so the field gets a real focus-out, which is what runs
    // the checks done on leaving. QTRY_VERIFY waits because the focus change may only arrive after
    // the window is active.
    field->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(field->hasFocus());
    // cbCancel only receives the focus here and is not clicked, so the dialog stays open.
    QWidget* elsewhere = child<QWidget>(dialog, "cbCancel");
    elsewhere->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(!field->hasFocus());
}

// Returns the item texts of a combo box in list order, so whole lists can be compared.
QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

// QtTest runs each private slot as a test, with init before and cleanup after each one; a slot
// ending in _data feeds the slot of the same name once per row.
class tst_frmTimeControl : public QObject {
    Q_OBJECT

private:
    // m_now must be set before construction because the dialog reads the clock while it builds its
    // start values. preset is handed to the constructor as a start text to restore, as
    // cancelAndPreset does. The wait for an active window lets focus-based checks work; if it
    // times out the test only warns and goes on.
    std::unique_ptr<frmTimeControl> open(const QDateTime& at, const QString& preset = QString()) {
        m_now = at;
        auto dialog = std::make_unique<frmTimeControl>(nullptr, preset);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        if (!QTest::qWaitForWindowActive(dialog.get()))
            qWarning("dialog not active");
        return dialog;
    }

    // Applies one pattern through the controls (series box first).
    void choosePattern(QWidget* d, const QString& pattern, const QStringList& args) {
        // The series box is expected to be unchecked, since this click toggles it open. args per
        // pattern: weekdays takes checkbox names; monthday takes the day text; monthweekday takes
        // the occurrence and the weekday; yearday takes the day and the month; yearweekday takes
        // the occurrence, the weekday and the month. args.value returns an empty string for a
        // missing index.
        click(d, "cbRepetition");
        if (pattern == QLatin1String("daily")) {
            click(d, "obSeriesDayly");
        } else if (pattern == QLatin1String("weekdays")) {
            click(d, "obSeriesWorkDay");
            for (const QString& box : args)
                click(d, box.toLatin1().constData());
        } else if (pattern == QLatin1String("monthday")) {
            click(d, "obMonthly");
            typeInto(d, "cmbMonthDayDate", args.value(0));
        } else if (pattern == QLatin1String("monthweekday")) {
            click(d, "obMonthly");
            click(d, "obSeriesWMonth");
            typeInto(d, "cmbMonthWDayMulti", args.value(0));
            pick(d, "cmbMonthWDAy", args.value(1));
        } else if (pattern == QLatin1String("yearday")) {
            click(d, "obYearly");
            // The month is picked before the day is typed because choosing a month rebuilds the
            // day list, as yearlyDayList shows, and that can change the current day.
            pick(d, "cmbYearlyMonthDate", args.value(1));
            typeInto(d, "cmbYearlyDayDate", args.value(0));
        } else if (pattern == QLatin1String("yearweekday")) {
            click(d, "obYearly");
            click(d, "obSeriesYearWMonth");
            typeInto(d, "cmbYearlyWDayMulti", args.value(0));
            pick(d, "cmbYearlyWDay", args.value(1));
            pick(d, "cmbYearlyWDayMonth", args.value(2));
        } else {
            // Any other pattern name is a mistake in the test data and fails the row.
            QFAIL(qPrintable(pattern));
        }
    }

    // Read by the clock lambda on every call, so a later change of m_now is seen by the next read.
    QDateTime m_now;
    // Made anew in init and released in cleanup, so each test sees only its own messages and
    // queued answers.
    std::unique_ptr<ScriptedPrompter> m_prompter;

private slots:
    void initTestCase() { initVelmoraResources(); }
    void init() {
        m_prompter = std::make_unique<ScriptedPrompter>();
        // The lambda captures this. cleanup installs an empty function so that no clock refers to
        // the test object after the test.
        frmTimeControl::setClock([this] { return m_now; });
    }
    void cleanup() {
        frmTimeControl::setClock({});
        m_prompter.reset();
    }

    // A non-empty caption counts as cut when its widget is narrower than its size hint or its
    // right edge passes the parent's width; word-wrapped labels are skipped. Every cut one is
    // collected as "name/text", so a single failure lists all offenders.
    void everyCaptionFits() {
        auto d = open(kAt1437);
        QStringList cut;
        const auto check = [&](QWidget* w, const QString& text) {
            const bool fits =
                w->width() >= w->sizeHint().width() && w->x() + w->width() <= w->parentWidget()->width();
            if (!text.isEmpty() && !fits)
                cut << w->objectName() + QLatin1Char('/') + text;
        };
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
            if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
                check(b, b->text());
        for (QLabel* l : d->findChildren<QLabel*>())
            if (!l->wordWrap())
                check(l, l->text());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }

    void listsAndDefaults() {
        auto d = open(kAt1437);
        QCOMPARE(d->windowTitle(), QStringLiteral("Terminversand"));
        // 24 hours, minutes in steps of five with leading zeros, and a month-day list running from
        // "01" to "31".
        QCOMPARE(items(child<QComboBox>(d.get(), "cmbTimeHour")).size(), 24);
        QCOMPARE(items(child<QComboBox>(d.get(), "cmbTimeMinutes")),
                 QStringList({"00", "05", "10", "15", "20", "25", "30", "35", "40", "45", "50", "55"}));
        const QStringList days = items(child<QComboBox>(d.get(), "cmbMonthDayDate"));
        QCOMPARE(days.size(), 31);
        QCOMPARE(days.first(), QStringLiteral("01"));
        QCOMPARE(days.last(), QStringLiteral("31"));
        // The weekday list starts with Montag; index 2 of the month list is März, so that list
        // starts with January.
        QCOMPARE(items(child<QComboBox>(d.get(), "cmbMonthWDAy")).first(), QStringLiteral("Montag"));
        QCOMPARE(items(child<QComboBox>(d.get(), "cmbYearlyWDayMonth")).at(2), QStringLiteral("März"));
        // Hour, minute, weekday and month boxes take only list items, while the day and occurrence
        // boxes are editable so a number can be typed.
        for (const char* name : {"cmbTimeHour", "cmbTimeMinutes", "cmbMonthWDAy", "cmbYearlyMonthDate",
                                 "cmbYearlyWDay", "cmbYearlyWDayMonth"})
            QVERIFY2(!child<QComboBox>(d.get(), name)->isEditable(), name);
        for (const char* name :
             {"cmbMonthDayDate", "cmbMonthWDayMulti", "cmbYearlyDayDate", "cmbYearlyWDayMulti"})
            QVERIFY2(child<QComboBox>(d.get(), name)->isEditable(), name);

        // Collapsed: only "Versenden" and the buttons.
        QVERIFY(!child<QCheckBox>(d.get(), "cbRepetition")->isChecked());
        QVERIFY(!child<QGroupBox>(d.get(), "frmSeries")->isVisible());
        QVERIFY(!child<QGroupBox>(d.get(), "frmSeriesStanding")->isVisible());
        // The collapsed height is kept to check that opening the series part adds more than 200
        // pixels and that closing it returns exactly to this height.
        const int collapsed = d->height();
        click(d.get(), "cbRepetition");
        QVERIFY(d->height() > collapsed + 200);
        QVERIFY(child<QGroupBox>(d.get(), "frmSeries")->isVisible());
        // The send button must lie below the end-of-series group, so the buttons follow the
        // expanded part.
        QVERIFY(child<QPushButton>(d.get(), "cbSend")->y() >
                child<QGroupBox>(d.get(), "frmSeriesStanding")->y());

        // Defaults after expanding: the daily panel set to every day, the weekday boxes disabled,
        // and the series ending after a count of 1 with the end date picker off.
        QVERIFY(child<QRadioButton>(d.get(), "obDaly")->isChecked());
        QVERIFY(child<QWidget>(d.get(), "pbDayly")->isVisible());
        QVERIFY(!child<QWidget>(d.get(), "pbMonthly")->isVisible());
        QVERIFY(child<QRadioButton>(d.get(), "obSeriesDayly")->isChecked());
        QVERIFY(!child<QCheckBox>(d.get(), "chMon")->isEnabled());
        QVERIFY(child<QRadioButton>(d.get(), "obEndingTime")->isChecked());
        QVERIFY(child<QLineEdit>(d.get(), "tbSendTimes")->isEnabled());
        QCOMPARE(child<QLineEdit>(d.get(), "tbSendTimes")->text(), QStringLiteral("1"));
        QVERIFY(!child<QDateTimeEdit>(d.get(), "DTPickerStop")->isEnabled());
        // In the monthly and yearly panels the day-of-month option is active and the nth-weekday
        // boxes are disabled.
        QVERIFY(child<QComboBox>(d.get(), "cmbMonthDayDate")->isEnabled());
        QVERIFY(!child<QComboBox>(d.get(), "cmbMonthWDayMulti")->isEnabled());
        QVERIFY(!child<QComboBox>(d.get(), "cmbMonthWDAy")->isEnabled());
        QVERIFY(child<QComboBox>(d.get(), "cmbYearlyDayDate")->isEnabled());
        QVERIFY(!child<QComboBox>(d.get(), "cmbYearlyWDayMonth")->isEnabled());

        // 5 March 2024 is a Tuesday, the first in its month.
        QCOMPARE(child<QComboBox>(d.get(), "cmbMonthDayDate")->currentText(), QStringLiteral("5"));
        QCOMPARE(child<QComboBox>(d.get(), "cmbYearlyDayDate")->currentText(), QStringLiteral("5"));
        // Occurrence 1 because day 5 lies in days 1 to 7; the yearly month follows the month of
        // the opening date.
        QCOMPARE(child<QComboBox>(d.get(), "cmbMonthWDayMulti")->currentText(), QStringLiteral("1"));
        QCOMPARE(child<QComboBox>(d.get(), "cmbYearlyWDay")->currentText(), QStringLiteral("Dienstag"));
        QCOMPARE(child<QComboBox>(d.get(), "cmbYearlyMonthDate")->currentText(), QStringLiteral("März"));
        // March has 31 days, so the yearly day list opens with 31 entries.
        QCOMPARE(items(child<QComboBox>(d.get(), "cmbYearlyDayDate")).size(), 31);

        // The options within a panel: "Senden jeden" enables the weekday boxes, "Jeden Tag" clears them.
        click(d.get(), "obSeriesWorkDay");
        // chMit can be checked only after "Senden jeden" has enabled it; switching back to every
        // day must both uncheck and disable it.
        click(d.get(), "chMit");
        click(d.get(), "obSeriesDayly");
        QVERIFY(!child<QCheckBox>(d.get(), "chMit")->isChecked());
        QVERIFY(!child<QCheckBox>(d.get(), "chMit")->isEnabled());
        // Switching the end to a date swaps which of the two end controls is enabled.
        click(d.get(), "obEndingDate");
        QVERIFY(!child<QLineEdit>(d.get(), "tbSendTimes")->isEnabled());
        QVERIFY(child<QDateTimeEdit>(d.get(), "DTPickerStop")->isEnabled());

        // Unchecking and checking the series box brings back "Täglich" and the end after 1 sending.
        click(d.get(), "obMonthly");
        // Monthly and a count of 7 are set so the collapse and re-expand below can show both reset
        // to their defaults.
        typeInto(d.get(), "tbSendTimes", QStringLiteral("7"));
        click(d.get(), "cbRepetition");
        QCOMPARE(d->height(), collapsed);
        click(d.get(), "cbRepetition");
        QVERIFY(child<QRadioButton>(d.get(), "obDaly")->isChecked());
        QVERIFY(child<QWidget>(d.get(), "pbDayly")->isVisible());
        QVERIFY(!child<QWidget>(d.get(), "pbMonthly")->isVisible());
        QVERIFY(child<QRadioButton>(d.get(), "obEndingTime")->isChecked());
        QCOMPARE(child<QLineEdit>(d.get(), "tbSendTimes")->text(), QStringLiteral("1"));
    }

    // Expected start: the minute rounds up to the next multiple of five strictly after now, so
    // 14:37 gives 14:40, 14:40 gives 14:45 and 14:55 gives 15:00. At 23:57 it wraps to 00:00 and
    // the start date moves to the next day, while the day boxes keep 5. The occurrence is the week
    // of the month: days 1 to 7 give 1, day 8 gives 2 and day 29 gives 5.
    void openingTime_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::addColumn<QDate>("startDate");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("occurrence");
        const QDate d(2024, 3, 5);
        QTest::newRow("14:37") << QDateTime(d, QTime(14, 37)) << "14"
                               << "40" << d << "5"
                               << "1";
        QTest::newRow("14:40") << QDateTime(d, QTime(14, 40)) << "14"
                               << "45" << d << "5"
                               << "1";
        QTest::newRow("14:50") << QDateTime(d, QTime(14, 50)) << "14"
                               << "55" << d << "5"
                               << "1";
        QTest::newRow("14:55") << QDateTime(d, QTime(14, 55)) << "15"
                               << "00" << d << "5"
                               << "1";
        QTest::newRow("23:57 next day") << QDateTime(d, QTime(23, 57)) << "00"
                                        << "00" << d.addDays(1) << "5"
                                        << "1";
        QTest::newRow("7th") << QDateTime(QDate(2024, 3, 7), QTime(9, 0)) << "09"
                             << "05" << QDate(2024, 3, 7) << "7"
                             << "1";
        QTest::newRow("8th") << QDateTime(QDate(2024, 3, 8), QTime(9, 0)) << "09"
                             << "05" << QDate(2024, 3, 8) << "8"
                             << "2";
        QTest::newRow("29th") << QDateTime(QDate(2024, 5, 29), QTime(9, 0)) << "09"
                              << "05" << QDate(2024, 5, 29) << "29"
                              << "5";
    }
    // The end picker starts exactly one day after now, seconds included. The weekday index is
    // dayOfWeek minus 1 because Qt counts Monday as 1 and the list starts with Montag; the month
    // index is month minus 1.
    void openingTime() {
        QFETCH(QDateTime, now);
        auto d = open(now);
        QFETCH(QString, hour);
        QCOMPARE(child<QComboBox>(d.get(), "cmbTimeHour")->currentText(), hour);
        QFETCH(QString, minute);
        QCOMPARE(child<QComboBox>(d.get(), "cmbTimeMinutes")->currentText(), minute);
        QFETCH(QDate, startDate);
        QCOMPARE(child<QDateTimeEdit>(d.get(), "DTPickerStart")->date(), startDate);
        QCOMPARE(child<QDateTimeEdit>(d.get(), "DTPickerStop")->dateTime(), now.addDays(1));
        QFETCH(QString, day);
        QFETCH(QString, occurrence);
        QCOMPARE(child<QComboBox>(d.get(), "cmbMonthDayDate")->currentText(), day);
        QCOMPARE(child<QComboBox>(d.get(), "cmbYearlyDayDate")->currentText(), day);
        QCOMPARE(child<QComboBox>(d.get(), "cmbMonthWDayMulti")->currentText(), occurrence);
        QCOMPARE(child<QComboBox>(d.get(), "cmbYearlyWDayMulti")->currentText(), occurrence);
        QCOMPARE(child<QComboBox>(d.get(), "cmbMonthWDAy")->currentIndex(), now.date().dayOfWeek() - 1);
        QCOMPARE(child<QComboBox>(d.get(), "cmbYearlyWDayMonth")->currentIndex(), now.date().month() - 1);
    }

    // Cron fields are minute, hour, day, month and weekday, with "40 14" taken from the rounded
    // opening time of kAt1437. Weekdays run from Sunday 0 to Saturday 6 and are listed in
    // ascending order whatever the click order. The nth weekday becomes the day range (n−1)·7+1 to
    // n·7 plus the weekday number, so the second Tuesday gives 8-14 and 2. A typed day such as
    // "05" is kept as typed. Only the yearly fifth weekday gets the fifth-occurrence warning.
    void rules_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("cron");
        QTest::addColumn<QStringList>("warnings");
        const QString fifth =
            QStringLiteral("Die SMS wird nur in Monaten versendet, in denen der Wochentag fünf Mal vorkommt");
        QTest::newRow("every day") << "daily" << QStringList() << "40 14 * * *" << QStringList();
        QTest::newRow("monday to friday")
            << "weekdays" << QStringList({"chFre", "chMon", "chMit", "chDie", "chDon"})
            << "40 14 * * 1,2,3,4,5" << QStringList();
        QTest::newRow("all seven") << "weekdays"
                                   << QStringList(
                                          {"chSam", "chSon", "chMon", "chDie", "chMit", "chDon", "chFre"})
                                   << "40 14 * * 0,1,2,3,4,5,6" << QStringList();
        QTest::newRow("only sunday") << "weekdays" << QStringList({"chSon"}) << "40 14 * * 0"
                                     << QStringList();
        QTest::newRow("day 15") << "monthday" << QStringList({"15"}) << "40 14 15 * *" << QStringList();
        QTest::newRow("day 05 as typed")
            << "monthday" << QStringList({"05"}) << "40 14 05 * *" << QStringList();
        QTest::newRow("day 31") << "monthday" << QStringList({"31"}) << "40 14 31 * *"
                                << QStringList({"Die SMS wird nur in Monaten mit 31 Tagen versendet"});
        QTest::newRow("second tuesday")
            << "monthweekday" << QStringList({"2", "Dienstag"}) << "40 14 8-14 * 2" << QStringList();
        QTest::newRow("fifth friday monthly, no warning")
            << "monthweekday" << QStringList({"5", "Freitag"}) << "40 14 29-31 * 5" << QStringList();
        QTest::newRow("24 december") << "yearday" << QStringList({"24", "Dezember"}) << "40 14 24 12 *"
                                     << QStringList();
        QTest::newRow("first sunday in may")
            << "yearweekday" << QStringList({"1", "Sonntag", "Mai"}) << "40 14 1-7 5 0" << QStringList();
        QTest::newRow("fifth monday in july") << "yearweekday" << QStringList({"5", "Montag", "Juli"})
                                              << "40 14 29-31 7 1" << QStringList({fifth});
    }
    // The prompter is cleared after the pattern is chosen, so only messages raised by "Senden" are
    // compared, and each must be an information box titled Vorsicht. Every row must still produce
    // an accepted job starting at the rounded 14:40 and ending after the default count of 1.
    void rules() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, args);
        auto d = open(kAt1437);
        choosePattern(d.get(), pattern, args);
        m_prompter->clear();
        click(d.get(), "cbSend");
        QStringList shown;
        for (const auto& m : m_prompter->messages()) {
            QCOMPARE(m.title, QStringLiteral("Vorsicht"));
            QCOMPARE(m.icon, Prompter::Icon::Information);
            shown << m.text;
        }
        QFETCH(QStringList, warnings);
        QCOMPARE(shown, warnings);
        QVERIFY(d->job().has_value());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QFETCH(QString, cron);
        QCOMPARE(d->job()->CronString(), cron);
        QCOMPARE(d->job()->StartTime(), QStringLiteral("2024-03-05 14:40:00"));
        QCOMPARE(d->job()->EndTime(), QStringLiteral("1"));
    }

    void startAndEndTexts() {
        // One-off: start with its trailing blank, rule and end "0".
        {
            auto d = open(kAt1437);
            pick(d.get(), "cmbTimeHour", QStringLiteral("00"));
            pick(d.get(), "cmbTimeMinutes", QStringLiteral("00"));
            child<QDateTimeEdit>(d.get(), "DTPickerStart")->setDate(QDate(2024, 3, 6));
            click(d.get(), "cbSend");
            QVERIFY(d->job());
            QCOMPARE(d->job()->StartTime(), QStringLiteral("2024-03-06 00:00:00 "));
            QCOMPARE(d->job()->CronString(), QStringLiteral("0"));
            QCOMPARE(d->job()->EndTime(), QStringLiteral("0"));
        }
        // A series ending on a date: the end picker keeps the time of day it got at opening.
        {
            auto d = open(kAt1437);
            click(d.get(), "cbRepetition");
            pick(d.get(), "cmbTimeHour", QStringLiteral("00"));
            pick(d.get(), "cmbTimeMinutes", QStringLiteral("00"));
            click(d.get(), "obEndingDate");
            child<QDateTimeEdit>(d.get(), "DTPickerStop")->setDate(QDate(2024, 4, 1));
            click(d.get(), "cbSend");
            QVERIFY(d->job());
            // Hour and minute keep the two-digit text of their combo boxes, so midnight gives "00
            // 00". A series start has no trailing blank, unlike the one-off start above.
            QCOMPARE(d->job()->CronString(), QStringLiteral("00 00 * * *"));
            QCOMPARE(d->job()->StartTime(), QStringLiteral("2024-03-05 00:00:00"));
            // 14:37:12 comes from kAt1437: the end picker opened at now plus one day, and only its
            // date was changed.
            QCOMPARE(d->job()->EndTime(), QStringLiteral("2024-04-01 14:37:12"));
        }
        // A count of sendings is sent as typed.
        {
            auto d = open(kAt1437);
            click(d.get(), "cbRepetition");
            typeInto(d.get(), "tbSendTimes", QStringLiteral("10"));
            click(d.get(), "cbSend");
            QVERIFY(d->job());
            QCOMPARE(d->job()->EndTime(), QStringLiteral("10"));
        }
    }

    // Runs the dialog through the static showTimeControl, which hands it to the prompter. The
    // queued lambda acts in place of the user, and its return value becomes the dialog result.
    // Choosing weekdays without any box and pressing "Senden" must give one critical message while
    // the dialog stays open. The negative return codes tell which check inside the lambda failed.
    void weekdayErrorKeepsDialogOpen() {
        m_now = kAt1437;
        m_prompter->queueDialog([this](QDialog* dialog) {
            // Shown explicitly so that the visibility check in click and the one below apply to
            // it.
            dialog->show();
            choosePattern(dialog, QStringLiteral("weekdays"), {});
            click(dialog, "cbSend");
            const auto messages = m_prompter->messages();
            if (messages.size() != 1)
                return -1;
            const auto& m = messages.first();
            if (m.text != QStringLiteral("Sie müssen mind. einen Wochentag auswählen") ||
                m.title != QStringLiteral("Terminversand") || m.icon != Prompter::Icon::Critical)
                return -2;
            // Still open, every choice kept.
            if (!dialog->isVisible() || !child<QRadioButton>(dialog, "obSeriesWorkDay")->isChecked())
                return -3;
            // The close box after the failed press counts as cancelling.
            dialog->close();
            return dialog->result();
        });
        const std::optional<CCronjob> job = frmTimeControl::showTimeControl(nullptr, QString());
        QVERIFY(!job.has_value());
        // The first prompter record must be the dialog itself, named frmTimeControl, and the error
        // must be the only message.
        QCOMPARE(m_prompter->records().first().kind, QStringLiteral("dialog"));
        QCOMPARE(m_prompter->records().first().text, QStringLiteral("frmTimeControl"));
        QCOMPARE(m_prompter->messages().size(), 1);
    }

    // Two dialog runs go through the prompter. The first is cancelled; the second builds a one-off
    // job, and its start text is then given as the preset of a new dialog.
    void cancelAndPreset() {
        m_now = kAt1437;
        // "Abbrechen" returns nothing.
        m_prompter->queueDialog([](QDialog* dialog) {
            // The result read right after the click is the value showTimeControl receives from the
            // prompter.
            QTest::mouseClick(child<QPushButton>(dialog, "cbCancel"), Qt::LeftButton);
            return dialog->result();
        });
        QVERIFY(!frmTimeControl::showTimeControl(nullptr, QString()));

        // A job sent on the 7th at 09:15 presets the next opening.
        m_prompter->queueDialog([](QDialog* dialog) {
            pick(dialog, "cmbTimeHour", QStringLiteral("09"));
            pick(dialog, "cmbTimeMinutes", QStringLiteral("15"));
            child<QDateTimeEdit>(dialog, "DTPickerStart")->setDate(QDate(2024, 3, 7));
            QTest::mouseClick(child<QPushButton>(dialog, "cbSend"), Qt::LeftButton);
            return dialog->result();
        });
        const std::optional<CCronjob> job = frmTimeControl::showTimeControl(nullptr, QString());
        QVERIFY(job);
        // The one-off start text ends with a blank, as in startAndEndTexts, and is passed
        // unchanged as the preset below.
        QCOMPARE(job->StartTime(), QStringLiteral("2024-03-07 09:15:00 "));

        // The clock still says 5 March 14:37, yet the preset sets hour, minute and start. The stop
        // picker only has to lie on or after the preset date.
        auto d = open(kAt1437, job->StartTime());
        QCOMPARE(child<QComboBox>(d.get(), "cmbTimeHour")->currentText(), QStringLiteral("09"));
        QCOMPARE(child<QComboBox>(d.get(), "cmbTimeMinutes")->currentText(), QStringLiteral("15"));
        QCOMPARE(child<QDateTimeEdit>(d.get(), "DTPickerStart")->dateTime(),
                 QDateTime(QDate(2024, 3, 7), QTime(9, 15)));
        QVERIFY(child<QDateTimeEdit>(d.get(), "DTPickerStop")->date() >= QDate(2024, 3, 7));
    }

    // Days up to 28 exist in every month, so no warning. 29 and 30 warn with "mind.", and 31 names
    // months with exactly 31 days.
    void monthDayWarnings_data() {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("warning");
        QTest::newRow("28") << "28" << QString();
        QTest::newRow("29") << "29"
                            << "Die SMS wird nur in Monaten mit mind. 29 Tagen versendet";
        QTest::newRow("30") << "30"
                            << "Die SMS wird nur in Monaten mit mind. 30 Tagen versendet";
        QTest::newRow("31") << "31"
                            << "Die SMS wird nur in Monaten mit 31 Tagen versendet";
    }
    void monthDayWarnings() {
        QFETCH(QString, day);
        QFETCH(QString, warning);
        auto d = open(kAt1437);
        click(d.get(), "cbRepetition");
        click(d.get(), "obMonthly");
        typeInto(d.get(), "cmbMonthDayDate", day);
        m_prompter->clear();
        // Leaving the day box warns, and so does "Senden".
        leave(d.get(), child<QComboBox>(d.get(), "cmbMonthDayDate")->lineEdit());
        click(d.get(), "cbSend");
        const auto messages = m_prompter->messages();
        // Leaving the box and pressing "Senden" report the same text, so a warning day gives two
        // messages and day 28 gives none. The job is built either way, with the day as typed.
        QCOMPARE(messages.size(), warning.isEmpty() ? 0 : 2);
        for (const auto& m : messages) {
            QCOMPARE(m.text, warning);
            QCOMPARE(m.title, QStringLiteral("Vorsicht"));
            QCOMPARE(m.icon, Prompter::Icon::Information);
        }
        QVERIFY(d->job());
        QCOMPARE(d->job()->CronString(), QStringLiteral("40 14 %1 * *").arg(day));
    }

    void yearlyDayList_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("days");
        // The list follows the year of the next 31 January -> February occurrence.
        QTest::newRow("june 2023: next february is 2024")
            << QDateTime(QDate(2023, 6, 10), QTime(14, 37)) << 29;
        // January 2024 still has its own February ahead, a leap month with 29 days; from June 2024
        // the next February is in 2025, with 28.
        QTest::newRow("january 2024: february 2024") << QDateTime(QDate(2024, 1, 10), QTime(14, 37)) << 29;
        QTest::newRow("june 2024: next february is 2025")
            << QDateTime(QDate(2024, 6, 10), QTime(14, 37)) << 28;
        QTest::newRow("january 2023: february 2023") << QDateTime(QDate(2023, 1, 10), QTime(14, 37)) << 28;
        // On 29 February itself at 08:00 the current February still counts, so the list keeps 29
        // days.
        QTest::newRow("29 february 2024 itself, later today")
            << QDateTime(QDate(2024, 2, 29), QTime(8, 0)) << 29;
    }
    // January is chosen first so the list has 31 entries and 31 can be typed; switching to
    // February then rebuilds the list. Items are zero-padded ("01"), and the last one equals
    // QString::number(days) since 28 and 29 already have two digits.
    void yearlyDayList() {
        QFETCH(QDateTime, now);
        QFETCH(int, days);
        auto d = open(now);
        click(d.get(), "cbRepetition");
        click(d.get(), "obYearly");
        auto* day = child<QComboBox>(d.get(), "cmbYearlyDayDate");
        pick(d.get(), "cmbYearlyMonthDate", QStringLiteral("Januar"));
        QCOMPARE(day->count(), 31);
        typeInto(d.get(), "cmbYearlyDayDate", QStringLiteral("31"));
        QCOMPARE(day->currentText(), QStringLiteral("31"));
        pick(d.get(), "cmbYearlyMonthDate", QStringLiteral("Februar"));
        QCOMPARE(day->count(), days);
        QCOMPARE(day->itemText(0), QStringLiteral("01"));
        QCOMPARE(day->itemText(days - 1), QString::number(days));
        // A day beyond the month becomes its last day.
        QCOMPARE(day->currentText(), QString::number(days));
    }

    void typingChecks() {
        auto d = open(kAt1437);
        click(d.get(), "cbRepetition");
        click(d.get(), "obMonthly");
        click(d.get(), "obSeriesWMonth");
        auto* occurrence = child<QComboBox>(d.get(), "cmbMonthWDayMulti");
        // The occurrence box accepts only 1 to 5. Each refused entry leaves it empty rather than
        // keeping the previous value.
        for (const char* bad : {"6", "0", "x"}) {
            typeInto(d.get(), "cmbMonthWDayMulti", QString::fromLatin1(bad));
            QVERIFY2(occurrence->currentText().isEmpty(), bad);
        }
        typeInto(d.get(), "cmbMonthWDayMulti", QStringLiteral("4"));
        QCOMPARE(occurrence->currentText(), QStringLiteral("4"));

        auto* count = child<QLineEdit>(d.get(), "tbSendTimes");
        // A typed 0 reads back as 1, while a letter leaves the field empty. Leaving the field
        // empty restores 1, and at most 3 characters fit.
        typeInto(d.get(), "tbSendTimes", QStringLiteral("0"));
        QCOMPARE(count->text(), QStringLiteral("1"));
        typeInto(d.get(), "tbSendTimes", QStringLiteral("a"));
        QCOMPARE(count->text(), QString());
        leave(d.get(), count);
        QCOMPARE(count->text(), QStringLiteral("1"));
        QCOMPARE(count->maxLength(), 3);

        // With April chosen, a typed 31 is refused. An empty day falls back on leaving to 5, the
        // day of the opening date, and a typed 7 is shown as 07 once the focus leaves.
        click(d.get(), "obYearly");
        auto* yearly = child<QComboBox>(d.get(), "cmbYearlyDayDate");
        pick(d.get(), "cmbYearlyMonthDate", QStringLiteral("April"));
        typeInto(d.get(), "cmbYearlyDayDate", QStringLiteral("31"));
        QCOMPARE(yearly->currentText(), QString());
        leave(d.get(), yearly->lineEdit());
        QCOMPARE(yearly->currentText(), QStringLiteral("5"));
        typeInto(d.get(), "cmbYearlyDayDate", QStringLiteral("7"));
        leave(d.get(), yearly->lineEdit());
        QCOMPARE(yearly->currentText(), QStringLiteral("07"));
    }

    void datePickers() {
        auto d = open(kAt1437);
        click(d.get(), "cbRepetition");
        click(d.get(), "obEndingDate");
        auto* start = child<QDateTimeEdit>(d.get(), "DTPickerStart");
        auto* stop = child<QDateTimeEdit>(d.get(), "DTPickerStop");
        // The start picker cannot go before now: asking for 4 March gives back kAt1437, time of
        // day included.
        start->setDate(QDate(2024, 3, 4));
        QCOMPARE(start->dateTime(), kAt1437);
        start->setDate(QDate(2024, 3, 20));
        // A stop date before the start is raised to the start's full date and time.
        stop->setDate(QDate(2024, 3, 10));
        QCOMPARE(stop->dateTime(), start->dateTime());
        // A past time of day today is not refused.
        pick(d.get(), "cmbTimeHour", QStringLiteral("08"));
        start->setDate(QDate(2024, 3, 5));
        click(d.get(), "cbSend");
        QVERIFY(d->job());
        // The minute stays at 40 from the opening rounding; only the hour was changed.
        QCOMPARE(d->job()->StartTime(), QStringLiteral("2024-03-05 08:40:00"));
    }
};

// QTEST_MAIN builds the application object and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_frmTimeControl)
#include "tst_frmTimeControl.moc"
