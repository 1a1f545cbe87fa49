#include "bulk/MultiSmsList.h"
#include "common/MainFixture.h"
#include "common/PageClick.h"
#include "common/ScriptedPrompter.h"
#include "common/TestHooks.h"
#include "controls/ToolbarButton.h"
#include "ui/bulk/MultiSmsSide.h"
#include "ui/bulk/frmMultiSMS.h"
#include "ui/schedule/frmTimeControl.h"
#include "ui/settings/SettingsWebPage.h"
#include "ui/settings/frmOptionen.h"
#include "ui/web/WebBrowser.h"
#include "ui/web/WebEngineLoader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace {

// Clicks at x = min(8, width/2), near the left edge where a check box or radio button draws its
// indicator: a 100-pixel widget is clicked at x 8, a 10-pixel one at x 5. A failed QVERIFY2
// returns only from this helper, but the failure is still recorded.
void clickButton(QWidget* dialog, const char* name) {
    auto* b = dialog->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(b && b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(qMin(8, b->width() / 2), b->height() / 2));
}

// findText gives -1 for a missing item, which clears the box, so the QCOMPARE reports the mismatch
// instead of going on with a wrong pick.
void pick(QWidget* dialog, const char* name, const QString& item) {
    auto* box = dialog->findChild<QComboBox*>(QLatin1String(name));
    QVERIFY2(box, name);
    box->setCurrentIndex(box->findText(item));
    QCOMPARE(box->currentText(), item);
}

// Field value of a recorded form body, as sent.
QByteArray field(const QByteArray& body, const QByteArray& name) {
    // Values stay URL-encoded as sent and the first match wins; requiring "name=" keeps "term"
    // from matching a longer key, and "<missing>" keeps a failing QCOMPARE readable.
    for (const QByteArray& pair : body.split('&')) {
        if (pair.startsWith(name + '='))
            return pair.mid(name.size() + 1);
    }
    return QByteArray("<missing>");
}

// Returns an empty string while the page has no body yet, so QTRY loops can keep polling it.
QString pageText(QWebEnginePage* page) {
    return PageClick::evalJs(page, QStringLiteral("document.body ? document.body.innerText : ''"), 10000)
        .toString();
}

} // namespace

// Scheduled sends through the real scheduling dialog, the main window's send path and the
// provider stand-in, and the job shown on the stand-in's job page inside the settings window.
class tst_scheduledSend : public QObject {
    Q_OBJECT

    std::unique_ptr<MainFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<frmMain> m_main;
    QDate m_day;

    ProviderProcess& provider() { return MainFixture::provider(); }

    void clickTerminversand() {
        auto* b = m_main->findChild<ToolbarButton*>(QStringLiteral("tbTerminversand"));
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }

private slots:
    void initTestCase() {
        // These checks read and click pages through the engine's own objects, which exist only
        // with the engine in this process.
        WebEngineLoader::setPlacement(WebEngineLoader::Placement::InThisProcess);
        initVelmoraResources();
        // Tomorrow at 14:37, so every start the dialog offers lies ahead.
        m_day = QDate::currentDate().addDays(1);
        // The lambda reads m_day on each call, so frmTimeControl sees m_day at 14:37 for the whole
        // run.
        frmTimeControl::setClock([this] { return QDateTime(m_day, QTime(14, 37)); });
    }
    void init() {
        m_fixture = std::make_unique<MainFixture>();
        m_fixture->logIn();
        QVERIFY(provider().setBalance(provider().demoEmail(), 10000));
        provider().clearReceived();
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_main = m_fixture->openMain();
    }
    // Releases in reverse order of init, so the window goes before the prompter and fixture; hooks
    // are then reset for the next test.
    void cleanup() {
        m_main.reset();
        m_prompter.reset();
        m_fixture.reset();
        TestHooks::resetAll();
    }

