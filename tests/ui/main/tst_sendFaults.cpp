#include "bulk/MsmsFile.h"
#include "bulk/MultiSmsList.h"
#include "common/ChildByName.h"
#include "common/MainFixture.h"
#include "common/ScriptedPrompter.h"
#include "common/TestHooks.h"
#include "controls/ToolbarButton.h"
#include "gateway/GatewayReply.h"
#include "journal/JournalOutcome.h"
#include "journal/SendJournal.h"
#include "send/SendEngine.h"
#include "ui/bulk/MultiSmsSide.h"
#include "ui/bulk/frmMultiSMS.h"
#include "ui/bulk/frmMultiSMSLog.h"
#include "ui/main/SendController.h"

#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

// A gateway that behaves or misbehaves, against a single send, a message cut into three parts,
// a bulk run of five and velmora-send with five rows: every request reaches the gateway at
// most once whatever it does, and for each one what the stand-in received, what the user is
// told and what the journal keeps agree.
class tst_sendFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyRequestAccountedFor_data();
    void everyRequestAccountedFor();
    void lateReplyIsStillShown();
    void silentGatewayThenClearedSendsAgain();
    void questionDuringRunDoesNotLetItAdvance();
    void unwritableJournalStopsRunBeforeSending();
    void journalFailingMidRunStopsAndResumes();

private:
    ProviderProcess& provider() { return MainFixture::provider(); }
    void composeSingle(frmMain* w, const QString& text);
    void startBulk(frmMain* w, int entries);
    void pointGatewayAtClosedPort();
    QList<JournalOutcome> journalOutcomes();
    struct CliRun {
        int status = -1;
        QString out;
        QString err;
    };
    CliRun runCli(int entries);
    static bool hasControlCharacters(const QString& text);

    std::unique_ptr<MainFixture> m_fx;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

namespace {
const QString kNotice = GatewayReply::kTimeoutText;
const QString kConfirmed = QStringLiteral("confirmed");
const QString kRefused = QStringLiteral("refused");
const QString kNotSent = QStringLiteral("notsent");
const QString kUnknown = QStringLiteral("unknown");
const QString kRefusal = QStringLiteral("Fehler: Der Absender ist gesperrt.");
// Scaled down: the notice, the time a single send holds the engine, the late-reply bound.
constexpr int kNoticeMs = 300;
constexpr int kTransferMs = 1500;
constexpr int kLateBoundMs = 5000;

// What the user reads for an outcome: a part of the box text or log line.
QString seenFor(const QString& outcome) {
    if (outcome == kConfirmed)
        return GatewayReply::kSentPhrase;
    if (outcome == kRefused)
        return kRefusal;
    if (outcome == kNotSent)
        return QStringLiteral("nicht gesendet – Keine Verbindung");
    return QStringLiteral("unklar – ");
}
} // namespace

void tst_sendFaults::initTestCase() {
    initVelmoraResources();
    provider();
}

void tst_sendFaults::init() {
    provider().clearFaults();
    provider().clearReceived();
    QVERIFY(provider().setBalance(provider().demoEmail(), 100000));
    m_fx = std::make_unique<MainFixture>();
    m_fx->logIn();
    // Where velmora-send started with this folder as its data home keeps it too.
    SendJournal::setDefaultPathForTests(m_fx->dir.filePath(QStringLiteral("data/velmora/journal.sqlite")));
    m_prompter = std::make_unique<ScriptedPrompter>();
    SendController::setTimeoutMsForTests(kNoticeMs);
    SendEngine::setTransferTimeoutMsForTests(kTransferMs);
    SendEngine::setLateReplyMsForTests(kLateBoundMs);
}

void tst_sendFaults::cleanup() {
    m_prompter.reset();
    m_fx.reset();
    TestHooks::resetAll();
    provider().clearFaults();
}

