/*
 * Checks the journal that the send path writes into an SQLite file: one row per request with
 * recipient, part, cost, endpoint, scheduled start and final outcome, and never the password
 * bytes, in the main file or its -wal file. init points SendJournal's default path into the
 * fixture directory and resets the one-time journal warning, so rows and warnings never carry over
 * between tests. Later tests write rows directly through SendJournal and open the journal window
 * (frmGesendet) over them, driving its outcome, number and text filters, its CSV export, the
 * resend to failed recipients of a bulk run, and the opt-out list. The continue offer for a
 * cancelled bulk run is checked by cancelling a real run and opening its list file again.
 */
#include "bulk/MsmsFile.h"
#include "bulk/MultiSmsList.h"
#include "bulk/OptOutList.h"
#include "common/ChildByName.h"
#include "common/MainFixture.h"
#include "common/ScriptedPrompter.h"
#include "common/TestHooks.h"
#include "controls/ToolbarButton.h"
#include "journal/BulkResume.h"
#include "journal/SendJournal.h"
#include "schedule/CCronjob.h"
#include "send/SendEngine.h"
#include "ui/bulk/MultiSmsSide.h"
#include "ui/bulk/frmMultiSMS.h"
#include "ui/bulk/frmMultiSMSLog.h"
#include "ui/journal/JournalTableModel.h"
#include "ui/journal/frmGesendet.h"
#include "ui/main/SendController.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUrlQuery>

// The journal as the main window's send path writes it, against the stand-in: one row per
// request with its outcome, never the password, a journal that cannot be written costs one
// warning and no message, and the "Gesendet" window lists, filters and exports it.
class tst_sentJournal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowPerRequestWithItsOutcome_data();
    void rowPerRequestWithItsOutcome();
    void unwritableJournalWarnsOnceAndSendsAnyway();
    void windowListsFiltersAndExports();
    void windowShowsEachRowAsItIs_data();
    void windowShowsEachRowAsItIs();
    void cancelledRunIsContinuedOnReopen_data();
    void cancelledRunIsContinuedOnReopen();
    void resendToFailedOfARun_data();
    void resendToFailedOfARun();
    void numbersOfRowsGoOntoTheOptOutList();

private:
    // One provider process shared by all tests; initTestCase calls this once so it exists before
    // the first window opens.
    ProviderProcess& provider() { return MainFixture::provider(); }
    // Sets the fields directly rather than by typing, always with prefix G170 and number 1234567,
    // so every journal row's number is 00491701234567.
    static void compose(frmMain* w, const QString& name, const QString& text);
    // Under the fixture's directory; init makes it SendJournal's default path, so the window and
    // the tests read the same file.
    QString journalPath() const { return m_fx->dir.filePath(QStringLiteral("data/velmora/journal.sqlite")); }
    // The raw bytes of the journal and its -wal file together, used to search for the password.
    QByteArray journalBytes() const;

    std::unique_ptr<MainFixture> m_fx;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void tst_sentJournal::initTestCase() {
    initVelmoraResources();
    provider();
}

void tst_sentJournal::init() {
    // Faults and received requests are cleared, and the balance raised to 100000 so no test is
    // stopped by the balance check.
    provider().clearFaults();
    provider().clearReceived();
    QVERIFY(provider().setBalance(provider().demoEmail(), 100000));
    m_fx = std::make_unique<MainFixture>();
    m_fx->logIn();
    // Set before any window opens, so every send writes its rows to this file.
    SendJournal::setDefaultPathForTests(journalPath());
    // The journal warning is shown only once; resetting it lets each test see it again.
    SendController::resetJournalWarningForTests();
    m_prompter = std::make_unique<ScriptedPrompter>();
}

void tst_sentJournal::cleanup() {
    m_prompter.reset();
    m_fx.reset();
    TestHooks::resetAll();
    provider().clearFaults();
}

void tst_sentJournal::compose(frmMain* w, const QString& name, const QString& text) {
    auto* prefix = child<QComboBox>(w, "cmbVorwahl");
    prefix->setCurrentIndex(prefix->findData(QStringLiteral("G170")));
    emit prefix->activated(prefix->currentIndex());
    // setEditText puts the name in as given, umlauts included, without typing.
    child<QComboBox>(w, "cmbName")->setEditText(name);
    child<QLineEdit>(w, "txtNummer")->setText(QStringLiteral("1234567"));
    w->setSmsText(text);
}

