#include "VelmoraResources.h"
#include "bulk/MultiSmsList.h"
#include "common/ProviderProcess.h"
#include "common/ScriptedPrompter.h"
#include "core/Branding.h"
#include "core/QuitGate.h"
#include "core/ToolRegistry.h"
#include "core/cOptionen.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "gateway/SendRequest.h"
#include "journal/SendJournal.h"
#include "send/SendEngine.h"
#include "ui/bulk/BulkPreviewModel.h"
#include "ui/bulk/MultiSmsSide.h"
#include "ui/bulk/frmBulkPreview.h"
#include "ui/bulk/frmMultiSMS.h"
#include "ui/bulk/frmMultiSMSLog.h"
#include "ui/main/SendController.h"
#include "ui/main/frmMain.h"
#include "ui/main/frmSplash.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

struct Entry {
    QString name, number, frei1, frei2;
};

// The body's fields by name, values as sent.
QHash<QString, QByteArray> fieldsOf(const QByteArray& body) {
    QHash<QString, QByteArray> out;
    for (const QByteArray& pair : body.split('&')) {
        const int eq = pair.indexOf('=');
        out.insert(QString::fromLatin1(pair.left(eq)), pair.mid(eq + 1));
    }
    return out;
}

QStringList logLines(const frmMultiSMSLog* log) {
    QStringList lines = log->logText().split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestBulkRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void personalisedBodiesAndLog();
    void cancelDuringFirstRequest();
    void resumeQuestionsCountInGerman_data();
    void resumeQuestionsCountInGerman();
    void secondRunRefusedWhileRunning();
    void silentGatewayDoesNotStopTheRun();
    void closeDuringRunPostsNothingMore();
    void senderQuestionPerRequest();
    void scheduledRunCarriesJob();
    void bulkWindowFollowsBulkMode();
    void previewCancelledSendsNothing();
    void previewFiguresAreWhatTheGatewayCharges();

private:
    void startMain(const QList<Entry>& entries, const QString& text);
    frmMultiSMSLog* log() const { return side()->progressWindow(); }
    MultiSmsSide* side() const { return static_cast<MultiSmsSide*>(m_main->bulkSide()); }
    void waitForReplies(int lines);

    ProviderProcess m_provider;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<frmMain> m_main;
};

void TestBulkRun::initTestCase() {
    initVelmoraResources();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    frmSplash::setPauseMs(0);
    QVERIFY(m_provider.start());
}

void TestBulkRun::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, m_dir->filePath("user.ini"));
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::LocalMachine, m_dir->filePath("machine.ini"));
    QVERIFY(m_provider.writeOemInf(m_dir->path()));
    tools::setProgramDirForTests(m_dir->path());
    mOptionen::resetForTests();
    mUrls::resetForTests();
    Branding::resetForTests();
    Branding::fixProductName();
    cOptionen& o = mOptionen::instance();
    o.setUsername(m_provider.demoEmail());
    o.setKennwort(m_provider.demoPassword());
    QVERIFY(m_provider.setBalance(m_provider.demoEmail(), 100000));
    m_provider.clearReceived();
    m_provider.clearFaults();
    m_prompter = std::make_unique<ScriptedPrompter>();
    SendJournal::setDefaultPathForTests(m_dir->filePath("journal.sqlite"));
}

void TestBulkRun::cleanup() {
    m_main.reset();
    SendJournal::setDefaultPathForTests(QString());
    m_prompter.reset();
    tools::setProgramDirForTests(QString());
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, QString());
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::LocalMachine, QString());
    m_dir.reset();
}

void TestBulkRun::startMain(const QList<Entry>& entries, const QString& text) {
    m_main = std::make_unique<frmMain>();
    m_main->show();
    // The phonebook boxes are ticked; bulk mode must send both as "false" anyway.
    m_main->setPhonebookFlags(true, true);
    m_main->enterMultiSMS();
    QVERIFY(side());
    frmMultiSMS* window = side()->multiSms();
    QVERIFY(window && window->isVisible());
    for (const Entry& e : entries)
        window->list().addEntry(e.name, e.number, e.frei1, e.frei2);
    window->recalcMaxSizes();
    m_main->setSmsText(text);
}