void tst_sendFaults::composeSingle(frmMain* w, const QString& text) {
    auto* prefix = child<QComboBox>(w, "cmbVorwahl");
    prefix->setCurrentIndex(prefix->findData(QStringLiteral("G170")));
    emit prefix->activated(prefix->currentIndex());
    child<QLineEdit>(w, "txtNummer")->setText(QStringLiteral("1234567"));
    w->setSmsText(text);
}

void tst_sendFaults::startBulk(frmMain* w, int entries) {
    w->enterMultiSMS();
    auto* side = static_cast<MultiSmsSide*>(w->bulkSide());
    for (int i = 0; i < entries; ++i)
        side->multiSms()->list().addEntry(QStringLiteral("Kunde %1").arg(i),
                                          QStringLiteral("004917000%1").arg(i), QString(), QString());
    side->multiSms()->recalcMaxSizes();
    w->setSmsText(QStringLiteral("Hallo %name%"));
}

// Nothing listens there: the connection is refused before a byte of the request is written.
void tst_sendFaults::pointGatewayAtClosedPort() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    server.close();
    QFile oem(m_fx->dir.filePath(QStringLiteral("oem.inf")));
    QVERIFY(oem.open(QIODevice::ReadOnly));
    QByteArray text = oem.readAll();
    oem.close();
    const qsizetype at = text.indexOf("SendSMS=");
    QVERIFY(at >= 0);
    const qsizetype end = text.indexOf('\n', at);
    text.replace(at, end - at, "SendSMS=http://127.0.0.1:" + QByteArray::number(port) + "/smsv3/smsv3.php\r");
    QVERIFY(m_fx->writeFile(QStringLiteral("oem.inf"), text));
    MainFixture::resetSingletons();
    m_fx->logIn();
}

QList<JournalOutcome> tst_sendFaults::journalOutcomes() {
    SendJournal journal(SendJournal::defaultPath());
    QList<JournalOutcome> outcomes;
    for (const JournalEntry& e : journal.entries())
        outcomes.prepend(e.outcome);
    return outcomes;
}

// velmora-send beside this case's oem.inf, with its settings and journal in the case's folder.
tst_sendFaults::CliRun tst_sendFaults::runCli(int entries) {
    const QString dir = m_fx->dir.path();
    const QString program = m_fx->dir.filePath(QStringLiteral("velmora-send"));
    QFile::remove(program);
    QFile::copy(QStringLiteral(VELMORA_BIN_DIR "/velmora-send"), program);
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser,
                                          dir + QStringLiteral("/config/Velmora/velmora.ini"));
    ToolRegistry::setValue(QString::fromLatin1(ToolRegistry::kAppKey), QStringLiteral("eMail"),
                           provider().demoEmail());
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, dir + QStringLiteral("/user.ini"));
    QByteArray csv = "Name;Handy\n";
    for (int i = 0; i < entries; ++i)
        csv += "Kunde " + QByteArray::number(i) + ";004917000" + QByteArray::number(i) + '\n';
    m_fx->writeFile(QStringLiteral("liste.csv"), csv);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir + QStringLiteral("/data"));
    env.insert(QStringLiteral("HOME"), dir + QStringLiteral("/home"));
    env.insert(QStringLiteral("VELMORA_PASSWORD"), provider().demoPassword());
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    p.setProcessEnvironment(env);
    p.start(program, {QStringLiteral("--csv"), m_fx->dir.filePath(QStringLiteral("liste.csv")),
                      QStringLiteral("--text"), QStringLiteral("Hallo %name%")});
    CliRun r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

bool tst_sendFaults::hasControlCharacters(const QString& text) {
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control && c != u'\r' && c != u'\n' && c != u'\t')
            return true;
    }
    return false;
}