QByteArray tst_sentJournal::journalBytes() const {
    QByteArray all;
    // Recent writes may sit in the -wal file rather than the main file, so both are read; a file
    // that does not exist is skipped.
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        QFile f(journalPath() + suffix);
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

void tst_sentJournal::rowPerRequestWithItsOutcome_data() {
    QTest::addColumn<QString>("mode"); // the stand-in's fault, "drop", "cron" or ""
    QTest::addColumn<int>("parts");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("reply"); // part of the journalled reply
    QTest::newRow("success") << "" << 1 << "confirmed"
                             << "erfolgreich an das Gateway";
    QTest::newRow("success, two parts") << "" << 2 << "confirmed"
                                        << "erfolgreich an das Gateway";
    QTest::newRow("scheduled") << "cron" << 1 << "confirmed"
                               << "wurde angelegt.";
    // A reply: fault makes the provider answer with that text, which the journal records as
    // refused.
    QTest::newRow("refusal") << "reply:Ihr Guthaben reicht nicht aus." << 1 << "refused"
                             << "Ihr Guthaben reicht nicht aus.";
    // A 500 status, a missing answer and a closed or reset connection all end as unknown: the
    // message may or may not have gone out.
    QTest::newRow("server error") << "status:500" << 1 << "unknown"
                                  << "HTTP 500";
    QTest::newRow("no reply") << "noanswer" << 1 << "unknown"
                              << "";
    QTest::newRow("connection closed") << "closeafter" << 1 << "unknown"
                                       << "ohne Antwort";
    QTest::newRow("connection reset") << "resetafter" << 1 << "unknown"
                                      << "Verbindung";
    // A written drop file is its own outcome, with the folder as endpoint.
    QTest::newRow("drop file") << "drop" << 1 << "drop"
                               << "";
    // Local-server mode that writes no file: nothing went out.
    QTest::newRow("drop without folder") << "nofolder" << 1 << "notsent"
                                         << "Das Verzeichnis des Velmora Server fehlt.";
    // Local-server mode with no account chosen writes no file and is journalled as not sent.
    QTest::newRow("drop without account") << "noaccount" << 1 << "notsent"
                                          << "ein Konto auswählen";
}

void tst_sentJournal::rowPerRequestWithItsOutcome() {
    QFETCH(QString, mode);
    QFETCH(int, parts);
    QFETCH(QString, outcome);
    QFETCH(QString, reply);
    // A short send timeout lets failing cases settle quickly.
    SendController::setTimeoutMsForTests(300);
    if (mode == QLatin1String("noanswer")) {
        // A single send waits that long for a late reply before its fate is unclear.
        SendEngine::setTransferTimeoutMsForTests(1500);
        SendEngine::setLateReplyMsForTests(3000);
    }
    QTemporaryDir drops;
    // Three modes run in local-server mode; cron and the empty mode send to the provider.
    const bool drop = QStringList{"drop", "nofolder", "noaccount"}.contains(mode);
    const bool cron = mode == QLatin1String("cron");
    // nofolder uses "C:", which the window treats as no folder at all.
    const QString folder = mode == QLatin1String("nofolder") ? QStringLiteral("C:") : drops.path();
    if (drop) {
        cOptionen& o = mOptionen::instance();
        o.setXmlIsServerUsed(true);
        o.setXmlPfad(folder);
        // noaccount turns single-user off, so no account is chosen.
        o.setXmlSingleUser(mode != QLatin1String("noaccount"));
        o.setXmlUser(QStringLiteral("praxis"));
    } else if (!cron && !mode.isEmpty()) {
        // Every other non-empty mode is handed to the provider as a fault on SendSMS.
        QVERIFY(provider().setFault(QStringLiteral("SendSMS"), mode));
    }

    auto w = m_fx->openMain();
    // The one-part text holds an umlaut, the euro sign, & and %, so the journal must store it as
    // written, not encoded; 200 'q' make two parts.
    const QString text = parts == 1 ? QStringLiteral("Grüße an Anna, 5 € & 10 %") : QString(200, u'q');
    compose(w.get(), QStringLiteral("Anna Müller"), text);
    if (cron) {
        CCronjob job;
        job.setStartTime(QStringLiteral("2031-05-01 10:00:00"));
        job.setCronString(QStringLiteral("0"));
        job.setEndTime(QStringLiteral("0"));
        w->sendScheduled(job);
    } else {
        // The send action is called directly instead of clicking the toolbar.
        w->sendAction();
    }
    const QString endpoint = drop ? QString() : cron ? QStringLiteral("CronSMS") : QStringLiteral("SendSMS");
    if (!drop)
        QTRY_COMPARE_WITH_TIMEOUT(provider().receivedBodies(endpoint).size(), parts, 15000);
    // Waits until the engine is idle and no request lingers, so late replies have updated their
    // rows before they are read.
    QTRY_VERIFY_WITH_TIMEOUT(w->sender().engine().isIdle() && w->sender().engine().lingering() == 0, 15000);

    SendJournal journal(journalPath());
    QList<JournalEntry> rows;
    QTRY_VERIFY_WITH_TIMEOUT(
        (rows = journal.entries()).size() == parts && rows.first().outcome != JournalOutcome::Pending, 15000);
    // Index parts-1-i walks from oldest to newest, so i+1 is the part number: with two parts
    // rows.at(1) is part 1 and rows.at(0) part 2.
    for (int i = 0; i < parts; ++i) {
        const JournalEntry& row = rows.at(parts - 1 - i); // newest first
        QCOMPARE(JournalOutcomes::key(row.outcome), outcome);
        QVERIFY2(row.reply.contains(reply), qPrintable(row.reply));
        QCOMPARE(row.recipientName, QStringLiteral("Anna Müller"));
        QCOMPARE(row.recipientNumber, QStringLiteral("00491701234567"));
        QCOMPARE(row.part, i + 1);
        QCOMPARE(row.parts, parts);
        QVERIFY(row.costPerSms > 0);
        // A single send belongs to no bulk run, so its run id is empty.
        QVERIFY(row.runId.isEmpty());
        if (drop)
            QCOMPARE(row.endpoint, folder);
        else
            QCOMPARE(row.endpoint, provider().url(endpoint));
        // Only the scheduled case records a job start; the others leave it empty.
        QCOMPARE(row.jobStart, cron ? QStringLiteral("2031-05-01 10:00:00") : QString());
    }
    if (parts == 1)
        QCOMPARE(rows.first().text, text);
    else
        QCOMPARE(rows.last().text + rows.first().text, text);
    // The password appears in neither the main file nor the -wal file.
    QVERIFY(!journalBytes().contains(provider().demoPassword().toUtf8()));
    if (drop)
        QCOMPARE(QDir(drops.path()).entryList({QStringLiteral("*.xml")}, QDir::Files).size(),
                 mode == QLatin1String("drop") ? parts : 0);
}

void tst_sentJournal::unwritableJournalWarnsOnceAndSendsAnyway() {
    // A file where the journal's folder should be.
    QVERIFY(m_fx->writeFile(QStringLiteral("blocked"), QByteArray("x")));
    // The journal path runs through that file, so its folder and the journal cannot be created.
    SendJournal::setDefaultPathForTests(m_fx->dir.filePath(QStringLiteral("blocked/velmora/journal.sqlite")));
    auto w = m_fx->openMain();
    QSignalSpy replies(w.get(), &frmMain::replyShown);
    compose(w.get(), QStringLiteral("Anna"), QStringLiteral("Erste"));
    w->sendAction();
    QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 1, 15000);
    compose(w.get(), QStringLiteral("Anna"), QStringLiteral("Zweite"));
    w->sendAction();
    QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 2, 15000);
    // Both sends reached the provider although nothing could be journalled.
    QCOMPARE(provider().receivedBodies(QStringLiteral("SendSMS")).size(), 2);
    int warnings = 0;
    for (const auto& m : m_prompter->messages()) {
        if (m.text.startsWith(
                QStringLiteral("Das Journal der gesendeten Nachrichten kann nicht geschrieben"))) {
            ++warnings;
            // What holds for a single send, and what a bulk run would do instead.
            QVERIFY2(
                m.text.contains(QStringLiteral("Einzeln gesendete Nachrichten werden trotzdem versendet")),
                qPrintable(m.text));
            QVERIFY(m.text.contains(
                QStringLiteral("Ein Massenversand wird vor der ersten Nachricht angehalten")));
        }
    }
    // Two sends, one warning.
    QCOMPARE(warnings, 1);
}