    void weeklySingleSendAndJobPage() {
        m_main->setRecipient(QStringLiteral("Anna Beispiel"), QStringLiteral("G170"),
                             QStringLiteral("1234567"));
        m_main->setSmsText(QStringLiteral("Sprechstunde heute"));
        m_prompter->queueDialog([](QDialog* d) {
            d->show();
            clickButton(d, "cbRepetition");
            pick(d, "cmbTimeHour", QStringLiteral("09"));
            pick(d, "cmbTimeMinutes", QStringLiteral("05"));
            clickButton(d, "obSeriesWorkDay");
            clickButton(d, "chMit");
            clickButton(d, "chMon");
            auto* count = d->findChild<QLineEdit*>(QStringLiteral("tbSendTimes"));
            count->selectAll();
            QTest::keyClicks(count, QStringLiteral("10"));
            clickButton(d, "cbSend");
            return d->result();
        });
        clickTerminversand();

        const QString day = m_day.toString(QStringLiteral("yyyy-MM-dd"));
        // One CronSMS post and no SendSMS post: a scheduled send must reach the scheduling
        // endpoint only.
        QTRY_COMPARE_WITH_TIMEOUT(provider().receivedBodies(QStringLiteral("CronSMS")).size(), 1, 15000);
        QCOMPARE(provider().receivedBodies(QStringLiteral("SendSMS")).size(), 0);
        const QByteArray body = provider().receivedBodies(QStringLiteral("CronSMS")).first();
        // For a date D in m_day, term must be "D%2009:05:00": the date and the picked 09:05,
        // joined by a URL-encoded space.
        QCOMPARE(field(body, "term"), (day + QStringLiteral("%2009:05:00")).toLatin1());
        // Decoded, this is "05 09 * * 1,3": minute 05, hour 09, any day and month, and weekdays 1
        // and 3 in cron numbering (Monday, Wednesday), matching the two day boxes clicked. enddate
        // carries the typed count 10.
        QCOMPARE(field(body, "cronjobstring"), QByteArray("05%2009%20*%20*%201,3"));
        QCOMPARE(field(body, "enddate"), QByteArray("10"));
        // Fixes the field order: referer directly before term, and long directly after enddate.
        QVERIFY(body.contains("&referer=Velmora&term="));
        QVERIFY(body.contains("&enddate=10&long="));
        // The gateway's answer is shown; the window keeps the start for the next opening.
        QTRY_VERIFY_WITH_TIMEOUT(!m_prompter->messages().isEmpty(), 15000);
        QVERIFY2(m_prompter->messages().last().text.contains(QStringLiteral("wurde angelegt")),
                 qPrintable(m_prompter->messages().last().text));
        QCOMPARE(m_main->lastStartTime(), day + QStringLiteral(" 09:05:00"));
        QVERIFY(!m_main->scheduledJob().has_value());
        bool listedByStandIn = false;
        for (const QJsonValue& job : provider().jobs(provider().demoEmail()))
            listedByStandIn =
                listedByStandIn || job.toObject().value(QStringLiteral("cronjobstring")).toString() ==
                                       QStringLiteral("05 09 * * 1,3");
        QVERIFY(listedByStandIn);

        // Reopening presets the last start; "Aufträge bearbeiten" shows the job on the job page.
        QString listed;
        // Checks the presets, then queues the settings handler before clicking the link that opens
        // the settings window, so the handler is waiting when that window appears.
        m_prompter->queueDialog([&](QDialog* d) {
            d->show();
            // QCOMPARE and QTRY return from the enclosing function on failure. Wrapping them in a
            // void lambda lets a failure fall through to the cancel click below, so the dialog
            // still closes and the handler returns a result.
            [&] {
                QCOMPARE(d->findChild<QComboBox*>(QStringLiteral("cmbTimeHour"))->currentText(),
                         QStringLiteral("09"));
                QCOMPARE(d->findChild<QComboBox*>(QStringLiteral("cmbTimeMinutes"))->currentText(),
                         QStringLiteral("05"));
                QCOMPARE(d->findChild<QDateTimeEdit*>(QStringLiteral("DTPickerStart"))->date(), m_day);
                m_prompter->queueDialog([&](QDialog* settings) {
                    settings->show();
                    [&] {
                        auto* options = static_cast<frmOptionen*>(settings);
                        QCOMPARE(options->currentPage(), QStringLiteral("4"));
                        auto* page =
                            settings->findChild<SettingsWebPage*>(QStringLiteral("boxTerminversand"));
                        // Allows up to 30 s for the browser to appear, then 15 s for the job's
                        // cron line to show in the page text.
                        QTRY_VERIFY_WITH_TIMEOUT(page->isBrowserInView(), 30000);
                        QWebEnginePage* web = page->browser()->view()->page();
                        QTRY_VERIFY_WITH_TIMEOUT(pageText(web).contains(QStringLiteral("05 09 * * 1,3")),
                                                 15000);
                        listed = pageText(web);
                    }();
                    settings->reject();
                    return settings->result();
                });
                auto* link = d->findChild<QLabel*>(QStringLiteral("lblEditCronSMS"));
                QTest::mouseClick(link, Qt::LeftButton);
                // The scheduling dialog stays open underneath.
                QVERIFY(d->isVisible());
            }();
            clickButton(d, "cbCancel");
            return d->result();
        });
        clickTerminversand();
        QVERIFY2(listed.contains(QStringLiteral("Sprechstunde heute")), qPrintable(listed));
        QVERIFY(listed.contains(QStringLiteral("Anna Beispiel")));
        // Cancelled: nothing more was sent.
        QCOMPARE(provider().receivedBodies(QStringLiteral("CronSMS")).size(), 1);
    }