void tst_sendFaults::everyRequestAccountedFor_data() {
    QTest::addColumn<QString>("mode");  // the stand-in's fault; "closedport": nothing listens
    QTest::addColumn<QString>("shape"); // single, parts, bulk, cli
    QTest::addColumn<bool>("warm");     // an earlier request left a kept-alive connection
    QTest::addColumn<QString>("outcome");
    struct Mode {
        const char* mode;
        bool warm;
        QString outcome;
    };
    const QList<Mode> modes = {
        {"none", false, kConfirmed},      {"reply:Fehler: Der Absender ist gesperrt.", false, kRefused},
        {"garbage", false, kConfirmed}, // the success phrase stands in it, among control bytes
        {"reply: ", false, kUnknown},   // an empty answer says nothing about the message
        {"status:503", false, kUnknown},  {"closeafter", false, kUnknown},
        {"closeafter", true, kUnknown},   {"resetafter", false, kUnknown},
        {"resetafter", true, kUnknown},   {"noanswer", false, kUnknown},
        {"huge:5000000", true, kUnknown}, {"closedport", false, kNotSent},
    };
    for (const Mode& m : modes) {
        for (const char* shape : {"single", "parts", "bulk", "cli"}) {
            // velmora-send keeps its real time-out of a minute per request; its silent row is
            // tst_velmoraSend::silentGatewayIsUnclear, once.
            if (QLatin1String(shape) == QLatin1String("cli") &&
                (m.warm || QLatin1String(m.mode) == "noanswer"))
                continue;
            QTest::addRow("%s%s %s", m.mode, m.warm ? " kept-alive" : "", shape)
                << QString::fromLatin1(m.mode) << QString::fromLatin1(shape) << m.warm << m.outcome;
        }
    }
}