void tst_sentJournal::windowListsFiltersAndExports() {
    auto w = m_fx->openMain();
    QSignalSpy replies(w.get(), &frmMain::replyShown);
    compose(w.get(), QStringLiteral("Anna"), QStringLiteral("Termin \"morgen\"; 9 Uhr"));
    w->sendAction();
    QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 1, 15000);
    // From now on the provider refuses with that reply, so Bernd's row ends up refused.
    QVERIFY(provider().setReply(QStringLiteral("SendSMS"), QStringLiteral("Nummer gesperrt")));
    compose(w.get(), QStringLiteral("Bernd"), QStringLiteral("Zweite\r\nZeile"));
    w->sendAction();
    QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 2, 15000);

    QTest::mouseClick(child<ToolbarButton>(w.get(), "tbGesendet"), Qt::LeftButton);
    // The toolbar click opens the window; the main window hands it out through journalWindow().
    auto* window = qobject_cast<frmGesendet*>(w->journalWindow());
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Versandprotokoll"));
    JournalTableModel* model = window->model();
    // Newest first: Bernd is row 0, Anna row 1.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0, JournalTableModel::Name).data().toString(), QStringLiteral("Bernd"));
    QCOMPARE(model->index(0, JournalTableModel::Outcome).data().toString(), QStringLiteral("abgelehnt"));
    QCOMPARE(model->index(1, JournalTableModel::Outcome).data().toString(), QStringLiteral("bestätigt"));
    auto* view = child<QTableView>(window, "lvJournal");
    // The id column is hidden while the text column is shown.
    QVERIFY(view->isColumnHidden(JournalTableModel::Id));
    QVERIFY(!view->isColumnHidden(JournalTableModel::Text));
    // Each shown column as wide as what it holds: the time in full.
    for (int column : {JournalTableModel::Created, JournalTableModel::Number, JournalTableModel::Outcome}) {
        const QString cell = model->index(0, column).data().toString();
        QVERIFY2(view->columnWidth(column) >= view->fontMetrics().horizontalAdvance(cell),
                 qPrintable(QStringLiteral("%1: %2").arg(cell).arg(view->columnWidth(column))));
    }
    auto* status = child<QLabel>(window, "lblStatus");
    // The status counts rows in German singular and plural: 2 Einträge, 1 Eintrag, 0 Einträge.
    QCOMPARE(status->text(), QStringLiteral("2 Einträge"));

    auto* outcome = child<QComboBox>(window, "cmbErgebnis");
    // Filters by outcome key; index 0 shows all rows, as the number checks below rely on after it
    // is set back.
    outcome->setCurrentIndex(outcome->findData(QStringLiteral("confirmed")));
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, JournalTableModel::Name).data().toString(), QStringLiteral("Anna"));
    QCOMPARE(status->text(), QStringLiteral("1 Eintrag"));
    outcome->setCurrentIndex(0);

    // The number as people write it.
    auto* number = child<QLineEdit>(window, "txtNummer");
    for (const QString& typed : {QStringLiteral("0170 123 4567"), QStringLiteral("+49 170 1234567"),
                                 QStringLiteral("0049 170/123-4567")}) {
        // Each spelling must match both rows stored as 00491701234567.
        number->setText(typed);
        QVERIFY2(model->rowCount() == 2, qPrintable(typed));
    }
    // A different number matches neither row.
    number->setText(QStringLiteral("0171 123"));
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(status->text(), QStringLiteral("0 Einträge"));
    number->clear();
    // The text filter ignores case: "zeile" finds Bernd's "Zeile".
    QTest::keyClicks(child<QLineEdit>(window, "txtText"), QStringLiteral("zeile"));
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, JournalTableModel::Name).data().toString(), QStringLiteral("Bernd"));
    child<QLineEdit>(window, "txtText")->clear();
    QCOMPARE(model->rowCount(), 2);

    // The export is the view as a German spreadsheet program opens it.
    const QString csv = m_fx->dir.filePath(QStringLiteral("export.csv"));
    // The prompter answers the save dialog with this path.
    m_prompter->queuePath(csv);
    QVERIFY(window->exportCsv());
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // UTF-8 BOM, then quoted fields separated by semicolons, starting with the header.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF\"Zeit\";\"Empf\xC3\xA4nger\";\"Rufnummer\";\"Text\";"));
    QCOMPARE(bytes.count("\r\n\""), 2); // header and two records, the last without a successor
    // A line break inside a quoted field stays as it is.
    QVERIFY(bytes.contains(";\"Bernd\";\"00491701234567\";\"Zweite\r\nZeile\";"));
    // Quotes inside a field are doubled, and the semicolon inside it stays within the quotes.
    QVERIFY(bytes.contains(";\"Termin \"\"morgen\"\"; 9 Uhr\";"));
    // The refused row carries its outcome label and the provider's reply.
    QVERIFY(bytes.contains(";\"abgelehnt\";\"Nummer gesperrt\";"));
    QVERIFY(bytes.endsWith("\r\n"));
    // Whom the user wrote what is the user's alone.
    QCOMPARE(f.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A file that cannot be written is said, and nothing is left behind.
    m_prompter->queuePath(m_fx->dir.filePath(QStringLiteral("missing/folder/export.csv")));
    // A path whose folders are missing makes exportCsv return false and report with a critical
    // message.
    QVERIFY(!window->exportCsv());
    QCOMPARE(m_prompter->messages().last().icon, Prompter::Icon::Critical);
    QVERIFY(m_prompter->messages().last().text.contains(QStringLiteral("konnte nicht geschrieben werden")));
}