void TestBulkRun::waitForReplies(int lines) {
    QTRY_COMPARE_WITH_TIMEOUT(logLines(log()).size(), lines, 15000);
}

void TestBulkRun::personalisedBodiesAndLog() {
    startMain({{"Anna Beispiel", "00491701234567", "Montag", ""},
               {"Bernd & Co", "01701234567", "Dienstag", "x"},
               {"Ohne Nummer", "", "", ""},
               {"Carla", "1701234567", "", ""}},
              "Hallo %name%, Ihr Termin: %frei1% %Name%");
    const int countQueriesBefore = m_provider.receivedTargets("SmsCount").size();
    m_prompter->queueButton(QMessageBox::Yes);
    m_prompter->queuePress("cmdSend"); // the preview
    m_main->sendAction();

    QCOMPARE(m_prompter->messages().size(), 1);
    QCOMPARE(m_prompter->messages().first().text, SendRequest::massSendQuestion(4));
    // Three requests, one reply of three messages each, the line of the skipped entry and,
    // once every request has ended, the summary.
    waitForReplies(11);
    const QList<QByteArray> bodies = m_provider.receivedBodies("SendSMS");
    QCOMPARE(bodies.size(), 3);
    const QList<QByteArray> numbers = {"00491701234567", "00491701234567", "0049701234567"};
    const QList<QByteArray> names = {"Anna%20Beispiel", "Bernd%20%26%20Co", "Carla"};
    const QList<QByteArray> texts = {"Hallo%20Anna%20Beispiel,%20Ihr%20Termin:%20Montag%20%25Name%25",
                                     "Hallo%20Bernd%20%26%20Co,%20Ihr%20Termin:%20Dienstag%20%25Name%25",
                                     "Hallo%20Carla,%20Ihr%20Termin:%20%20%25Name%25"};
    for (int i = 0; i < bodies.size(); ++i) {
        const auto f = fieldsOf(bodies[i]);
        QCOMPARE(f.value("empfaenger"), numbers[i]);
        QCOMPARE(f.value("empfaengername"), names[i]);
        QCOMPARE(f.value("text"), texts[i]);
        QCOMPARE(f.value("private"), QByteArray("false"));
        QCOMPARE(f.value("public"), QByteArray("false"));
        QVERIFY(!f.value("kennwort").isEmpty());
    }

    // Newest first, each line with date, time and " - ".
    const QStringList lines = logLines(log());
    static const QRegularExpression shape(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d - \S.*$)");
    for (const QString& line : lines)
        QVERIFY2(shape.match(line).hasMatch(), qPrintable(line));
    QStringList recipients;
    for (const QString& line : lines) {
        if (line.contains("wurde erfolgreich an das Gateway"))
            recipients << line.section(" - ", 1);
    }
    QCOMPARE(recipients.size(), 3);
    QVERIFY(recipients[0].contains("0049701234567"));
    QVERIFY2(lines[0].endsWith(" - Ergebnis: 3 bestätigt, 0 abgelehnt, 1 nicht gesendet, 0 unklar"),
             qPrintable(lines[0]));
    QVERIFY(lines[1].contains("Ihr Guthaben"));
    QVERIFY(lines[3].contains("0049701234567"));
    QVERIFY(lines.filter("Keine Rufnummer für \"Ohne Nummer\"").size() == 1);

    auto* lblSend = log()->findChild<QLabel*>("lblSend");
    QCOMPARE(lblSend->text(), QString("Vorgang abgeschlossen"));
    QCOMPARE(log()->findChild<QPushButton*>("cmdClose")->text(), QString("Schliessen"));
    auto* bar = log()->findChild<QProgressBar*>("pBar");
    QCOMPARE(bar->maximum(), 4 + 3);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(log()->windowTitle(), QString("Ihre Nachrichten werden verschickt"));
    // The balance is asked again when the run ends.
    QTRY_VERIFY(m_provider.receivedTargets("SmsCount").size() > countQueriesBefore);
    QVERIFY(m_main->isMultiSmsMode());

    // "Schliessen" hides the window; the next run shows it again in its starting state.
    QTest::mouseClick(log()->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    QVERIFY(!log()->isVisible());
}

void TestBulkRun::cancelDuringFirstRequest() {
    startMain({{"A", "0049170111", "", ""}, {"B", "0049170222", "", ""}, {"C", "0049170333", "", ""}},
              "Hallo %name%");
    QVERIFY(m_provider.setFault("SendSMS", "delay:1200", 1));
    m_prompter->queueButton(QMessageBox::Yes);
    m_prompter->queuePress("cmdSend"); // the preview
    // The run returns at once; its first request is on the wire while the window stays live.
    m_main->sendAction();
    QVERIFY(log() && log()->isVisible());
    QStringList statuses;
    connect(log(), &frmMultiSMSLog::statusChanged, this, [&](const QString& s) { statuses << s; });
    QTest::mouseClick(log()->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(log()->findChild<QLabel*>("lblSend")->text(), QString("Vorgang abgeschlossen"),
                              15000);
    QCOMPARE(statuses, QStringList({"Wird abgebrochen bitte warten ...", "Wird abgebrochen bitte warten ...",
                                    "Vorgang abgeschlossen"}));
    waitForReplies(5);
    QVERIFY(m_main->sender().engine().isIdle());
    QCOMPARE(m_provider.receivedBodies("SendSMS").size(), 1);
    QVERIFY(fieldsOf(m_provider.receivedBodies("SendSMS").first()).value("empfaenger") == "0049170111");
    const QStringList lines = logLines(log());
    QCOMPARE(lines.last(), QString("!!!! Abbruch durch User"));
    // The skipped entries count as not sent, and the summary says the run was cut short; the
    // journal has them as not sent, so the list offers them again.
    QVERIFY2(lines.first().endsWith(
                 " - Abgebrochen – Ergebnis: 1 bestätigt, 0 abgelehnt, 2 nicht gesendet, 0 unklar"),
             qPrintable(lines.first()));
    QVERIFY(lines.at(1).contains("Ihr Guthaben"));
    m_main->sender().journal().commit();
    const QList<JournalEntry> rows = SendJournal(m_dir->filePath("journal.sqlite")).entries();
    QCOMPARE(rows.size(), 3);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(rows.at(i).outcome, JournalOutcome::NotSent);
        QCOMPARE(rows.at(i).reply, MultiSmsSide::cancelledReply());
        QCOMPARE(rows.at(i).entryIndex, 2 - i);
    }
    QCOMPARE(rows.at(0).recipientNumber, QString("0049170333"));
    QCOMPARE(rows.at(0).text, QString("Hallo C"));
    QCOMPARE(rows.at(2).outcome, JournalOutcome::Confirmed);
}

void TestBulkRun::resumeQuestionsCountInGerman_data() {
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("unknown");
    QTest::addColumn<QString>("doneText");
    QTest::addColumn<QString>("unknownText"); // "" = no line
    QTest::newRow("one each") << 1 << 1
                              << "\r\n1 Nachricht wurde bereits versendet oder vom SMS Gateway abgelehnt"
                              << "\r\nBei 1 Nachricht ist unklar, ob sie angekommen ist.";
    QTest::newRow("several") << 3 << 2 << "\r\n3 Nachrichten wurden bereits versendet"
                             << "\r\nBei 2 Nachrichten ist unklar, ob sie angekommen sind.";
    QTest::newRow("none") << 0 << 0 << "\r\n0 Nachrichten wurden bereits versendet"
                          << "";
}

void TestBulkRun::resumeQuestionsCountInGerman() {
    QFETCH(int, done);
    QFETCH(int, unknown);
    QFETCH(QString, doneText);
    QFETCH(QString, unknownText);
    const QString question = MultiSmsSide::continueQuestion(QDateTime::currentDateTime(), done, 4, unknown);
    QVERIFY2(question.contains(doneText), qPrintable(question));
    QVERIFY2(question.contains(", 4 noch nicht."), qPrintable(question));
    if (unknownText.isEmpty())
        QVERIFY(!question.contains("unklar"));
    else
        QVERIFY2(question.contains(unknownText), qPrintable(question));
    // Twenty recipients are listed by name, the rest counted.
    const QStringList recipients(20 + unknown, QString("Anna (0049170)"));
    const QString resend = MultiSmsSide::resendUnknownQuestion(recipients);
    const QString more = unknown == 0   ? QString("... und")
                         : unknown == 1 ? QString("... und 1 weiterer\r\n")
                                        : QString("... und %1 weitere\r\n").arg(unknown);
    QCOMPARE(resend.contains(more), unknown > 0);
}

void TestBulkRun::secondRunRefusedWhileRunning() {
    startMain({{"A", "0049170111", "", ""}, {"B", "0049170222", "", ""}}, "Hallo");
    QVERIFY(m_provider.setFault("SendSMS", "delay:600", 1));
    m_prompter->queueButton(QMessageBox::Yes);
    m_prompter->queuePress("cmdSend"); // the preview
    m_main->sendAction();
    QVERIFY(side()->isRunning());
    m_prompter->queueButton(QMessageBox::Yes);
    m_main->sendAction();
    waitForReplies(6 + 1); // and the summary
    const QList<QByteArray> bodies = m_provider.receivedBodies("SendSMS");
    QCOMPARE(bodies.size(), 2);
    // The second press neither sent anything nor took the running action's password away.
    for (const QByteArray& body : bodies)
        QCOMPARE(fieldsOf(body).value("kennwort"), m_provider.demoPassword().toLatin1());
    const auto messages = m_prompter->messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.last().text, MultiSmsSide::alreadyRunningText());
    QCOMPARE(messages.last().icon, Prompter::Icon::Warning);
}