void tst_sendFaults::everyRequestAccountedFor() {
    QFETCH(QString, mode);
    QFETCH(QString, shape);
    QFETCH(bool, warm);
    QFETCH(QString, outcome);
    const JournalOutcome expected = JournalOutcomes::fromKey(outcome);
    const int requests = shape == QLatin1String("single") ? 1 : shape == QLatin1String("parts") ? 3 : 5;
    const int reaching = outcome == kNotSent ? 0 : requests;
    const QString seen = seenFor(outcome);

    if (mode == QLatin1String("closedport"))
        pointGatewayAtClosedPort();
    else if (mode != QLatin1String("none"))
        QVERIFY(provider().setFault(QStringLiteral("SendSMS"), mode));

    if (shape == QLatin1String("cli")) {
        const CliRun r = runCli(requests);
        QCOMPARE(r.status, outcome == kConfirmed ? 0 : 1);
        QCOMPARE(provider().receivedBodies(QStringLiteral("SendSMS")).size(), reaching);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), requests + 1); // and the summary
        for (int i = 0; i < requests; ++i)
            QVERIFY2(lines.at(i).contains(QStringLiteral(": ") + JournalOutcomes::label(expected)),
                     qPrintable(lines.at(i)));
        QCOMPARE(journalOutcomes(), QList<JournalOutcome>(requests, expected));
        return;
    }

    auto w = m_fx->openMain();
    QSignalSpy replies(w.get(), &frmMain::replyShown);
    if (warm) {
        provider().clearFaults();
        composeSingle(w.get(), QStringLiteral("Vorweg"));
        w->sendAction();
        QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 1, 15000);
        QTRY_VERIFY(w->sender().engine().isIdle());
        replies.clear();
        m_prompter->clear();
        QVERIFY(provider().setFault(QStringLiteral("SendSMS"), mode));
    }
    provider().clearReceived();
    const int journalledBefore = int(journalOutcomes().size());

    if (shape == QLatin1String("bulk")) {
        startBulk(w.get(), requests);
        m_prompter->queueButton(QMessageBox::Yes);
    } else {
        QString text;
        for (int i = 0; i < (requests == 3 ? 400 : 20); ++i)
            text += QChar(u'a' + i % 26);
        composeSingle(w.get(), text);
    }
    const QString textBefore = w->smsText();
    w->sendAction();

    // Every request ends, and reaches the gateway at most once: no layer sends anything again.
    QTRY_VERIFY_WITH_TIMEOUT(w->sender().engine().isIdle() && w->sender().engine().lingering() == 0, 30000);
    const QList<QByteArray> bodies = provider().receivedBodies(QStringLiteral("SendSMS"));
    QCOMPARE(bodies.size(), reaching);
    QCOMPARE(QSet<QByteArray>(bodies.begin(), bodies.end()).size(), reaching);

    if (shape == QLatin1String("bulk")) {
        frmMultiSMSLog* log = static_cast<MultiSmsSide*>(w->bulkSide())->progressWindow();
        QTRY_COMPARE(log->findChild<QLabel*>("lblSend")->text(), QStringLiteral("Vorgang abgeschlossen"));
        log->refreshNow();
        const QString text = log->logText();
        QVERIFY(!hasControlCharacters(text));
        // One line per request, the newest on top: the summary, then the outcomes.
        QCOMPARE(text.count(seen), requests);
        QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY2(lines.first().endsWith(
                     QStringLiteral("Ergebnis: %1 bestätigt, %2 abgelehnt, %3 nicht gesendet, %4 unklar")
                         .arg(outcome == kConfirmed ? requests : 0)
                         .arg(outcome == kRefused ? requests : 0)
                         .arg(outcome == kNotSent ? requests : 0)
                         .arg(outcome == kUnknown ? requests : 0)),
                 qPrintable(lines.first()));
        QVERIFY(replies.isEmpty());
        w->sender().journal().commit();
        QCOMPARE(journalOutcomes().mid(journalledBefore), QList<JournalOutcome>(requests, expected));
        return;
    }

    // A single send: one box per request, saying what the journal says.
    const bool answered = outcome == kConfirmed || outcome == kRefused;
    const bool silent = mode == QLatin1String("noanswer");
    // The time-out notice is scaled down to a fraction of a second: on a busy machine it may also
    // come before an answer that is merely slow. It is counted apart from the outcome boxes.
    const auto outcomeBoxes = [this] {
        QList<ScriptedPrompter::Record> boxes = m_prompter->messages();
        boxes.removeIf([](const ScriptedPrompter::Record& box) { return box.text == kNotice; });
        return boxes;
    };
    QTRY_COMPARE_WITH_TIMEOUT(outcomeBoxes().size(), requests, 15000);
    if (silent) // the notice comes first; the request stays open
        QCOMPARE(m_prompter->messages().first().text, kNotice);
    QVERIFY(m_prompter->messages().size() - outcomeBoxes().size() <= 1);
    for (const ScriptedPrompter::Record& box : outcomeBoxes()) {
        QVERIFY2(!hasControlCharacters(box.text), qPrintable(box.text));
        if (answered) {
            QCOMPARE(box.title, GatewayReply::kReplyTitle);
            QVERIFY2(box.text.contains(seen), qPrintable(box.text));
        } else if (outcome == kNotSent) {
            QCOMPARE(box.icon, Prompter::Icon::Critical);
            QVERIFY2(box.text.startsWith(
                         QStringLiteral("Die Nachricht wurde NICHT versendet:\r\nKeine Verbindung")),
                     qPrintable(box.text));
        } else {
            QCOMPARE(box.icon, Prompter::Icon::Warning);
            QVERIFY2(box.text.contains(QStringLiteral("Ob sie versendet wurde, ist unklar")),
                     qPrintable(box.text));
        }
    }
    QCOMPARE(replies.size(), answered ? requests : 0);
    QVERIFY(!w->sender().isTimeoutActive());
    QVERIFY(!w->sender().isBusyPointer());
    if (outcome == kConfirmed)
        QCOMPARE(w->lastSmsText(), textBefore); // the reuse link gives back what was sent
    else
        QCOMPARE(w->smsText(), textBefore); // kept for sending again
    QCOMPARE(journalOutcomes().mid(journalledBefore), QList<JournalOutcome>(requests, expected));
}

