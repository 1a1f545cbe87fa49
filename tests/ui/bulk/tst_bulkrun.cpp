#include "VelmoraResources.h"
#include "bulk/BulkPace.h"
#include "bulk/MsmsFile.h"
#include "bulk/MultiSmsList.h"
#include "bulk/OptOutList.h"
#include "common/MainFixture.h"
#include "common/ScriptedPrompter.h"
#include "common/TestHooks.h"
#include "core/Branding.h"
#include "core/QuitGate.h"
#include "core/cOptionen.h"
#include "core/mOptionen.h"
#include "gateway/SendRequest.h"
#include "journal/BulkResume.h"
#include "journal/JournalRecorder.h"
#include "journal/SendJournal.h"
#include "send/SendEngine.h"
#include "ui/bulk/BulkPreviewModel.h"
#include "ui/bulk/MultiSmsSide.h"
#include "ui/bulk/frmBulkPreview.h"
#include "ui/bulk/frmMultiSMS.h"
#include "ui/bulk/frmMultiSMSLog.h"
#include "ui/main/SendController.h"
#include "ui/main/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTableView>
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
    void cancelLeavesEachMessageWhole_data();
    void cancelLeavesEachMessageWhole();
    void reimportedListOffersItsInterruptedRun();
    void startUpNoticeOfInterruptedRun_data();
    void startUpNoticeOfInterruptedRun();
    void startUpNoticeSaysWhereARunCanGoOn_data();
    void startUpNoticeSaysWhereARunCanGoOn();
    void repeatOfAFinishedListIsAsked_data();
    void repeatOfAFinishedListIsAsked();
    void optOutListEditedAndHonoured();
    void paceSetInTheWindowSpacesRequests();
    void keyboardOnlyRun();
    void resumeQuestionsCountInGerman_data();
    void resumeQuestionsCountInGerman();
    void secondRunRefusedWhileRunning();
    void silentGatewayDoesNotStopTheRun();
    void closeDuringRunPostsNothingMore();
    void senderQuestionPerRequest();
    void scheduledRunCarriesJob();
    void bulkWindowFollowsBulkMode();
    void previewIsAButtonNotAStep();
    void previewFiguresAreWhatTheGatewayCharges();

private:
    void startMain(const QList<Entry>& entries, const QString& text);
    frmMultiSMSLog* log() const { return side()->progressWindow(); }
    MultiSmsSide* side() const { return static_cast<MultiSmsSide*>(m_main->bulkSide()); }
    void waitForReplies(int lines);
    void cutShortAfterFirstRequest();

    static ProviderProcess& provider() { return MainFixture::provider(); }

    std::unique_ptr<MainFixture> m_fx;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<frmMain> m_main;
};

void TestBulkRun::initTestCase() {
    initVelmoraResources();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    provider();
}

void TestBulkRun::init() {
    m_fx = std::make_unique<MainFixture>();
    QVERIFY(m_fx->isReady());
    Branding::fixProductName();
    cOptionen& o = mOptionen::instance();
    o.setUsername(provider().demoEmail());
    o.setKennwort(provider().demoPassword());
    QVERIFY(provider().setBalance(provider().demoEmail(), 100000));
    provider().clearReceived();
    provider().clearFaults();
    m_prompter = std::make_unique<ScriptedPrompter>();
}

void TestBulkRun::cleanup() {
    m_main.reset();
    m_prompter.reset();
    TestHooks::resetAll();
    m_fx.reset();
}