void tst_sentJournal::windowShowsEachRowAsItIs_data() {
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("jobStart");
    QTest::addColumn<bool>("writerLives"); // the program that wrote the row is still running
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("scheduled");
    // Credits are shown only for a confirmed row; the other outcomes show an empty cost cell.
    QTest::newRow("confirmed") << "confirmed"
                               << "" << false << "bestätigt"
                               << "10"
                               << "";
    QTest::newRow("refused") << "refused"
                             << "" << false << "abgelehnt"
                             << ""
                             << "";
    QTest::newRow("unknown") << "unknown"
                             << "" << false << "unklar"
                             << ""
                             << "";
    QTest::newRow("not sent") << "notsent"
                              << "" << false << "nicht gesendet"
                              << ""
                              << "";
    // A scheduled row shows its start as dd.MM.yyyy HH:mm in the JobStart column.
    QTest::newRow("scheduled") << "confirmed"
                               << "2031-05-01 10:00:00" << false << "bestätigt"
                               << "10"
                               << "01.05.2031 10:00";
    // A pending row stays "ausstehend" only while the SendJournal that wrote it is still open;
    // once closed, the same row shows as "unklar".
    QTest::newRow("waiting, its program runs") << "pending"
                                               << "" << true << "ausstehend"
                                               << ""
                                               << "";
    QTest::newRow("waiting, its program has ended") << "pending"
                                                    << "" << false << "unklar"
                                                    << ""
                                                    << "";
}