// The gateway answers after the notice: the request was not given up, so its reply is shown
// and journalled, and a send made meanwhile went out on a connection of its own.
void tst_sendFaults::lateReplyIsStillShown() {
    auto w = m_fx->openMain();
    QSignalSpy replies(w.get(), &frmMain::replyShown);
    QVERIFY(provider().setFault(QStringLiteral("SendSMS"), QStringLiteral("delay:3000"), 1));
    composeSingle(w.get(), QStringLiteral("Spaete Antwort"));
    w->sendAction();
    QTRY_COMPARE(m_prompter->messages().size(), 1);
    QCOMPARE(m_prompter->messages().first().text, kNotice);
    QCOMPARE(w->smsText(), QStringLiteral("Spaete Antwort"));

    // The engine is free once the transfer time is over; the next send does not wait.
    QTRY_VERIFY_WITH_TIMEOUT(w->sender().engine().lingering() == 1, 10000);
    QVERIFY(w->sender().engine().isIdle());
    composeSingle(w.get(), QStringLiteral("Zweite Nachricht"));
    w->sendAction();
    QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 2, 15000);
    QVERIFY(replies.at(0).at(0).toString().contains(GatewayReply::kSentPhrase));
    QVERIFY(replies.at(1).at(0).toString().contains(GatewayReply::kSentPhrase));
    QCOMPARE(w->sender().engine().lingering(), 0);
    const QList<QByteArray> bodies = provider().receivedBodies(QStringLiteral("SendSMS"));
    QCOMPARE(bodies.size(), 2);
    QVERIFY(bodies.first().contains("Spaete%20Antwort"));
    QCOMPARE(journalOutcomes(),
             (QList<JournalOutcome>{JournalOutcome::Confirmed, JournalOutcome::Confirmed}));
}

// After a gateway that swallowed a request, the client is free again: the next "Senden" sends.
void tst_sendFaults::silentGatewayThenClearedSendsAgain() {
    auto w = m_fx->openMain();
    QSignalSpy replies(w.get(), &frmMain::replyShown);
    QVERIFY(provider().setFault(QStringLiteral("SendSMS"), QStringLiteral("noanswer")));
    composeSingle(w.get(), QStringLiteral("Erster Versuch"));
    w->sendAction();
    QTRY_COMPARE(m_prompter->messages().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(w->sender().engine().isIdle(), 15000);

    provider().clearFaults();
    composeSingle(w.get(), QStringLiteral("Zweiter Versuch"));
    w->sendAction();
    QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 1, 15000);
    const QList<QByteArray> bodies = provider().receivedBodies(QStringLiteral("SendSMS"));
    QCOMPARE(bodies.size(), 2);
    QVERIFY(bodies.last().contains("Zweiter%20Versuch"));
    QCOMPARE(w->smsText(), QString());
}