    void settingsSaveFollowsInOptionsBar() {
        auto* cost = m_main->findChild<QLineEdit*>(QStringLiteral("txtKostenProSMS"));
        QVERIFY(cost);
        QCOMPARE(cost->text(), QStringLiteral("10"));
        m_prompter->queueDialog([](QDialog* d) -> int {
            // Acts only when the window opens on page "1"; for any other page it returns -1
            // without touching the window.
            if (static_cast<frmOptionen*>(d)->currentPage() != QStringLiteral("1"))
                return -1;
            static_cast<frmOptionen*>(d)->selectPage(QStringLiteral("2"));
            clickButton(d, "cbVarAbsender");
            d->findChild<QLineEdit*>(QStringLiteral("txtAbsender"))->setText(QStringLiteral("Praxis"));
            clickButton(d, "cmdSave");
            return d->result();
        });
        auto* options = m_main->findChild<ToolbarButton*>(QStringLiteral("tbOptions"));
        QVERIFY(options);
        QTest::mouseClick(options, Qt::LeftButton);
        QCOMPARE(m_prompter->records().first().text, QStringLiteral("frmOptionen"));
        QCOMPARE(cost->text(), QStringLiteral("14"));
        QVERIFY(mOptionen::instance().isAbsenderkennung());
    }

    void oneOffBulkSend() {
        const int jobsBefore = provider().jobs(provider().demoEmail()).size();
        m_main->enterMultiSMS();
        auto* side = dynamic_cast<MultiSmsSide*>(m_main->bulkSide());
        QVERIFY(side && side->multiSms());
        side->multiSms()->list().addEntry(QStringLiteral("Anna"), QStringLiteral("00491701111111"), QString(),
                                          QString());
        side->multiSms()->list().addEntry(QStringLiteral("Bernd"), QStringLiteral("00491702222222"),
                                          QString(), QString());
        side->multiSms()->recalcMaxSizes();
        m_main->setSmsText(QStringLiteral("Hallo %name%"));
        // Queued in the order the prompts appear: first the mass-send question, answered Yes, then
        // the scheduling dialog, accepted with its defaults.
        m_prompter->queueButton(QMessageBox::Yes); // the mass-send question
        m_prompter->queueDialog([](QDialog* d) {
            clickButton(d, "cbSend");
            return d->result();
        });
        clickTerminversand();

        QTRY_COMPARE_WITH_TIMEOUT(provider().receivedBodies(QStringLiteral("CronSMS")).size(), 2, 15000);
        // With the clock at 14:37, the start expected here is 14:40 on m_day, and term ends in one
        // more encoded space.
        const QByteArray start =
            (m_day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("%2014:40:00%20")).toLatin1();
        for (const QByteArray& body : provider().receivedBodies(QStringLiteral("CronSMS"))) {
            QCOMPARE(field(body, "term"), start);
            // A one-off job carries "0" as both its cron line and its end count, one body per
            // recipient.
            QCOMPARE(field(body, "cronjobstring"), QByteArray("0"));
            QCOMPARE(field(body, "enddate"), QByteArray("0"));
        }
        QCOMPARE(provider().receivedBodies(QStringLiteral("SendSMS")).size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(provider().jobs(provider().demoEmail()).size(), jobsBefore + 2, 15000);
        QVERIFY(!m_main->scheduledJob().has_value());
    }
};

// QApplication is needed for the widgets and web views; qExec runs the private slots, with init
// and cleanup around each test.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tst_scheduledSend test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scheduledSend.moc"