// A gateway that swallows a request: the transfer time-out ends it as unclear, the run goes on
// with the next entry, and every entry reaches the gateway exactly once.
void TestBulkRun::silentGatewayDoesNotStopTheRun() {
    SendEngine::setTransferTimeoutMsForTests(1500);
    startMain({{"A", "0049170111", "", ""},
               {"B", "0049170222", "", ""},
               {"C", "0049170333", "", ""},
               {"D", "0049170444", "", ""},
               {"E", "0049170555", "", ""}},
              "Hallo");
    // The first two requests get no answer at all.
    QVERIFY(m_provider.setFault("SendSMS", "noanswer", 2));
    m_prompter->queueButton(QMessageBox::Yes);
    m_prompter->queuePress("cmdSend"); // the preview
    m_main->sendAction();
    QTRY_COMPARE_WITH_TIMEOUT(log()->findChild<QLabel*>("lblSend")->text(), QString("Vorgang abgeschlossen"),
                              20000);
    // Three replies of three messages, two unclear lines and the summary.
    waitForReplies(3 * 3 + 2 + 1);
    QTRY_VERIFY(m_main->sender().engine().isIdle());
    const QStringList lines = logLines(log());
    QVERIFY2(lines.first().endsWith("Ergebnis: 3 bestätigt, 0 abgelehnt, 0 nicht gesendet, 2 unklar"),
             qPrintable(lines.first()));
    QCOMPARE(lines.filter(" - unklar – ").size(), 2);
    const QList<QByteArray> bodies = m_provider.receivedBodies("SendSMS");
    QCOMPARE(bodies.size(), 5);
    QSet<QByteArray> recipients;
    for (const QByteArray& body : bodies)
        recipients.insert(fieldsOf(body).value("empfaenger"));
    QCOMPARE(recipients.size(), 5);
    SendEngine::setTransferTimeoutMsForTests(0);
}