// The sender question of every part is open while the part before it ends, as a real message
// box lets it: the run must neither move on to the next entry nor lose the action meanwhile.
void tst_sendFaults::questionDuringRunDoesNotLetItAdvance() {
    cOptionen& o = mOptionen::instance();
    o.setIsAbsenderkennung(true);
    o.setAbsenderkennung(QString());
    o.setIsLongSmsEnabled(false);
    o.save();
    auto w = m_fx->openMain();
    SendEngine& engine = w->sender().engine();
    m_prompter->setWhileOpen([&engine] {
        if (engine.isIdle())
            return;
        QEventLoop loop;
        QObject::connect(&engine, &SendEngine::idle, &loop, &QEventLoop::quit);
        loop.exec();
    });
    constexpr int kEntries = 3;
    startBulk(w.get(), kEntries);
    w->setSmsText(QStringLiteral("%name% ") + QString(200, u'x')); // two parts per entry
    m_prompter->queueButton(QMessageBox::Yes);
    w->sendAction();

    frmMultiSMSLog* log = static_cast<MultiSmsSide*>(w->bulkSide())->progressWindow();
    QTRY_COMPARE_WITH_TIMEOUT(log->findChild<QLabel*>("lblSend")->text(),
                              QStringLiteral("Vorgang abgeschlossen"), 30000);
    QTRY_VERIFY(engine.isIdle());
    const QList<QByteArray> bodies = provider().receivedBodies(QStringLiteral("SendSMS"));
    QCOMPARE(bodies.size(), 2 * kEntries);
    QCOMPARE(QSet<QByteArray>(bodies.begin(), bodies.end()).size(), 2 * kEntries);
    for (int i = 0; i < bodies.size(); ++i) {
        QVERIFY2(!bodies.at(i).contains("&kennwort=&"), bodies.at(i).constData()); // the action's password
        QVERIFY2(bodies.at(i).contains("empfaenger=004917000" + QByteArray::number(i / 2)),
                 bodies.at(i).constData());
    }
    w->sender().journal().commit();
    SendJournal journal(SendJournal::defaultPath());
    const QList<JournalEntry> rows = journal.entries();
    QCOMPARE(rows.size(), 2 * kEntries);
    for (const JournalEntry& row : rows) {
        QCOMPARE(row.recipientName, QStringLiteral("Kunde %1").arg(row.entryIndex));
        QCOMPARE(row.outcome, JournalOutcome::Confirmed);
    }
}

// A journal that cannot record stops a bulk run before the request goes out, and says why.
void tst_sendFaults::unwritableJournalStopsRunBeforeSending() {
    // A file where the journal's folder belongs: nothing can be written, not even as root.
    QVERIFY(m_fx->writeFile(QStringLiteral("blocked"), QByteArray("x")));
    SendJournal::setDefaultPathForTests(m_fx->dir.filePath(QStringLiteral("blocked/velmora/journal.sqlite")));
    auto w = m_fx->openMain();
    startBulk(w.get(), 3);
    m_prompter->queueButton(QMessageBox::Yes);
    w->sendAction();
    frmMultiSMSLog* log = static_cast<MultiSmsSide*>(w->bulkSide())->progressWindow();
    QTRY_COMPARE(log->findChild<QLabel*>("lblSend")->text(), QStringLiteral("Vorgang abgeschlossen"));
    log->refreshNow();
    QVERIFY2(
        log->logText().contains(QStringLiteral("Der Massenversand wurde vor dieser Nachricht angehalten")),
        qPrintable(log->logText()));
    QVERIFY(provider().receivedBodies(QStringLiteral("SendSMS")).isEmpty());
    QVERIFY(w->sender().engine().isIdle());
}