// Sends the list of the bulk window and cancels while its first request is on the wire: the run
// ends with that request's message alone sent.
void TestBulkRun::cutShortAfterFirstRequest() {
    QVERIFY(provider().setFault("SendSMS", "delay:1200", 1));
    m_prompter->queueButton(QMessageBox::Yes);
    m_main->sendAction();
    QTest::mouseClick(log()->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(log()->findChild<QLabel*>("lblSend")->text(), QString("Vorgang abgeschlossen"),
                              15000);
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
    const int countQueriesBefore = provider().receivedTargets("SmsCount").size();
    m_prompter->queueButton(QMessageBox::Yes);
    m_main->sendAction();

    QCOMPARE(m_prompter->messages().size(), 1);
    QCOMPARE(m_prompter->messages().first().text, SendRequest::massSendQuestion(4));
    // Two requests, one reply of three messages each, a line for each skipped entry and,
    // once every request has ended, the summary. Carla's number has no prefix: completing it
    // by dropping its first digit would reach a stranger.
    waitForReplies(9);
    const QList<QByteArray> bodies = provider().receivedBodies("SendSMS");
    QCOMPARE(bodies.size(), 2);
    const QList<QByteArray> numbers = {"00491701234567", "00491701234567"};
    const QList<QByteArray> names = {"Anna%20Beispiel", "Bernd%20%26%20Co"};
    const QList<QByteArray> texts = {"Hallo%20Anna%20Beispiel,%20Ihr%20Termin:%20Montag%20%25Name%25",
                                     "Hallo%20Bernd%20%26%20Co,%20Ihr%20Termin:%20Dienstag%20%25Name%25"};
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
    QCOMPARE(recipients.size(), 2);
    QVERIFY(recipients[0].contains("00491701234567"));
    QVERIFY2(lines[0].endsWith(" - Ergebnis: 2 bestätigt, 0 abgelehnt, 2 nicht gesendet, 0 unklar"),
             qPrintable(lines[0]));
    QVERIFY2(
        lines[1].endsWith("Rufnummer ungültig: \"Carla\" (1701234567) - der Eintrag wurde übersprungen."),
        qPrintable(lines[1]));
    QVERIFY(lines[2].contains("Keine Rufnummer für \"Ohne Nummer\""));
    QVERIFY(lines[3].contains("Ihr Guthaben"));
    QVERIFY(lines[5].contains("00491701234567"));

    auto* lblSend = log()->findChild<QLabel*>("lblSend");
    QCOMPARE(lblSend->text(), QString("Vorgang abgeschlossen"));
    QCOMPARE(log()->findChild<QPushButton*>("cmdClose")->text(), QString("Schliessen"));
    auto* bar = log()->findChild<QProgressBar*>("pBar");
    QCOMPARE(bar->maximum(), 4 + 3);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(log()->windowTitle(), QString("Ihre Nachrichten werden verschickt"));
    // The balance is asked again when the run ends.
    QTRY_VERIFY(provider().receivedTargets("SmsCount").size() > countQueriesBefore);
    QVERIFY(m_main->isMultiSmsMode());

    // "Schliessen" hides the window; the next run shows it again in its starting state.
    QTest::mouseClick(log()->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    QVERIFY(!log()->isVisible());
}

void TestBulkRun::cancelDuringFirstRequest() {
    startMain({{"A", "0049170111", "", ""}, {"B", "0049170222", "", ""}, {"C", "0049170333", "", ""}},
              "Hallo %name%");
    QVERIFY(provider().setFault("SendSMS", "delay:1200", 1));
    m_prompter->queueButton(QMessageBox::Yes);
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
    QCOMPARE(provider().receivedBodies("SendSMS").size(), 1);
    QVERIFY(fieldsOf(provider().receivedBodies("SendSMS").first()).value("empfaenger") == "0049170111");
    const QStringList lines = logLines(log());
    QCOMPARE(lines.last(), QString("!!!! Abbruch durch User"));
    // The skipped entries count as not sent, and the summary says the run was cut short; the
    // journal has them as not sent, so the list offers them again.
    QVERIFY2(lines.first().endsWith(
                 " - Abgebrochen – Ergebnis: 1 bestätigt, 0 abgelehnt, 2 nicht gesendet, 0 unklar"),
             qPrintable(lines.first()));
    QVERIFY(lines.at(1).contains("Ihr Guthaben"));
    m_main->sender().journal().commit();
    const QList<JournalEntry> rows = SendJournal(m_fx->dir.filePath("journal.sqlite")).entries();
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

void TestBulkRun::cancelLeavesEachMessageWhole_data() {
    QTest::addColumn<int>("longEntry");   // the entry whose message takes two SMS
    QTest::addColumn<QList<int>>("sent"); // requests per entry
    // Its second part waits behind the first when the cancel comes: it still goes out.
    QTest::newRow("long message on the wire") << 0 << QList<int>{2, 0, 0};
    // The next message, built while the first is on the wire, waits whole behind it: it is
    // taken back whole.
    QTest::newRow("long message waiting behind") << 1 << QList<int>{1, 0, 0};
}

// A cancel while the first request is on the wire never cuts a message in two, and nothing
// waiting behind that request goes out.
void TestBulkRun::cancelLeavesEachMessageWhole() {
    QFETCH(int, longEntry);
    QFETCH(QList<int>, sent);
    QList<Entry> entries{
        {"A", "0049170111", "", ""}, {"B", "0049170222", "", ""}, {"C", "0049170333", "", ""}};
    entries[longEntry].frei1 = QString(170, u'x');
    startMain(entries, "Hallo %name% %frei1%");
    cutShortAfterFirstRequest();
    QVERIFY(m_main->sender().engine().isIdle());
    QHash<QByteArray, int> perNumber;
    for (const QByteArray& body : provider().receivedBodies("SendSMS"))
        ++perNumber[fieldsOf(body).value(QStringLiteral("empfaenger"))];
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(perNumber.value(entries[i].number.toLatin1()), sent[i]);
    // Every row has its end: sent ones confirmed, the others not sent because of the cancel.
    m_main->sender().journal().commit();
    for (const JournalEntry& row : SendJournal(m_fx->dir.filePath("journal.sqlite")).entries()) {
        const bool wasSent = sent[row.entryIndex] > 0;
        QCOMPARE(row.outcome, wasSent ? JournalOutcome::Confirmed : JournalOutcome::NotSent);
        if (!wasSent)
            QCOMPARE(row.reply, MultiSmsSide::cancelledReply());
    }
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

// A list that was imported and never saved is known by its entries: imported again after an
// interrupted run, its run is offered for continuing as a saved list's would be.
void TestBulkRun::reimportedListOffersItsInterruptedRun() {
    const QString cards = m_fx->dir.filePath("kunden.vcf");
    {
        QFile f(cards);
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (const char* card : {"Anna;0170 1110001", "Bernd;0170 1110002", "Carla;0170 1110003"}) {
            const QList<QByteArray> fields = QByteArray(card).split(';');
            f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + fields[0] + "\r\nTEL;TYPE=CELL:" + fields[1] +
                    "\r\nEND:VCARD\r\n");
        }
    }
    const auto importCards = [&] {
        m_prompter->queuePath(cards);
        m_prompter->queuePress(QStringLiteral("cmdImport")); // each contact's mobile number
        m_prompter->queueButton(QMessageBox::Ok);            // the import's report
        side()->multiSms()->toolAction(QStringLiteral("import"))->trigger();
    };
    startMain({}, "Hallo %name%");
    importCards();
    QCOMPARE(side()->multiSms()->list().count(), 3);
    cutShortAfterFirstRequest();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(provider().receivedBodies("SendSMS").size(), 1);

    m_main.reset();
    m_prompter->clear();
    startMain({}, "Hallo %name%");
    m_prompter->queueButton(QMessageBox::No); // not continued now
    importCards();
    const auto messages = m_prompter->messages();
    QCOMPARE(messages.size(), 2);
    QVERIFY2(messages[1].text.startsWith("Der Massenversand dieser Liste vom"), qPrintable(messages[1].text));
    QCOMPARE(provider().receivedBodies("SendSMS").size(), 1);
}

// A saved list's run cut short is named at the next start. "Ja" continues it in the bulk window
// without asking again (only the send confirmation, which counts what is left); "Nein" names it
// again at the start after; "Verwerfen" never. Nobody gets the message twice.
void TestBulkRun::startUpNoticeOfInterruptedRun_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("sentAfter");
    QTest::addColumn<bool>("noticedAgain");
    QTest::newRow("continued") << int(QMessageBox::Yes) << 3 << false;
    QTest::newRow("later") << int(QMessageBox::No) << 1 << true;
    QTest::newRow("dropped") << int(QMessageBox::Discard) << 1 << false;
}

void TestBulkRun::startUpNoticeOfInterruptedRun() {
    QFETCH(int, answer);
    QFETCH(int, sentAfter);
    QFETCH(bool, noticedAgain);
    const QString list = m_fx->dir.filePath("kunden.msms");
    QVERIFY(MsmsFile::save(list, {{1, "Anna", "0049170111", "", ""},
                                  {2, "Bernd", "0049170222", "", ""},
                                  {3, "Carla", "0049170333", "", ""}}));
    startMain({}, "Hallo %name%");
    m_main->openListFile(list);
    QVERIFY(m_prompter->messages().isEmpty());
    cutShortAfterFirstRequest();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(logLines(log()).first().contains("Ergebnis: 1 bestätigt"), 15000);
    QCOMPARE(provider().receivedBodies("SendSMS").size(), 1);

    // The old window's journal writer lives on until its engine has gone: its rows are handed over first.
    const auto restart = [&] {
        m_main->sender().journal().commit();
        m_main.reset();
        m_prompter->clear();
        m_main = std::make_unique<frmMain>();
        m_main->show();
    };
    restart();
    m_prompter->queueButton(QMessageBox::StandardButton(answer));
    m_prompter->queueButton(QMessageBox::Yes); // the send confirmation of a continued run
    m_main->noticeInterruptedRuns();
    auto messages = m_prompter->messages();
    QVERIFY(!messages.isEmpty());
    QVERIFY2(
        messages[0].text.startsWith("Ein Massenversand wurde unterbrochen.\r\n\r\nListe: „" + list + "“"),
        qPrintable(messages[0].text));
    QVERIFY2(messages[0].text.contains("Text: „Hallo %name%“\r\n1 bereits versendet oder vom SMS Gateway "
                                       "abgelehnt, 2 noch nicht."),
             qPrintable(messages[0].text));
    QCOMPARE(messages[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Discard);
    if (answer == QMessageBox::Yes) {
        QTRY_COMPARE_WITH_TIMEOUT(provider().receivedBodies("SendSMS").size(), sentAfter, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(log()->findChild<QLabel*>("lblSend")->text(),
                                  QString("Vorgang abgeschlossen"), 15000);
        messages = m_prompter->messages();
        QCOMPARE(messages.size(), 2); // the list's own question is not asked again
        QVERIFY2(messages[1].text.contains("Wollen Sie die 2 Nachrichten"), qPrintable(messages[1].text));
    } else {
        QCOMPARE(messages.size(), 1);
        QVERIFY(!m_main->isMultiSmsMode());
    }
    QSet<QByteArray> numbers;
    for (const QByteArray& body : provider().receivedBodies("SendSMS"))
        numbers.insert(fieldsOf(body).value("empfaenger"));
    QCOMPARE(numbers.size(), provider().receivedBodies("SendSMS").size());
    QCOMPARE(provider().receivedBodies("SendSMS").size(), sentAfter);

    restart();
    m_prompter->queueButton(QMessageBox::No);
    m_main->noticeInterruptedRuns();
    QCOMPARE(m_prompter->messages().size(), noticedAgain ? 1 : 0);
}

// A run that the window cannot continue by itself is named with what the user can do; one with
// nobody left is not named and is closed.
void TestBulkRun::startUpNoticeSaysWhereARunCanGoOn_data() {
    QTest::addColumn<QString>("listFile"); // "" = not saved; "*" = the changed kunden.msms
    QTest::addColumn<QString>("hint");
    QTest::newRow("not saved") << ""
                               << "Liste: nicht gespeichert\r\n";
    QTest::newRow("file changed") << "*"
                                  << "Die Datei fehlt oder enthält inzwischen eine andere Liste";
    QTest::newRow("velmora-send table") << "kunden.csv"
                                        << "Der Versand lief mit velmora-send";
}

void TestBulkRun::startUpNoticeSaysWhereARunCanGoOn() {
    QFETCH(QString, listFile);
    QFETCH(QString, hint);
    const QList<MultiSmsEntry> entries = {{1, "Anna", "0049170111", "", ""},
                                          {2, "Bernd", "0049170222", "", ""}};
    QString path =
        listFile.isEmpty() ? QString() : m_fx->dir.filePath(listFile == "*" ? "kunden.msms" : listFile);
    if (listFile == "*")
        QVERIFY(MsmsFile::save(path, entries.mid(1)));
    {
        SendJournal journal(m_fx->dir.filePath("journal.sqlite"));
        for (const QString& id : {QString("offen"), QString("fertig")}) {
            JournalRun run;
            run.runId = id;
            run.listKey = BulkResume::listKey(path, entries);
            run.textTemplate = "Hallo %name%";
            run.entryCount = id == "offen" ? 2 : 1;
            QVERIFY(journal.beginRun(run));
            JournalEntry row = JournalEntry::request("Anna", "0049170111", "Hallo Anna", 1, 1, 9, "test", {});
            row.runId = id;
            row.entryIndex = 0;
            row.outcome = JournalOutcome::Confirmed;
            QVERIFY(journal.record(row) > 0);
        }
    }
    startMain({}, "");
    m_prompter->queueButton(QMessageBox::Ok);
    m_main->noticeInterruptedRuns();
    const auto messages = m_prompter->messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].text.contains(hint), qPrintable(messages[0].text));
    QVERIFY2(messages[0].text.contains("1 bereits versendet oder vom SMS Gateway abgelehnt, 1 noch nicht."),
             qPrintable(messages[0].text));
    QCOMPARE(messages[0].buttons, QMessageBox::Ok | QMessageBox::Discard);
    SendJournal journal(m_fx->dir.filePath("journal.sqlite"));
    const QList<JournalRun> open = journal.openRuns();
    QCOMPARE(open.size(), 1);
    QCOMPARE(open[0].runId, QString("offen"));
}

// The same list with the same text again within the hours set in the window ("Wiederholschutz")
// goes out only when the user says so; another text, or no hours, is no repeat.
void TestBulkRun::repeatOfAFinishedListIsAsked_data() {
    QTest::addColumn<int>("hours");
    QTest::addColumn<QString>("secondText");
    QTest::addColumn<int>("answer"); // 0: not asked
    QTest::addColumn<int>("sentAfter");
    QTest::newRow("asked, declined") << 24 << "Hallo %name%" << int(QMessageBox::No) << 2;
    QTest::newRow("asked, sent again") << 24 << "Hallo %name%" << int(QMessageBox::Yes) << 4;
    QTest::newRow("another text") << 24 << "Guten Tag %name%" << 0 << 4;
    QTest::newRow("only unfinished runs") << 0 << "Hallo %name%" << 0 << 4;
}

void TestBulkRun::repeatOfAFinishedListIsAsked() {
    QFETCH(int, hours);
    QFETCH(QString, secondText);
    QFETCH(int, answer);
    QFETCH(int, sentAfter);
    startMain({{"A", "0049170111", "", ""}, {"B", "0049170222", "", ""}}, "Hallo %name%");
    side()->multiSms()->findChild<QSpinBox*>("spnRerun")->setValue(hours);
    m_prompter->queueButton(QMessageBox::Yes);
    m_main->sendAction();
    QTRY_VERIFY_WITH_TIMEOUT(!side()->isRunning() && m_main->sender().engine().isIdle(), 15000);
    QCOMPARE(provider().receivedBodies("SendSMS").size(), 2);

    m_prompter->clear();
    m_main->setSmsText(secondText);
    m_prompter->queueButton(QMessageBox::Yes); // the send confirmation
    if (answer)
        m_prompter->queueButton(QMessageBox::StandardButton(answer));
    m_main->sendAction();
    const auto messages = m_prompter->messages();
    QCOMPARE(messages.size(), answer ? 2 : 1);
    if (answer) {
        QVERIFY2(messages[1].text.startsWith("Diese Liste ging am ") &&
                     messages[1].text.contains("schon mit diesem Text hinaus (2 erreicht"),
                 qPrintable(messages[1].text));
        QCOMPARE(messages[1].buttons, QMessageBox::Yes | QMessageBox::No);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!side()->isRunning() && m_main->sender().engine().isIdle(), 15000);
    QCOMPARE(provider().receivedBodies("SendSMS").size(), sentAfter);
}

// The list is kept from the bulk window; a typo is refused rather than saved, and a run skips
// every number on it.
void TestBulkRun::optOutListEditedAndHonoured() {
    startMain({{"A", "0049170111", "", ""}, {"B", "01701234567", "", ""}}, "Hallo %name%");
    bool typoRefused = false;
    m_prompter->queueDialog([&](QDialog* d) {
        auto* text = d->findChild<QPlainTextEdit*>("txtNumbers");
        text->setPlainText("0170 123456x\n");
        QTest::mouseClick(d->findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        typoRefused = !m_prompter->messages().isEmpty() && !QFile::exists(OptOutList::defaultPath());
        text->setPlainText("+49 170 1234567\n");
        QTest::mouseClick(d->findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        return d->result();
    });
    QTest::mouseClick(side()->multiSms()->findChild<QPushButton*>("cmdOptOut"), Qt::LeftButton);
    QVERIFY(typoRefused);
    OptOutList saved;
    QVERIFY(saved.load());
    QCOMPARE(saved.numbers(), QStringList{"00491701234567"});

    m_prompter->queueButton(QMessageBox::Yes);
    m_main->sendAction();
    waitForReplies(3 + 1 + 1); // one reply, the skipped entry and the summary
    const QList<QByteArray> bodies = provider().receivedBodies("SendSMS");
    QCOMPARE(bodies.size(), 1);
    QCOMPARE(fieldsOf(bodies.first()).value("empfaenger"), QByteArray("0049170111"));
    const QStringList lines = logLines(log());
    QVERIFY2(lines.at(1).endsWith("Sperrliste: \"B\" (00491701234567) - der Eintrag wurde übersprungen."),
             qPrintable(lines.at(1)));
}

// The pace chosen in the bulk window is kept and spaces the run's requests.
void TestBulkRun::paceSetInTheWindowSpacesRequests() {
    startMain({{"A", "0049170111", "", ""}, {"B", "0049170222", "", ""}, {"C", "0049170333", "", ""}},
              "Hallo %name%");
    auto* pace = side()->multiSms()->findChild<QSpinBox*>("spnPace");
    QCOMPARE(pace->text(), QStringLiteral("ohne Pause"));
    pace->setValue(300); // one request every 200 ms
    QCOMPARE(BulkPace::storedPerMinute(), 300);
    SendJournal& journal = m_main->sender().journal().journal();
    const qint64 before = journal.entries().isEmpty() ? 0 : journal.entries().first().id;
    m_prompter->queueButton(QMessageBox::Yes);
    m_main->sendAction();
    waitForReplies(9 + 1);
    QList<QDateTime> times;
    for (const JournalEntry& e : journal.entries()) {
        if (e.id > before)
            times.prepend(e.time);
    }
    QCOMPARE(times.size(), 3);
    for (int i = 1; i < times.size(); ++i)
        QVERIFY2(times.at(i - 1).msecsTo(times.at(i)) >= 200,
                 qPrintable(QString::number(times.at(i - 1).msecsTo(times.at(i)))));
}

// Tab until the focus is on the wanted control; false when it never comes (not in the Tab
// order). Real key events to whatever has the focus, as a keyboard user's would be.
static bool tabTo(QWidget* window, const char* name) {
    for (int i = 0; i < 80; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus->objectName() == QLatin1String(name))
            return true;
        QTest::keyClick(focus ? focus : window, Qt::Key_Tab);
    }
    return false;
}

// From an empty list to "Vorgang abgeschlossen" with the keyboard alone: entries typed and
// added, the preview looked at and closed, the send button pressed.
void TestBulkRun::keyboardOnlyRun() {
    startMain({}, "Hallo %name%");
    frmMultiSMS* bulk = side()->multiSms();
    bulk->activateWindow();
    QApplication::setActiveWindow(bulk);
    bulk->findChild<QLineEdit*>("txtName")->setFocus(Qt::TabFocusReason);
    for (const auto& [name, number] : {std::pair{"Anna", "0049170111"}, std::pair{"Bernd", "0049170222"}}) {
        QVERIFY(tabTo(bulk, "txtName"));
        QTest::keyClicks(QApplication::focusWidget(), name);
        QVERIFY(tabTo(bulk, "txtNummer"));
        QTest::keyClicks(QApplication::focusWidget(), number);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    }
    QCOMPARE(bulk->list().count(), 2);

    QVERIFY(tabTo(bulk, "cmdPreview"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QPointer<frmBulkPreview> preview = side()->previewWindow();
    QVERIFY(preview);
    QApplication::setActiveWindow(preview);
    preview->findChild<QTableView*>("tvPreview")->setFocus(Qt::TabFocusReason);
    QVERIFY(tabTo(preview, "cmdCancel")); // Tab leaves the table
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_VERIFY(!preview);

    QApplication::setActiveWindow(m_main.get());
    m_main->activateWindow();
    m_prompter->queueButton(QMessageBox::Yes);
    QVERIFY(tabTo(m_main.get(), "tbSend"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_VERIFY(log());
    QTRY_COMPARE_WITH_TIMEOUT(log()->findChild<QLabel*>("lblSend")->text(), QString("Vorgang abgeschlossen"),
                              15000);
    QCOMPARE(provider().receivedBodies("SendSMS").size(), 2);
}

void TestBulkRun::secondRunRefusedWhileRunning() {
    startMain({{"A", "0049170111", "", ""}, {"B", "0049170222", "", ""}}, "Hallo");
    QVERIFY(provider().setFault("SendSMS", "delay:600", 1));
    m_prompter->queueButton(QMessageBox::Yes);
    m_main->sendAction();
    QVERIFY(side()->isRunning());
    m_prompter->queueButton(QMessageBox::Yes);
    m_main->sendAction();
    waitForReplies(6 + 1); // and the summary
    const QList<QByteArray> bodies = provider().receivedBodies("SendSMS");
    QCOMPARE(bodies.size(), 2);
    // The second press neither sent anything nor took the running action's password away.
    for (const QByteArray& body : bodies)
        QCOMPARE(fieldsOf(body).value("kennwort"), provider().demoPassword().toLatin1());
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
    QVERIFY(provider().setFault("SendSMS", "noanswer", 2));
    m_prompter->queueButton(QMessageBox::Yes);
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
    const QList<QByteArray> bodies = provider().receivedBodies("SendSMS");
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
    QVERIFY(provider().setFault("SendSMS", "delay:800", 1));
    m_prompter->queueButton(QMessageBox::Yes);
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
    QCOMPARE(provider().receivedBodies("SendSMS").size(), 1);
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
    m_prompter->queueButton(QMessageBox::Yes); // A
    m_prompter->queueButton(QMessageBox::No);  // B
    m_prompter->queueButton(QMessageBox::Yes); // C
    m_main->sendAction();
    // Two replies of three messages, the line of the declined one and the summary.
    waitForReplies(6 + 1 + 1);
    const auto messages = m_prompter->messages();
    QCOMPARE(messages.size(), 4);
    for (int i = 1; i < 4; ++i) {
        QCOMPARE(messages[i].title, SendRequest::kSenderQuestionTitle);
        QCOMPARE(messages[i].text, SendRequest::kSenderQuestion);
    }
    const QList<QByteArray> bodies = provider().receivedBodies("SendSMS");
    QCOMPARE(bodies.size(), 2);
    QCOMPARE(fieldsOf(bodies[0]).value("empfaenger"), QByteArray("0049170111"));
    QCOMPARE(fieldsOf(bodies[1]).value("empfaenger"), QByteArray("0049170333"));
    // The declined message is not sent, and the log, the summary and the journal say so.
    const QStringList lines = logLines(log());
    QVERIFY2(lines.first().endsWith("Ergebnis: 2 bestätigt, 0 abgelehnt, 1 nicht gesendet, 0 unklar"),
             qPrintable(lines.first()));
    const QString declined = SendController::senderDeclinedText("B", "0049170222");
    QCOMPARE(lines.filter(" - nicht gesendet – " + declined).size(), 1);
    m_main->sender().journal().commit();
    const QList<JournalEntry> rows = SendJournal(m_fx->dir.filePath("journal.sqlite")).entries();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(1).recipientNumber, QString("0049170222"));
    QCOMPARE(rows.at(1).entryIndex, 1);
    QCOMPARE(rows.at(1).outcome, JournalOutcome::NotSent);
    QCOMPARE(rows.at(1).reply, declined);
    QCOMPARE(rows.at(0).outcome, JournalOutcome::Confirmed);
    QCOMPARE(rows.at(2).outcome, JournalOutcome::Confirmed);
}

void TestBulkRun::scheduledRunCarriesJob() {
    startMain({{"A", "0049170111", "", ""}, {"B", "0049170222", "", ""}}, "Termin");
    CCronjob job;
    job.setStartTime("2030-01-02 08:00:00");
    job.setCronString("0 8 * * 1");
    job.setEndTime("2030-12-31 23:59:00");
    m_prompter->queueButton(QMessageBox::Yes);
    m_main->sendScheduled(job);
    QTRY_COMPARE_WITH_TIMEOUT(provider().receivedBodies("CronSMS").size(), 2, 15000);
    QCOMPARE(provider().receivedBodies("SendSMS").size(), 0);
    for (const QByteArray& body : provider().receivedBodies("CronSMS")) {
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

// "Ja" starts the run, with no window in between; the preview is a button of the bulk window
// that asks for the balance when it opens and sends nothing when closed.
void TestBulkRun::previewIsAButtonNotAStep() {
    startMain({{"A", "0049170111", "", ""}, {"B", "0049170222", "", ""}}, "Hallo %name%");
    m_prompter->queueButton(QMessageBox::Yes);
    m_main->sendAction();
    waitForReplies(6 + 1); // and the summary
    QCOMPARE(provider().receivedBodies("SendSMS").size(), 2);
    for (const auto& r : m_prompter->records())
        QVERIFY2(r.kind != QLatin1String("dialog"), qPrintable(r.text));

    const int countQueriesBefore = provider().receivedTargets("SmsCount").size();
    QTest::mouseClick(side()->multiSms()->findChild<QPushButton*>("cmdPreview"), Qt::LeftButton);
    QPointer<frmBulkPreview> preview = side()->previewWindow();
    QVERIFY(preview && preview->isVisible());
    QTRY_VERIFY(provider().receivedTargets("SmsCount").size() > countQueriesBefore);
    QTest::mouseClick(preview->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    QTRY_VERIFY(!preview);
    QVERIFY(!side()->isRunning());
    QCOMPARE(provider().receivedBodies("SendSMS").size(), 2);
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
    // Changed after the window last asked: the preview asks again.
    QVERIFY(provider().setBalance(provider().demoEmail(), 5000));

    QTest::mouseClick(side()->multiSms()->findChild<QPushButton*>("cmdPreview"), Qt::LeftButton);
    frmBulkPreview* preview = side()->previewWindow();
    QVERIFY(preview);
    QTRY_VERIFY(preview->totalsComplete());
    auto* lblTotals = preview->findChild<QLabel*>("lblTotals");
    QTRY_VERIFY2(lblTotals->text().contains("Guthaben: 5.000 Credits"), qPrintable(lblTotals->text()));
    const QString foot = lblTotals->text();
    QStringList notes;
    auto* view = preview->findChild<QTableView*>("tvPreview");
    for (int r = 0; r < view->model()->rowCount(); ++r)
        notes << view->model()->index(r, BulkPreviewModel::ColNote).data().toString();
    const qint64 total = preview->preview().totals().credits;
    // "Senden …" is the send button's action, with its question.
    m_prompter->queueButton(QMessageBox::Yes);
    QTest::mouseClick(preview->findChild<QPushButton*>("cmdSend"), Qt::LeftButton);
    QTRY_VERIFY(side()->isRunning() || log());
    QCOMPARE(m_prompter->messages().last().text, SendRequest::massSendQuestion(5));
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
    QCOMPARE(provider().receivedBodies("SendSMS").size(), 5);
    QCOMPARE(provider().balance(provider().demoEmail()), 5000 - 33);
}