// One row as the window shows it: its outcome, credits only for a message the gateway took,
// the start of a scheduled one, and a row whose program has gone is no longer waiting.
void tst_sentJournal::windowShowsEachRowAsItIs() {
    QFETCH(QString, outcome);
    QFETCH(QString, jobStart);
    QFETCH(bool, writerLives);
    QFETCH(QString, label);
    QFETCH(QString, cost);
    QFETCH(QString, scheduled);
    // Held in a unique_ptr so the writer can be closed before the window opens, or kept open for
    // the waiting case.
    auto writer = std::make_unique<SendJournal>(journalPath());
    JournalEntry e;
    e.recipientName = QStringLiteral("Anna");
    e.recipientNumber = QStringLiteral("00491701234567");
    e.text = QStringLiteral("Hallo");
    e.costPerSms = 10;
    e.jobStart = jobStart;
    e.outcome = JournalOutcomes::fromKey(outcome);
    // record returns a positive value when the row was written.
    QVERIFY(writer->record(e) > 0);
    if (!writerLives)
        writer.reset();

    // The window is opened on the journal path directly, without the main window.
    frmGesendet window(nullptr, journalPath());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const JournalTableModel* model = window.model();
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, JournalTableModel::Outcome).data().toString(), label);
    QCOMPARE(model->index(0, JournalTableModel::Cost).data().toString(), cost);
    QCOMPARE(model->index(0, JournalTableModel::JobStart).data().toString(), scheduled);
    auto* view = child<QTableView>(&window, "lvJournal");
    // The JobStart column is shown even when the cell is empty.
    QVERIFY(!view->isColumnHidden(JournalTableModel::JobStart));
    for (int column : {JournalTableModel::Created, JournalTableModel::JobStart, JournalTableModel::Outcome,
                       JournalTableModel::Cost}) {
        const QString cell = model->index(0, column).data().toString();
        QVERIFY2(view->columnWidth(column) >= view->fontMetrics().horizontalAdvance(cell), qPrintable(cell));
    }
    QCOMPARE(child<QLabel>(&window, "lblStatus")->text(), QStringLiteral("1 Eintrag"));
}

void tst_sentJournal::cancelledRunIsContinuedOnReopen_data() {
    QTest::addColumn<bool>("goOn");
    QTest::newRow("continued") << true;
    QTest::newRow("declined") << false;
}