namespace {
// From construction on, the kernel refuses every file write of this process, as a full disk
// would; the signal that would end the process is ignored, so each write fails with an error.
class RefusedWrites {
public:
    RefusedWrites() {
        m_ok = ::getrlimit(RLIMIT_FSIZE, &m_before) == 0;
        struct rlimit none = m_before;
        none.rlim_cur = 0;
        m_handler = ::signal(SIGXFSZ, SIG_IGN);
        m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    ~RefusedWrites() {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        ::signal(SIGXFSZ, m_handler);
    }
    bool ok() const { return m_ok; }

private:
    struct rlimit m_before {};
    sighandler_t m_handler = SIG_DFL;
    bool m_ok = false;
};
} // namespace

// The disk fills up in the middle of a run. Each request is still recorded durably in the
// space the journal's intent log has reserved, so the run goes on until that is full too, then
// stops before the next request and says why. The window closes; when the disk has room again
// the journal catches up with what it held. Opened again, the list offers the rest, and every
// recipient gets the message exactly once.
void tst_sendFaults::journalFailingMidRunStopsAndResumes() {
    // Enough messages of a whole SMS each to fill the intent log's first reservation.
    constexpr int kEntries = 1000;
    const QString send = QStringLiteral("SendSMS");
    const QString file = m_fx->dir.filePath(QStringLiteral("liste.msms"));
    QList<MultiSmsEntry> entries;
    for (int i = 0; i < kEntries; ++i)
        entries.append({i + 1, QStringLiteral("Kunde %1").arg(i),
                        QStringLiteral("0049170%1").arg(i, 4, 10, QLatin1Char('0')), QString(), QString()});
    QVERIFY(MsmsFile::save(file, entries));
    const QString text = QStringLiteral("Hallo %name%, ") + QString(130, QLatin1Char('x'));

    auto w = m_fx->openMain();
    w->enterMultiSMS();
    auto* side = static_cast<MultiSmsSide*>(w->bulkSide());
    m_prompter->queuePath(file);
    side->multiSms()->openDataFile();
    w->setSmsText(text);
    m_prompter->queueButton(QMessageBox::Yes);
    w->sendAction();
    QTRY_VERIFY_WITH_TIMEOUT(provider().receivedBodies(send).size() >= 10, 15000);
    int sent = 0;
    {
        RefusedWrites refused;
        QVERIFY(refused.ok());
        QTRY_VERIFY_WITH_TIMEOUT(!side->isRunning() && w->sender().engine().isIdle(), 60000);
        frmMultiSMSLog* log = side->progressWindow();
        log->refreshNow();
        QVERIFY2(log->logText().contains(
                     QStringLiteral("Der Massenversand wurde vor dieser Nachricht angehalten")),
                 qPrintable(log->logText().left(2000)));
        sent = int(provider().receivedBodies(send).size());
        QVERIFY(sent < kEntries);
        // The summary comes once the request still on the wire at the stop has ended too: it
        // counts that one, and no reply stands above it.
        const QStringList lines = log->logText().split(QStringLiteral("\r\n"));
        const qsizetype summary = lines.indexOf(QRegularExpression(QStringLiteral(".*Ergebnis: .*")));
        QVERIFY(summary >= 0);
        QVERIFY2(lines.at(summary).contains(QStringLiteral("Ergebnis: %1 bestätigt").arg(sent)),
                 qPrintable(lines.at(summary)));
        for (qsizetype i = 0; i < summary; ++i)
            QVERIFY2(!lines.at(i).contains(GatewayReply::kSentPhrase), qPrintable(lines.at(i)));
        w.reset();
    }

    m_prompter->clear();
    w = m_fx->openMain();
    w->enterMultiSMS();
    side = static_cast<MultiSmsSide*>(w->bulkSide());
    m_prompter->queuePath(file);
    m_prompter->queueButton(QMessageBox::Yes); // continue?
    m_prompter->queueButton(QMessageBox::Yes); // the send action's confirmation
    side->multiSms()->openDataFile();
    QVERIFY(!m_prompter->messages().isEmpty());
    const QString question = m_prompter->messages().first().text;
    QVERIFY2(question.contains(QStringLiteral("%1 Nachrichten wurden bereits versendet oder vom SMS Gateway "
                                              "abgelehnt, %2 noch nicht.\r\n\r\n")
                                   .arg(sent)
                                   .arg(kEntries - sent)),
             qPrintable(question));
    QTRY_COMPARE_WITH_TIMEOUT(provider().receivedBodies(send).size(), kEntries, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!side->isRunning() && w->sender().engine().isIdle(), 60000);
    QMap<QByteArray, int> perRecipient;
    for (const QByteArray& body : provider().receivedBodies(send))
        ++perRecipient[body.mid(body.indexOf("empfaenger=") + 11, 11)];
    QCOMPARE(perRecipient.size(), kEntries);
    for (auto it = perRecipient.cbegin(); it != perRecipient.cend(); ++it)
        QVERIFY2(it.value() == 1, it.key().constData());
}

QTEST_MAIN(tst_sendFaults)
#include "tst_sendFaults.moc"