// The main window closes during a run: the request on the wire ends, nothing more is posted,
// and the progress window stays for the user to read until closed.
void TestBulkRun::closeDuringRunPostsNothingMore() {
    startMain({{"A", "0049170111", "", ""}, {"B", "0049170222", "", ""}, {"C", "0049170333", "", ""}},
              "Hallo");
    QVERIFY(m_provider.setFault("SendSMS", "delay:800", 1));
    m_prompter->queueButton(QMessageBox::Yes);
    m_prompter->queuePress("cmdSend"); // the preview
    m_main->sendAction();
    QPointer<frmMultiSMSLog> progress = log();
    QVERIFY(progress && progress->isVisible());
    m_main->close();
    m_main.reset();
    QVERIFY(progress);
    QVERIFY(progress->isVisible());
    QTRY_VERIFY(progress->logText().contains(MultiSmsSide::closedDuringRunText()));
    QCOMPARE(progress->findChild<QLabel*>("lblSend")->text(), QString("Vorgang abgeschlossen"));
    // The delayed first request ends (the engine lets the process go then); nothing follows it.
    QTRY_COMPARE_WITH_TIMEOUT(QuitGate::holds(), 0, 15000);
    QCOMPARE(m_provider.receivedBodies("SendSMS").size(), 1);
    QTest::mouseClick(progress->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    QTRY_VERIFY(!progress);
}

void TestBulkRun::senderQuestionPerRequest() {
    cOptionen& o = mOptionen::instance();
    o.setIsAbsenderkennung(true);
    o.setAbsenderkennung(QString());
    startMain({{"A", "0049170111", "", ""}, {"B", "0049170222", "", ""}, {"C", "0049170333", "", ""}},
              "Hallo");
    m_prompter->queueButton(QMessageBox::Yes); // mass send
    m_prompter->queuePress("cmdSend");         // the preview
    m_prompter->queueButton(QMessageBox::Yes); // A
    m_prompter->queueButton(QMessageBox::No);  // B
    m_prompter->queueButton(QMessageBox::Yes); // C
    m_main->sendAction();
    waitForReplies(6 + 1); // and the summary
    const auto messages = m_prompter->messages();
    QCOMPARE(messages.size(), 4);
    for (int i = 1; i < 4; ++i) {
        QCOMPARE(messages[i].title, SendRequest::kSenderQuestionTitle);
        QCOMPARE(messages[i].text, SendRequest::kSenderQuestion);
    }
    const QList<QByteArray> bodies = m_provider.receivedBodies("SendSMS");
    QCOMPARE(bodies.size(), 2);
    QCOMPARE(fieldsOf(bodies[0]).value("empfaenger"), QByteArray("0049170111"));
    QCOMPARE(fieldsOf(bodies[1]).value("empfaenger"), QByteArray("0049170333"));
}

void TestBulkRun::scheduledRunCarriesJob() {
    startMain({{"A", "0049170111", "", ""}, {"B", "0049170222", "", ""}}, "Termin");
    CCronjob job;
    job.setStartTime("2030-01-02 08:00:00");
    job.setCronString("0 8 * * 1");
    job.setEndTime("2030-12-31 23:59:00");
    m_prompter->queueButton(QMessageBox::Yes);
    m_prompter->queuePress("cmdSend"); // the preview
    m_main->sendScheduled(job);
    QTRY_COMPARE_WITH_TIMEOUT(m_provider.receivedBodies("CronSMS").size(), 2, 15000);
    QCOMPARE(m_provider.receivedBodies("SendSMS").size(), 0);
    for (const QByteArray& body : m_provider.receivedBodies("CronSMS")) {
        const auto f = fieldsOf(body);
        QCOMPARE(f.value("term"), QByteArray("2030-01-02%2008:00:00"));
        QCOMPARE(f.value("cronjobstring"), QByteArray("0%208%20*%20*%201"));
        QCOMPARE(f.value("enddate"), QByteArray("2030-12-31%2023:59:00"));
    }
}

void TestBulkRun::bulkWindowFollowsBulkMode() {
    startMain({{"A", "0049170111", "", ""}}, "Hallo");
    frmMultiSMS* window = side()->multiSms();
    QCOMPARE(window->windowTitle(), QString("MultiSMS"));
    QTRY_COMPARE(window->frameGeometry().left(), m_main->frameGeometry().right() + 1);
    QCOMPARE(window->frameGeometry().top(), m_main->frameGeometry().top());

    // Leaving bulk mode hides the window and keeps the list.
    m_main->disableMultiSMS();
    QVERIFY(!window->isVisible());
    m_main->enterMultiSMS();
    QCOMPARE(side()->multiSms(), window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->entryCount(), 1);

    // Closing the window leaves bulk mode; the list starts afresh.
    window->close();
    QVERIFY(!m_main->isMultiSmsMode());
    QVERIFY(!window->isVisible());
    m_main->enterMultiSMS();
    QCOMPARE(side()->entryCount(), 0);
}

QTEST_MAIN(TestBulkRun)
#include "tst_bulkrun.moc"

// "Abbrechen" in the preview: no request, no progress window, and the next run starts afresh.
void TestBulkRun::previewCancelledSendsNothing() {
    startMain({{"A", "0049170111", "", ""}, {"B", "0049170222", "", ""}}, "Hallo %name%");
    const int countQueriesBefore = m_provider.receivedTargets("SmsCount").size();
    m_prompter->queueButton(QMessageBox::Yes);
    bool shown = false;
    m_prompter->queueDialog([&shown](QDialog* d) {
        d->show();
        shown = d->isVisible() && d->objectName() == QLatin1String("frmBulkPreview");
        QTest::mouseClick(d->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        return d->result();
    });
    m_main->sendAction();
    QVERIFY(shown);
    QVERIFY(!side()->isRunning());
    QVERIFY(!log());
    QVERIFY(m_main->sender().engine().isIdle());
    QCOMPARE(m_provider.receivedBodies("SendSMS").size(), 0);
    QCOMPARE(m_provider.receivedTargets("SmsCount").size(), countQueriesBefore);

    m_prompter->queueButton(QMessageBox::Yes);
    m_prompter->queuePress("cmdSend");
    m_main->sendAction();
    waitForReplies(6 + 1); // and the summary
    QCOMPARE(m_provider.receivedBodies("SendSMS").size(), 2);
}

// The preview's credits are the gateway's charge: after the run the balance has gone down by
// exactly the preview's total, and each refused entry was refused or skipped.
void TestBulkRun::previewFiguresAreWhatTheGatewayCharges() {
    cOptionen& o = mOptionen::instance();
    o.setIsStatusberichtEnabled(true);
    const QString longFrei(170, u'l');
    startMain({{"Jörg", "00491701111111", "Grüße €", ""},
               {"Lang", "01702222222", longFrei, ""},
               {"Ohne", "", "x", ""},
               {"Kaputt", "0170abc", "x", ""},
               {"", "00491703333333", "", ""}},
              "%name%%frei1%");
    QVERIFY(m_provider.setBalance(m_provider.demoEmail(), 5000));
    m_main->refreshCredits();
    QTRY_COMPARE(m_main->creditBalance(), 5000);

    qint64 total = -1;
    QStringList notes;
    QString foot;
    m_prompter->queueButton(QMessageBox::Yes);
    m_prompter->queueDialog([&](QDialog* d) {
        auto* preview = static_cast<frmBulkPreview*>(d);
        d->show();
        if (!QTest::qWaitFor([preview] { return preview->totalsComplete(); }, 10000))
            return -1;
        auto* view = d->findChild<QTableView*>("tvPreview");
        for (int r = 0; r < view->model()->rowCount(); ++r)
            notes << view->model()->index(r, BulkPreviewModel::ColNote).data().toString();
        total = preview->preview().totals().credits;
        foot = d->findChild<QLabel*>("lblTotals")->text();
        QTest::mouseClick(d->findChild<QPushButton*>("cmdSend"), Qt::LeftButton);
        return d->result();
    });
    m_main->sendAction();
    QCOMPARE(notes.size(), 5);
    QVERIFY(notes[0].isEmpty() && notes[1].isEmpty());
    QCOMPARE(notes[2], BulkPreview::refusalText(BulkPreview::Refusal::NoNumber));
    QCOMPARE(notes[3], BulkPreview::refusalText(BulkPreview::Refusal::InvalidNumber));
    QCOMPARE(notes[4], BulkPreview::refusalText(BulkPreview::Refusal::EmptyText));
    // Jörg: 1 SMS; Lang: 174 characters cut into 2; 11 credits each with the status report.
    QCOMPARE(total, 33);
    QVERIFY2(foot.startsWith("Gesamt: 33 Credits für 3 SMS an 2 Empfänger, 3 Einträge werden abgewiesen - "
                             "Guthaben: 5.000 Credits"),
             qPrintable(foot));
    QTRY_COMPARE_WITH_TIMEOUT(log()->findChild<QLabel*>("lblSend")->text(), QString("Vorgang abgeschlossen"),
                              15000);
    QTRY_VERIFY_WITH_TIMEOUT(m_main->sender().engine().isIdle(), 15000);
    // Two parts of "Lang", one of "Jörg"; the invalid number and the empty text reach the
    // gateway as before and are refused there.
    QCOMPARE(m_provider.receivedBodies("SendSMS").size(), 5);
    QCOMPARE(m_provider.balance(m_provider.demoEmail()), 5000 - 33);
}