// Cancelled after a few messages, the list opened again offers to go on; going on sends the
// rest once, declining sends nothing, and either way the run is not offered again.
void tst_sentJournal::cancelledRunIsContinuedOnReopen() {
    QFETCH(bool, goOn);
    // Six entries, Kunde0 to Kunde5, with numbers ending in 0 to 5, saved as a .msms list.
    constexpr int kEntries = 6;
    const QString file = m_fx->dir.filePath(QStringLiteral("liste.msms"));
    QList<MultiSmsEntry> entries;
    for (int i = 0; i < kEntries; ++i)
        entries.append({i + 1, QStringLiteral("Kunde%1").arg(i), QStringLiteral("004917000000%1").arg(i),
                        QString(), QString()});
    QVERIFY(MsmsFile::save(file, entries));

    auto w = m_fx->openMain();
    w->enterMultiSMS();
    auto* side = static_cast<MultiSmsSide*>(w->bulkSide());
    m_prompter->queuePath(file);
    // The prompter answers the open dialog with the list file; a list with no run in the journal
    // asks nothing.
    side->multiSms()->openDataFile();
    QCOMPARE(m_prompter->messages().size(), 0); // nothing to continue yet
    QCOMPARE(side->multiSms()->entryCount(), kEntries);

    // Replies are delayed 300 ms so the run can be cancelled while entries remain.
    QVERIFY(provider().setFault(QStringLiteral("SendSMS"), QStringLiteral("delay:300")));
    w->setSmsText(QStringLiteral("Hallo %name%"));
    // Yes answers the send confirmation that starts the bulk run.
    m_prompter->queueButton(QMessageBox::Yes);
    w->sendAction();
    QTRY_VERIFY_WITH_TIMEOUT(provider().receivedBodies(QStringLiteral("SendSMS")).size() >= 2, 15000);
    // Cancels through the progress window once at least two requests arrived.
    side->progressWindow()->setCancelSend(true);
    QTRY_VERIFY_WITH_TIMEOUT(!side->isRunning() && w->sender().engine().isIdle(), 15000);
    const int sent = int(provider().receivedBodies(QStringLiteral("SendSMS")).size());
    // The cancel must have stopped the run before all six.
    QVERIFY(sent < kEntries);
    provider().clearFaults();

    m_prompter->clear();
    m_prompter->queuePath(file);
    m_prompter->queueButton(goOn ? QMessageBox::Yes : QMessageBox::No); // continue?
    m_prompter->queueButton(QMessageBox::Yes);                          // the send action's confirmation
    // A different text in the window: going on must bring back the run's own text.
    w->setSmsText(QStringLiteral("etwas anderes"));
    side->multiSms()->openDataFile();
    QVERIFY(!m_prompter->messages().isEmpty());
    const QString question = m_prompter->messages().first().text;
    QVERIFY2(question.startsWith(QStringLiteral("Der Massenversand dieser Liste vom ")),
             qPrintable(question));
    // The question reports how many were sent or refused so far and how many of the six remain.
    QVERIFY2(question.contains(
                 QStringLiteral(
                     "%1 Nachrichten wurden bereits versendet oder vom SMS Gateway abgelehnt, %2 noch nicht.")
                     .arg(sent)
                     .arg(kEntries - sent)),
             qPrintable(question));
    // Declined: nothing more is sent, the window's text is untouched, and opening the list again
    // asks nothing.
    if (!goOn) {
        QVERIFY(!side->isRunning());
        QCOMPARE(provider().receivedBodies(QStringLiteral("SendSMS")).size(), sent);
        QCOMPARE(w->smsText(), QStringLiteral("etwas anderes"));
        m_prompter->clear();
        m_prompter->queuePath(file);
        side->multiSms()->openDataFile();
        QCOMPARE(m_prompter->messages().size(), 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(provider().receivedBodies(QStringLiteral("SendSMS")).size(), kEntries, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!side->isRunning() && w->sender().engine().isIdle(), 15000);
    QCOMPARE(w->smsText(), QStringLiteral("Hallo %name%")); // the run's own text
    const QList<QByteArray> bodies = provider().receivedBodies(QStringLiteral("SendSMS"));
    // Each customer's personalised text arrived exactly once: %name% became Kunde0 to Kunde5, the
    // space sent as %20.
    for (int i = 0; i < kEntries; ++i) {
        const QByteArray name = "Hallo%20Kunde" + QByteArray::number(i);
        QCOMPARE(std::count_if(bodies.begin(), bodies.end(),
                               [&](const QByteArray& b) { return b.contains(name); }),
                 1);
    }

    // Everything sent: opening the list again asks nothing.
    QTRY_COMPARE(SendJournal(journalPath()).entries().first().outcome, JournalOutcome::Confirmed);
    // Everything of the run is journalled as confirmed, so the list has nothing left to continue.
    m_prompter->clear();
    m_prompter->queuePath(file);
    side->multiSms()->openDataFile();
    QCOMPARE(m_prompter->messages().size(), 0);
}

void tst_sentJournal::resendToFailedOfARun_data() {
    // Per entry of the run its parts' outcomes ("confirmed+refused": a message of two parts).
    QTest::addColumn<QStringList>("outcomes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("saved");        // the run's list is a .msms file that still holds it
    QTest::addColumn<int>("unknownAnswer"); // 0: not asked
    QTest::addColumn<QStringList>("list");  // names in the bulk window; empty: none opened
    QTest::addColumn<QString>("said");      // the start of a message shown instead of a list
    // Entry A confirmed, B refused, C not sent, D unknown.
    const QStringList mixed = {"confirmed", "refused", "notsent", "unknown"};
    // Refused and not sent go into the new list; the unknown D only when the user answers Yes.
    QTest::newRow("refused and not sent")
        << mixed << "Hallo %name%" << false << int(QMessageBox::No) << QStringList{"B", "C"} << "";
    QTest::newRow("unclear ones when the user says so")
        << mixed << "Hallo %name%" << false << int(QMessageBox::Yes) << QStringList{"B", "C", "D"} << "";
    // An entry with any confirmed part stays out: A is left out despite its refused part, while B
    // has only failed parts.
    QTest::newRow("a part that went out keeps the entry out")
        << QStringList{"confirmed+refused", "refused+notsent"} << "Hallo %name%" << false << 0
        << QStringList{"B"} << "";
    // Confirmed and drop rows count as not failed, so no list opens and the window says so.
    QTest::newRow("nothing failed") << QStringList{"confirmed", "drop"} << "Hallo" << false << 0
                                    << QStringList() << frmGesendet::noFailedText();
    // %frei1% needs the list's free texts, which come from the saved .msms file.
    QTest::newRow("free texts from the saved list")
        << mixed << "Hallo %frei1%" << true << int(QMessageBox::No) << QStringList{"B", "C"} << "";
    // Without the saved file the free texts cannot be filled, so no list opens and the window says
    // so.
    QTest::newRow("free texts without their list")
        << mixed << "Hallo %frei1%" << false << int(QMessageBox::No) << QStringList()
        << frmGesendet::freeTextsMissingText();
}

// "Erneut senden an Fehlgeschlagene": the run's refused and unsent recipients go into a new list
// of the bulk window with the run's text; sent from there, each of them gets it once, and
// nobody whose message went out or may have gone out unasked.
void tst_sentJournal::resendToFailedOfARun() {
    QFETCH(QStringList, outcomes);
    QFETCH(QString, text);
    QFETCH(bool, saved);
    QFETCH(int, unknownAnswer);
    QFETCH(QStringList, list);
    QFETCH(QString, said);
    QList<MultiSmsEntry> entries;
    for (int i = 0; i < outcomes.size(); ++i)
        entries.append({i + 1, QString(QChar('A' + i)), QStringLiteral("004917011100%1").arg(i),
                        QStringLiteral("Tag%1").arg(i), QString()});
    const QString file = m_fx->dir.filePath(QStringLiteral("liste.msms"));
    if (saved)
        QVERIFY(MsmsFile::save(file, entries));
    {
        // The journal is closed at the end of this block, before the window reads it.
        SendJournal journal(journalPath());
        JournalRun run;
        run.runId = QStringLiteral("lauf");
        MultiSmsList loaded;
        QVERIFY(!saved || MsmsFile::load(file, loaded));
        // The run is tied to its list through BulkResume::listKey: from the file and its loaded
        // entries when saved, otherwise from the entries alone.
        run.listKey =
            saved ? BulkResume::listKey(file, loaded.entries()) : BulkResume::listKey(QString(), entries);
        run.textTemplate = text;
        run.entryCount = int(entries.size());
        QVERIFY(journal.beginRun(run));
        for (int i = 0; i < outcomes.size(); ++i) {
            // A "+" splits an entry into parts; each part gets its own row with the run id, the
            // entry index and its part number.
            const QStringList parts = outcomes[i].split('+');
            for (int p = 0; p < parts.size(); ++p) {
                JournalEntry row =
                    JournalEntry::request(entries[i].name, entries[i].number, QStringLiteral("x"), p + 1,
                                          int(parts.size()), 9, QStringLiteral("test"), {});
                row.runId = run.runId;
                row.entryIndex = i;
                row.outcome = JournalOutcomes::fromKey(parts[p]);
                QVERIFY(journal.record(row) > 0);
            }
        }
    }
    auto w = m_fx->openMain();
    w->showJournal();
    auto* journal = w->findChild<frmGesendet*>();
    QVERIFY(journal);
    auto* view = child<QTableView>(journal, "lvJournal");
    auto* resend = child<QPushButton>(journal, "cmdResend");
    QVERIFY(!resend->isEnabled()); // no row chosen yet
    view->selectRow(0);
    QVERIFY(resend->isEnabled());
    if (unknownAnswer)
        m_prompter->queueButton(QMessageBox::StandardButton(unknownAnswer));
    QTest::mouseClick(resend, Qt::LeftButton);
    const auto messages = m_prompter->messages();
    // One question about unclear recipients when an answer was queued, plus one message when no
    // list is opened.
    QCOMPARE(messages.size(), (unknownAnswer ? 1 : 0) + (said.isEmpty() ? 0 : 1));
    if (unknownAnswer)
        QVERIFY2(messages[0].text.startsWith("Bei 1 Empfänger ist unklar"), qPrintable(messages[0].text));
    if (!said.isEmpty()) {
        QCOMPARE(messages.last().text, said);
        // Nothing to resend: the window stays out of bulk mode.
        QVERIFY(!w->isMultiSmsMode());
        return;
    }
    QVERIFY(w->isMultiSmsMode());
    auto* side = static_cast<MultiSmsSide*>(w->bulkSide());
    QStringList names;
    // The names in the new bulk list; the free texts come from the saved list only and stay empty
    // otherwise.
    for (const MultiSmsEntry& e : side->multiSms()->list().entries()) {
        names << e.name;
        // The free texts are the run's list's.
        QCOMPARE(e.frei1, saved ? QStringLiteral("Tag%1").arg(e.name.at(0).unicode() - 'A') : QString());
    }
    QCOMPARE(names, list);
    // The bulk window takes the run's text template.
    QCOMPARE(w->smsText(), text);

    // Sent from the bulk window: each of them once, nobody else.
    m_prompter->queueButton(QMessageBox::Yes);
    w->sendAction();
    QTRY_COMPARE_WITH_TIMEOUT(provider().receivedBodies(QStringLiteral("SendSMS")).size(), list.size(),
                              15000);
    QTRY_VERIFY_WITH_TIMEOUT(!side->isRunning() && w->sender().engine().isIdle(), 15000);
    QStringList numbers;
    for (const QByteArray& body : provider().receivedBodies(QStringLiteral("SendSMS")))
        numbers << QUrlQuery(QString::fromLatin1(body)).queryItemValue("empfaenger");
    QStringList expected;
    for (const QString& name : list)
        expected << entries[name.at(0).unicode() - 'A'].number;
    // Sorted because requests may arrive in any order; the expected numbers ascend with entry
    // index already.
    numbers.sort();
    QCOMPARE(numbers, expected);
}

// Rows chosen in the journal put their numbers on the "Sperrliste" after a question; a number
// there already is not added twice.
void tst_sentJournal::numbersOfRowsGoOntoTheOptOutList() {
    {
        SendJournal journal(journalPath());
        // One number appears in two rows, so two distinct numbers.
        for (const char* number : {"0049170111", "0049170222", "0049170111"}) {
            JournalEntry row =
                JournalEntry::request(QStringLiteral("Anna"), QString::fromLatin1(number),
                                      QStringLiteral("Hallo"), 1, 1, 9, QStringLiteral("test"), {});
            row.outcome = JournalOutcome::Confirmed;
            QVERIFY(journal.record(row) > 0);
        }
    }
    // The list starts with one unrelated number that must stay first.
    QVERIFY(OptOutList().save({QStringLiteral("0049170999")}));
    auto w = m_fx->openMain();
    w->showJournal();
    auto* journal = w->findChild<frmGesendet*>();
    auto* view = child<QTableView>(journal, "lvJournal");
    auto* add = child<QPushButton>(journal, "cmdOptOut");
    // Disabled until a row is chosen.
    QVERIFY(!add->isEnabled());
    view->selectAll();
    m_prompter->queueButton(QMessageBox::Yes);
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(m_prompter->messages().size(), 1);
    // The question names each number once, although three rows were chosen.
    QCOMPARE(m_prompter->messages()[0].text,
             frmGesendet::optOutQuestion({"Anna (0049170111)", "Anna (0049170222)"}));
    OptOutList optOut;
    QVERIFY(optOut.load());
    // New numbers are appended after the existing one, each once.
    QCOMPARE(optOut.numbers(), QStringList({"0049170999", "0049170111", "0049170222"}));
    QCOMPARE(child<QLabel>(journal, "lblStatus")->text(),
             QStringLiteral("2 Rufnummern stehen jetzt auf der Sperrliste."));

    // Declined, or on the list already: the file stays as it is.
    m_prompter->clear();
    // Row 0's number is on the list already, so the button asks nothing and only the status says
    // so.
    view->selectRow(0);
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(m_prompter->messages().size(), 0);
    QCOMPARE(child<QLabel>(journal, "lblStatus")->text(),
             QStringLiteral("Die Rufnummer steht schon auf der Sperrliste."));
    QVERIFY(optOut.load());
    // The file still holds three numbers.
    QCOMPARE(optOut.numbers().size(), 3);
}

QTEST_MAIN(tst_sentJournal)
#include "tst_sentJournal.moc"
