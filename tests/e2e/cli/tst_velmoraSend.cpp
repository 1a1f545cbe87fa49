#include "common/ProviderProcess.h"
#include "common/TestHooks.h"
#include "core/ToolRegistry.h"
#include "core/cOptionen.h"
#include "journal/RerunWindow.h"
#include "journal/SendJournal.h"
#include "platform/base/DataProtection.h"
#include "platform/base/KeyFileKeyStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

// velmora-send as a script runs it: a copy beside the stand-in's oem.inf, the user's settings
// and journal in a folder of the test's own, real HTTP to the stand-in on 127.0.0.1.
class tst_velmoraSend : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sends_data();
    void sends();
    void jsonLines();
    void interruptLetsRequestEnd();
    void stopsBeforeAnythingUnrecordedOrUnpostable_data();
    void stopsBeforeAnythingUnrecordedOrUnpostable();
    void refuses_data();
    void refuses();
    void killedRunIsResumedNotRepeated();
    void journalFailingMidRunStopsAndResumes();
    void silentGatewayIsUnclear();
    void optOutListIsHonoured();
    void paceSpacesRequests();
    void duplicatesInSpreadsheet_data();
    void duplicatesInSpreadsheet();

private:
    struct Run {
        int status = -1;
        QString out;
        QString err;
    };
    void start(QProcess& p, const QStringList& args, const QString& password);
    Run run(const QStringList& args, const QString& password);
    QString data(const QString& name) const;
    // A list "Kunde 1;0170 1000001" ... in the test's folder.
    QString writeList(const QString& name, int entries);
    QStringList journalOutcomes();
    void storePassword(const QString& password);
    // A file in the test's folder holding the demo password, with the given mode.
    QString passwordFile(QFileDevice::Permissions mode);
    // Puts such a file in place of an argument "password file 0NNN".
    QStringList withPasswordFiles(QStringList args);

    ProviderProcess m_provider;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_velmoraSend::initTestCase() {
    QVERIFY(m_provider.start());
}

void tst_velmoraSend::init() {
    m_provider.clearReceived();
    m_provider.clearFaults();
    QVERIFY(m_provider.setBalance(m_provider.demoEmail(), 100000));
    m_dir = std::make_unique<QTemporaryDir>();
    const QString program = m_dir->filePath(QStringLiteral("velmora-send"));
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_BIN_DIR "/velmora-send"), program));
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
    QVERIFY(m_provider.writeOemInf(m_dir->path()));
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser,
                                          m_dir->filePath(QStringLiteral("config/Velmora/velmora.ini")));
    QVERIFY(ToolRegistry::setValue(QString::fromLatin1(ToolRegistry::kAppKey), QStringLiteral("eMail"),
                                   m_provider.demoEmail()));
}

void tst_velmoraSend::cleanup() {
    TestHooks::resetAll();
}

QString tst_velmoraSend::passwordFile(QFileDevice::Permissions mode) {
    QFile f(m_dir->filePath(QStringLiteral("kennwort-%1").arg(int(mode), 0, 16)));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(m_provider.demoPassword().toUtf8() + '\n') < 0)
        return QString();
    f.close();
    return f.setPermissions(mode) ? f.fileName() : QString();
}

QStringList tst_velmoraSend::withPasswordFiles(QStringList args) {
    const QList<QPair<QString, QFileDevice::Permissions>> modes{
        {QStringLiteral("password file 0600"), QFileDevice::ReadOwner | QFileDevice::WriteOwner},
        {QStringLiteral("password file 0640"),
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup},
        {QStringLiteral("password file 0644"),
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther}};
    for (const auto& [placeholder, mode] : modes)
        args.replaceInStrings(placeholder, passwordFile(mode));
    return args;
}

QString tst_velmoraSend::data(const QString& name) const {
    return QStringLiteral(VELMORA_SOURCE_DIR "/tests/e2e/cli/data/") + name;
}

// The copy in the test's folder, with the test's settings and journal; password: null for none.
void tst_velmoraSend::start(QProcess& p, const QStringList& args, const QString& password) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir->filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("HOME"), m_dir->filePath(QStringLiteral("home")));
    env.remove(QStringLiteral("VELMORA_PASSWORD"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (!password.isNull())
        env.insert(QStringLiteral("VELMORA_PASSWORD"), password);
    p.setProcessEnvironment(env);
    p.start(m_dir->filePath(QStringLiteral("velmora-send")), args);
}

tst_velmoraSend::Run tst_velmoraSend::run(const QStringList& args, const QString& password) {
    QProcess p;
    start(p, args, password);
    Run r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Encrypted as the client keeps it, with the key in the user's key file (the child finds no
// keyring: it gets no session bus).
void tst_velmoraSend::storePassword(const QString& password) {
    DataProtection::setKeyStoreForTests(
        std::make_unique<KeyFileKeyStore>(m_dir->filePath(QStringLiteral("config/Velmora/keys"))));
    cOptionen options;
    options.setKennwort(password);
    options.save();
    DataProtection::setKeyStoreForTests(nullptr);
}

// The journal's outcomes, oldest first.
QStringList tst_velmoraSend::journalOutcomes() {
    SendJournal journal(m_dir->filePath(QStringLiteral("data/velmora/journal.sqlite")));
    QStringList outcomes;
    const QList<JournalEntry> entries = journal.entries();
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        outcomes << JournalOutcomes::key(it->outcome);
    return outcomes;
}

void tst_velmoraSend::sends_data() {
    QTest::addColumn<QStringList>("args");
    // "demo": the stand-in's demo password given in the environment; "stored": kept by the
    // client's secret store
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("fault"); // on SendSMS and CronSMS
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QStringList>("texts");    // what the stand-in took as messages, in order
    QTest::addColumn<int>("bodies");           // requests that reached it
    QTest::addColumn<QStringList>("outcomes"); // the journal's, oldest first
    QTest::addColumn<QString>("stdoutHas");

    const QString demo = QStringLiteral("demo");
    const QString send = QStringLiteral("SendSMS");
    const QString confirmed = QStringLiteral("confirmed");
    QTest::newRow("one recipient") << QStringList{"--to", "0170/1234567", "--name",
                                                  "Anna", "--text",       "Grüße für 5 € – %name%"}
                                   << demo << QString() << 0 << send << QStringList{"Grüße für 5 € – %name%"}
                                   << 1 << QStringList{confirmed}
                                   << QStringLiteral("1/1 00491701234567 (Anna): ");
    QTest::newRow("password from the secret store")
        << QStringList{"--to", "01701234567", "--text", "Hallo"} << QStringLiteral("stored") << QString() << 0
        << send << QStringList{"Hallo"} << 1 << QStringList{confirmed} << QStringLiteral("1 bestätigt");
    QTest::newRow("password from a file only the user reads")
        << QStringList{"--to", "01701234567", "--text", "Hallo", "--password-file", "password file 0600"}
        << QString() << QString() << 0 << send << QStringList{"Hallo"} << 1 << QStringList{confirmed}
        << QStringLiteral("1 bestätigt");
    QTest::newRow("connection closed after the request")
        << QStringList{"--to", "01701234567", "--text", "Hallo"} << demo << QStringLiteral("closeafter") << 1
        << send << QStringList{"Hallo"} << 1 << QStringList{"unknown"} << QStringLiteral("1 unklar");
    QTest::newRow("gateway fails with 500")
        << QStringList{"--to", "01701234567", "--text", "Hallo"} << demo << QStringLiteral("status:500") << 1
        << send << QStringList() << 1 << QStringList{"unknown"} << QStringLiteral("1 unklar");
    const QString longText = QString(200, u'x');
    QTest::newRow("two parts") << QStringList{"--to", "01701234567", "--text", longText} << demo << QString()
                               << 0 << send << QStringList{longText.left(160), longText.mid(160)} << 2
                               << QStringList{confirmed, confirmed} << QStringLiteral("Teil 2/2");
    QTest::newRow("list, one entry with an invalid number")
        << QStringList{"--file", data("kunden.msms"), "--text", "Hallo %name%, bis %frei1%"} << demo
        << QString() << 1 << send << QStringList{"Hallo Anna, bis Montag", "Hallo Bernd, bis Dienstag"} << 2
        << QStringList{confirmed, confirmed} << QStringLiteral("nicht gesendet");
    // Dropping the first digit of a number without a prefix would reach a stranger.
    QTest::newRow("list, a number without prefix")
        << QStringList{"--file", data("ohne-vorwahl.msms"), "--text", "Hallo %name%"} << demo << QString()
        << 1 << send << QStringList{"Hallo Dora"} << 1 << QStringList{confirmed}
        << QStringLiteral("1701234567 (Carla): übersprungen");
    QTest::newRow("spreadsheet, a number without prefix")
        << QStringList{"--csv", data("ohne-vorwahl.csv"), "--text", "Hallo %name%"} << demo << QString() << 1
        << send << QStringList{"Hallo Dora"} << 1 << QStringList{confirmed} << QStringLiteral("1 bestätigt");
    QTest::newRow("spreadsheet file")
        << QStringList{"--csv", data("kunden.csv"), "--text", "Hallo %name%: %frei1%"} << demo << QString()
        << 0 << send << QStringList{"Hallo Carla: Mittwoch", "Hallo Dora \"D\" Ernst: Donners tag"} << 2
        << QStringList{confirmed, confirmed} << QStringLiteral("2 bestätigt");
    QTest::newRow("scheduled")
        << QStringList{"--to",       "01701234567",
                       "--text",     "Später",
                       "--schedule", QDateTime::currentDateTime().addDays(2).toString("dd.MM.yyyy HH:mm")}
        << demo << QString() << 0 << QStringLiteral("CronSMS") << QStringList{"Später"} << 1
        << QStringList{confirmed} << QStringLiteral("1 bestätigt");
    QTest::newRow("dry run") << QStringList{"--file", data("kunden.msms"), "--text", "Hallo %name%",
                                            "--dry-run"}
                             << QString() << QString() << 1 << send << QStringList() << 0 << QStringList()
                             << QStringLiteral("Gesamt: 20 Credits");
}

void tst_velmoraSend::sends() {
    QFETCH(QStringList, args);
    QFETCH(QString, password);
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(QString, endpoint);
    QFETCH(QStringList, texts);
    QFETCH(int, bodies);
    QFETCH(QStringList, outcomes);
    QFETCH(QString, stdoutHas);
    if (!fault.isEmpty())
        QVERIFY(m_provider.setFault(endpoint, fault));
    // Scheduled messages wait as jobs at the gateway.
    const bool job = endpoint == QLatin1String("CronSMS");
    const auto taken = [&] {
        return job ? m_provider.jobs(m_provider.demoEmail()) : m_provider.messages(m_provider.demoEmail());
    };
    const QJsonArray before = taken();

    if (password == QLatin1String("stored")) {
        storePassword(m_provider.demoPassword());
        password = QString();
    } else if (password == QLatin1String("demo")) {
        password = m_provider.demoPassword();
    }
    const Run r = run(withPasswordFiles(args), password);
    QCOMPARE(r.status, status);
    QVERIFY2(r.out.contains(stdoutHas), qPrintable(r.out + r.err));

    // Each request reached the gateway exactly once, and nothing else did.
    QCOMPARE(m_provider.receivedBodies(endpoint).size(), bodies);
    QCOMPARE(m_provider.receivedBodies(QStringLiteral("SendSMS")).size() +
                 m_provider.receivedBodies(QStringLiteral("CronSMS")).size(),
             bodies);
    const QJsonArray after = taken();
    QStringList newTexts;
    for (qsizetype i = before.size(); i < after.size(); ++i)
        newTexts << after.at(i).toObject().value(QStringLiteral("text")).toString();
    if (fault.isEmpty())
        QCOMPARE(newTexts, texts);
    QCOMPARE(journalOutcomes().mid(0, outcomes.size()), outcomes);
}

void tst_velmoraSend::jsonLines() {
    const Run r =
        run({"--file", data("kunden.msms"), "--text", "Hallo %name%", "--json"}, m_provider.demoPassword());
    QCOMPARE(r.status, 1);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QStringList outcomes;
    for (const QString& line : lines) {
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        outcomes << o.value(QStringLiteral("outcome")).toString();
    }
    QCOMPARE(outcomes, (QStringList{"confirmed", "skipped", "confirmed"}));
    QVERIFY(r.err.isEmpty());
}

// Ctrl+C while the first of three requests waits at the gateway: that one is heard out and
// journalled, the other two never go out. The second, already waiting behind the first, is
// journalled as not sent.
void tst_velmoraSend::interruptLetsRequestEnd() {
    QVERIFY(m_provider.setFault(QStringLiteral("SendSMS"), QStringLiteral("delay:1500")));
    QProcess p;
    start(p, {"--csv", data("kunden.csv"), "--text", "Hallo %name%"}, m_provider.demoPassword());
    QVERIFY(p.waitForStarted(10000));
    QTRY_COMPARE_WITH_TIMEOUT(m_provider.receivedBodies(QStringLiteral("SendSMS")).size(), 1, 60000);
    ::kill(pid_t(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("Fertig: 1 bestätigt, 0 abgelehnt, 0 unklar, 1 nicht gesendet")),
             qPrintable(out));
    QCOMPARE(m_provider.receivedBodies(QStringLiteral("SendSMS")).size(), 1);
    QCOMPARE(journalOutcomes(), (QStringList{QStringLiteral("confirmed"), QStringLiteral("notsent")}));
}

void tst_velmoraSend::refuses_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("password"); // "demo": the stand-in's; empty: none
    QTest::addColumn<QString>("stderrHas");

    const QString demo = QStringLiteral("demo");
    const QString future = QDateTime::currentDateTime().addDays(1).toString("dd.MM.yyyy HH:mm");
    QTest::newRow("no text") << QStringList{"--to", "01701234567"} << demo
                             << QStringLiteral("--text oder --text-file");
    QTest::newRow("empty text") << QStringList{"--to", "01701234567", "--text", "  "} << demo
                                << QStringLiteral("Text der Nachricht ist leer");
    QTest::newRow("no recipient") << QStringList{"--text", "x"} << demo << QStringLiteral("Empfänger");
    QTest::newRow("two recipients' sources")
        << QStringList{"--to", "01701234567", "--file", data("kunden.msms"), "--text", "x"} << demo
        << QStringLiteral("nur eines von");
    QTest::newRow("not a number") << QStringList{"--to", "0170-abc", "--text", "x"} << demo
                                  << QStringLiteral("keine gültige Rufnummer");
    QTest::newRow("past date") << QStringList{"--to", "01701234567", "--text",
                                              "x",    "--schedule",  "01.01.2020 10:00"}
                               << demo << QStringLiteral("nicht in der Zukunft");
    QTest::newRow("bad date") << QStringList{"--to", "01701234567", "--text", "x", "--schedule", "morgen"}
                              << demo << QStringLiteral("kein gültiger Zeitpunkt");
    QTest::newRow("missing list") << QStringList{"--file", "/nonexistent/x.msms", "--text", "x"} << demo
                                  << QStringLiteral("konnte nicht geladen werden");
    QTest::newRow("missing text file")
        << QStringList{"--to", "01701234567", "--text-file", "/nonexistent/t.txt"} << demo
        << QStringLiteral("kann nicht gelesen werden");
    QTest::newRow("no number column") << QStringList{"--csv", data("ohne-nummer.csv"), "--text", "x"} << demo
                                      << QStringLiteral("Rufnummer");
    QTest::newRow("unknown option") << QStringList{"--gibtsnicht"} << demo
                                    << QStringLiteral("Unbekannte Option");
    QTest::newRow("no password") << QStringList{"--to", "01701234567", "--text", "x", "--schedule", future}
                                 << QString() << QStringLiteral("Kein Kennwort");
    QTest::newRow("missing password file")
        << QStringList{"--to", "01701234567", "--text", "x", "--password-file", "/nonexistent/pw"}
        << QString() << QStringLiteral("Kennwortdatei");
    // As ssh does with a private key: a password others may read is no secret any more.
    QTest::newRow("placeholder without a column")
        << QStringList{"--csv", data("kunden.csv"), "--text", "Hallo %name%, %frei2%"} << demo
        << QStringLiteral("den Platzhalter %frei2%, aber");
    QTest::newRow("resume and restart at once")
        << QStringList{"--csv", data("kunden.csv"), "--text", "x", "--resume", "--restart"} << demo
        << QStringLiteral("nur eines von --resume und --restart");
    QTest::newRow("resume without a list") << QStringList{"--to", "01701234567", "--text", "x", "--resume"}
                                           << demo << QStringLiteral("nur für Listen");
    QTest::newRow("allowing duplicates outside a spreadsheet")
        << QStringList{"--file", data("kunden.msms"), "--text", "x", "--allow-duplicates"} << demo
        << QStringLiteral("nur zusammen mit --csv");
    // Asked once before the first request, not learnt from every recipient's refusal.
    QTest::newRow("wrong password, one recipient")
        << QStringList{"--to", "+49 170 1234567", "--text", "Hallo"} << QStringLiteral("falsch")
        << QStringLiteral("Zugangsdaten abgelehnt");
    QTest::newRow("wrong password, a list")
        << QStringList{"--csv", data("kunden.csv"), "--text", "Hallo %name%"} << QStringLiteral("falsch")
        << QStringLiteral("Zugangsdaten abgelehnt");
    QTest::newRow("password file readable by the group")
        << QStringList{"--to", "01701234567", "--text", "x", "--password-file", "password file 0640"}
        << QString() << QStringLiteral("ist auch anderen Benutzern zugänglich (Modus 0640)");
    QTest::newRow("password file readable by everybody")
        << QStringList{"--to", "01701234567", "--text", "x", "--password-file", "password file 0644"}
        << QString() << QStringLiteral("ist auch anderen Benutzern zugänglich (Modus 0644)");
}

// How many requests each number got, over everything the stand-in took.
static QMap<QByteArray, int> bodiesPerNumber(const QList<QByteArray>& bodies) {
    QMap<QByteArray, int> perNumber;
    for (const QByteArray& body : bodies) {
        for (const QByteArray& field : body.split('&')) {
            if (field.startsWith("empfaenger="))
                ++perNumber[field.mid(11)];
        }
    }
    return perNumber;
}

// Killed in the middle of a list, then called again as a script would: nobody gets the text
// twice unless the caller asks for it with --restart.
QString tst_velmoraSend::writeList(const QString& name, int entries) {
    QFile f(m_dir->filePath(name));
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write("Name;Handy\r\n");
    for (int i = 1; i <= entries; ++i)
        f.write(QStringLiteral("Kunde %1;0170 100000%1\r\n").arg(i).toUtf8());
    return f.fileName();
}

void tst_velmoraSend::killedRunIsResumedNotRepeated() {
    const QString list = writeList(QStringLiteral("sechs.csv"), 6);
    QVERIFY(!list.isEmpty());
    const QStringList args{"--csv", list, "--text", "Hallo %name%"};
    const QString send = QStringLiteral("SendSMS");

    QVERIFY(m_provider.setFault(send, QStringLiteral("delay:1500")));
    QProcess p;
    start(p, args, m_provider.demoPassword());
    QVERIFY(p.waitForStarted(10000));
    // Two answered, the third on the wire.
    QTRY_COMPARE_WITH_TIMEOUT(m_provider.receivedBodies(send).size(), 3, 60000);
    p.kill();
    QVERIFY(p.waitForFinished(10000));
    m_provider.clearFaults();

    // Called again as before: told, nothing sent.
    Run r = run(args, m_provider.demoPassword());
    QCOMPARE(r.status, 2);
    QVERIFY2(
        r.err.contains(QStringLiteral("(nicht abgeschlossen): 2 erreicht, 1 mit unklarem Ausgang, 3 noch "
                                      "nicht. Mit --resume")),
        qPrintable(r.err));
    QCOMPARE(m_provider.receivedBodies(send).size(), 3);

    // Resumed: the three missing, the one on the wire at the kill named, not sent again.
    r = run(args + QStringList{"--resume"}, m_provider.demoPassword());
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QStringLiteral("2 Empfänger haben die Nachricht schon")), qPrintable(r.err));
    QVERIFY2(
        r.out.contains(QStringLiteral("1/4 00491701000003 (Kunde 3): übersprungen – Ausgang im Versand vom")),
        qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("Fertig: 3 bestätigt, 0 abgelehnt, 1 unklar, 0 nicht gesendet")),
             qPrintable(r.out));
    QMap<QByteArray, int> perNumber = bodiesPerNumber(m_provider.receivedBodies(send));
    QCOMPARE(perNumber.size(), 6);
    for (auto it = perNumber.cbegin(); it != perNumber.cend(); ++it)
        QVERIFY2(it.value() == 1, it.key().constData());

    // Finished now, but lately: a plain call still asks, a resume finds nobody left.
    r = run(args, m_provider.demoPassword());
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(QStringLiteral("5 erreicht, 1 mit unklarem Ausgang, 0 noch nicht")),
             qPrintable(r.err));
    r = run(args + QStringList{"--resume"}, m_provider.demoPassword());
    QCOMPARE(r.status, 1);
    QCOMPARE(m_provider.receivedBodies(send).size(), 6);

    // Asked for: everyone once more.
    r = run(args + QStringList{"--restart"}, m_provider.demoPassword());
    QCOMPARE(r.status, 0);
    perNumber = bodiesPerNumber(m_provider.receivedBodies(send));
    for (auto it = perNumber.cbegin(); it != perNumber.cend(); ++it)
        QVERIFY2(it.value() == 2, it.key().constData());

    // The user keeps only unfinished runs from a repeat: a finished list goes out on a plain call.
    QVERIFY(RerunWindow::store(0));
    r = run(args, m_provider.demoPassword());
    QCOMPARE(r.status, 0);
    perNumber = bodiesPerNumber(m_provider.receivedBodies(send));
    for (auto it = perNumber.cbegin(); it != perNumber.cend(); ++it)
        QVERIFY2(it.value() == 3, it.key().constData());
}

// The journal stops taking writes while a request is on the wire, as on a full disk: the kernel
// refuses every file write of the running program from then on. Requests go on only while the
// intent log's space, taken before, still holds their rows; the run then ends before the next
// request and says why. A resume sends exactly those that never went out.
void tst_velmoraSend::journalFailingMidRunStopsAndResumes() {
    // Enough messages of a whole SMS each to fill the intent log's first reservation.
    constexpr int kEntries = 1000;
    const QString list = writeList(QStringLiteral("tausend.csv"), kEntries);
    QVERIFY(!list.isEmpty());
    const QStringList args{"--csv", list, "--text", QStringLiteral("Hallo %name%, ") + QString(130, u'x')};
    const QString send = QStringLiteral("SendSMS");

    QVERIFY(m_provider.setFault(send, QStringLiteral("delay:1500")));
    QProcess p;
    // A refused write ends in an error, not in the signal that would kill the program.
    p.setChildProcessModifier([] { ::signal(SIGXFSZ, SIG_IGN); });
    start(p, args, m_provider.demoPassword());
    QVERIFY(p.waitForStarted(10000));
    // The first answered, the second on the wire.
    QTRY_COMPARE_WITH_TIMEOUT(m_provider.receivedBodies(send).size(), 2, 60000);
    const struct rlimit none { 0, 0 };
    QCOMPARE(::prlimit(pid_t(p.processId()), RLIMIT_FSIZE, &none, nullptr), 0);
    m_provider.clearFaults();
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("Das Journal der gesendeten Nachrichten kann nicht geschrieben")),
             qPrintable(err));
    const int sent = int(m_provider.receivedBodies(send).size());
    QVERIFY2(sent < kEntries, qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("Der Versand wurde vor Nachricht %1 von %2 angehalten.")
                              .arg(sent + 1)
                              .arg(kEntries)),
             qPrintable(err));

    const Run r = run(args + QStringList{"--resume"}, m_provider.demoPassword());
    QVERIFY2(r.status == 0 || r.status == 1, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("Fertig: %1 bestätigt").arg(kEntries - sent)),
             qPrintable(r.out.right(500)));
    const QMap<QByteArray, int> perNumber = bodiesPerNumber(m_provider.receivedBodies(send));
    QCOMPARE(perNumber.size(), kEntries);
    for (auto it = perNumber.cbegin(); it != perNumber.cend(); ++it)
        QVERIFY2(it.value() == 1, it.key().constData());
}

// A gateway that takes the request and never answers: after the real time-out of a minute the
// message is unclear, in the line, the summary and the journal alike, and it is not sent again.
void tst_velmoraSend::silentGatewayIsUnclear() {
    const QString list = writeList(QStringLiteral("eins.csv"), 1);
    QVERIFY(!list.isEmpty());
    QVERIFY(m_provider.setFault(QStringLiteral("SendSMS"), QStringLiteral("noanswer")));
    const Run r = run({"--csv", list, "--text", "Hallo %name%"}, m_provider.demoPassword());
    QCOMPARE(r.status, 1);
    QVERIFY2(r.out.contains(QStringLiteral("1/1 00491701000001 (Kunde 1): unklar")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("Fertig: 0 bestätigt, 0 abgelehnt, 1 unklar, 0 nicht gesendet")),
             qPrintable(r.out));
    QCOMPARE(m_provider.receivedBodies(QStringLiteral("SendSMS")).size(), 1);
    QCOMPARE(journalOutcomes(), QStringList{JournalOutcomes::key(JournalOutcome::Unknown)});
}

// Numbers on the opt-out list are skipped in every list, however the list writes them; a list
// that cannot be read stops the run before anything goes out.
void tst_velmoraSend::optOutListIsHonoured() {
    const QString optOut = m_dir->filePath(QStringLiteral("config/Velmora/sperrliste.txt"));
    QVERIFY(QDir().mkpath(QFileInfo(optOut).absolutePath()));
    {
        QFile f(optOut);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("+49 170 1234567\n");
    }
    const QStringList args{"--file", data("kunden.msms"), "--text", "Hallo %name%"};
    Run r = run(args, m_provider.demoPassword());
    QCOMPARE(r.status, 1);
    QVERIFY2(r.out.contains(QStringLiteral("00491701234567 (Anna): übersprungen – steht auf der Sperrliste")),
             qPrintable(r.out));
    const QList<QByteArray> bodies = m_provider.receivedBodies(QStringLiteral("SendSMS"));
    QCOMPARE(bodies.size(), 1);
    QVERIFY(bodies.first().contains("empfaenger=00436641234567"));

    // In the file's place a folder: even root cannot read it as a list.
    QVERIFY(QFile::remove(optOut));
    QVERIFY(QDir().mkpath(optOut));
    r = run(args + QStringList{"--restart"}, m_provider.demoPassword());
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(QStringLiteral("Sperrliste")), qPrintable(r.err));
    QCOMPARE(m_provider.receivedBodies(QStringLiteral("SendSMS")).size(), 1);
}

// At 60 a minute, each request of a list goes out at least a second after the one before;
// Ctrl+C during a wait ends the run without waiting for the next turn.
void tst_velmoraSend::paceSpacesRequests() {
    const QString list = m_dir->filePath(QStringLiteral("drei.csv"));
    {
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Name;Handy\r\nA;0170 2000001\r\nB;0170 2000002\r\nC;0170 2000003\r\n");
    }
    const Run r = run({"--csv", list, "--text", "Hallo %name%", "--pace", "60"}, m_provider.demoPassword());
    QCOMPARE(r.status, 0);
    SendJournal journal(m_dir->filePath(QStringLiteral("data/velmora/journal.sqlite")));
    QList<JournalEntry> rows = journal.entries();
    QCOMPARE(rows.size(), 3);
    std::reverse(rows.begin(), rows.end()); // oldest first
    for (int i = 1; i < rows.size(); ++i)
        QVERIFY2(rows.at(i - 1).time.msecsTo(rows.at(i).time) >= 1000,
                 qPrintable(QString::number(rows.at(i - 1).time.msecsTo(rows.at(i).time))));

    // One a minute: the second request would wait a minute.
    m_provider.clearReceived();
    QProcess p;
    start(p, {"--csv", list, "--text", "Hallo %name%", "--pace", "1", "--restart"},
          m_provider.demoPassword());
    QVERIFY(p.waitForStarted(10000));
    QTRY_COMPARE_WITH_TIMEOUT(m_provider.receivedBodies(QStringLiteral("SendSMS")).size(), 1, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(journal.entries().size() == 4 &&
                                 journal.entries().first().outcome == JournalOutcome::Confirmed,
                             30000);
    ::kill(pid_t(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 1);
    const QByteArray out = p.readAllStandardOutput();
    QVERIFY2(out.contains("Fertig: 1 bestätigt, 0 abgelehnt, 0 unklar, 2 nicht gesendet"), out.constData());
    QCOMPARE(m_provider.receivedBodies(QStringLiteral("SendSMS")).size(), 1);
}

void tst_velmoraSend::duplicatesInSpreadsheet_data() {
    QTest::addColumn<bool>("allow");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("skipped and listed") << false << QStringList{"Hallo Anna", "Hallo Bernd"};
    QTest::newRow("allowed") << true << QStringList{"Hallo Anna", "Hallo Bernd", "Hallo Anna B"};
}

// The same number twice in a file: the window asks, here the option answers. A skipped row's
// person still gets the message once, so the run counts as complete.
void tst_velmoraSend::duplicatesInSpreadsheet() {
    QFETCH(bool, allow);
    QFETCH(QStringList, texts);
    QStringList args{"--csv", data("doppelt.csv"), "--text", "Hallo %name%"};
    if (allow)
        args << QStringLiteral("--allow-duplicates");
    const QJsonArray before = m_provider.messages(m_provider.demoEmail());
    const Run r = run(args, m_provider.demoPassword());
    QCOMPARE(r.status, 0);
    const QJsonArray after = m_provider.messages(m_provider.demoEmail());
    QStringList sent;
    for (qsizetype i = before.size(); i < after.size(); ++i)
        sent << after.at(i).toObject().value(QStringLiteral("text")).toString();
    QCOMPARE(sent, texts);
    QCOMPARE(
        r.err.contains(QStringLiteral("Rufnummer schon in einer früheren Zeile: 00491701111111 (Anna B)")),
        !allow);
}

// Mistakes end the call with status 2 and one German line before anything is sent.
void tst_velmoraSend::refuses() {
    QFETCH(QStringList, args);
    QFETCH(QString, password);
    QFETCH(QString, stderrHas);
    args = withPasswordFiles(args);
    const Run r = run(args, password == QLatin1String("demo") ? m_provider.demoPassword() : password);
    QCOMPARE(r.status, 2);
    const qsizetype file = args.indexOf(QStringLiteral("--password-file"));
    if (file >= 0 && QFile::exists(args.value(file + 1)))
        QVERIFY2(r.err.contains(args.value(file + 1)), qPrintable(r.err)); // names the file
    QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
    QCOMPARE(r.err.count(u'\n'), 1);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(m_provider.receivedBodies(QStringLiteral("SendSMS")).size(), 0);
    QCOMPARE(m_provider.receivedBodies(QStringLiteral("CronSMS")).size(), 0);
}

// Nothing goes out that the journal has not recorded, and an address no request can take is
// said once, however long the list: one German line, status 1, nothing at the stand-in.
void tst_velmoraSend::stopsBeforeAnythingUnrecordedOrUnpostable_data() {
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("stderrHas");
    QTest::newRow("journal cannot be written")
        << "journal" << QStringLiteral("Der Versand wurde vor Nachricht 1 von 20000 angehalten.");
    QTest::newRow("gateway address without scheme")
        << "address"
        << QStringLiteral("Die Adresse des SMS Gateways „127.0.0.1/smsv3/smsv3.php“ ist ungültig.");
}

void tst_velmoraSend::stopsBeforeAnythingUnrecordedOrUnpostable() {
    QFETCH(QString, cause);
    QFETCH(QString, stderrHas);
    if (cause == QLatin1String("journal")) {
        // A file where the journal's folder belongs: not writable, not even as root.
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("data"))));
        QFile blocker(m_dir->filePath(QStringLiteral("data/velmora")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else {
        QFile oem(m_dir->filePath(QStringLiteral("oem.inf")));
        QVERIFY(oem.open(QIODevice::ReadOnly));
        QByteArray text = oem.readAll();
        oem.close();
        const qsizetype at = text.indexOf("SendSMS=");
        QVERIFY(at >= 0);
        text.replace(at, text.indexOf('\n', at) - at, "SendSMS=127.0.0.1/smsv3/smsv3.php\r");
        QVERIFY(oem.open(QIODevice::WriteOnly | QIODevice::Truncate));
        oem.write(text);
    }
    QByteArray csv = "Name;Handy\n";
    for (int i = 0; i < 20000; ++i)
        csv += "Kunde;0170" + QByteArray::number(1000000 + i) + '\n';
    QFile list(m_dir->filePath(QStringLiteral("lang.csv")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(csv);
    list.close();

    const Run r = run({"--csv", list.fileName(), "--text", "Hallo"}, m_provider.demoPassword());
    QCOMPARE(r.status, 1);
    QCOMPARE(r.err.count(u'\n'), 1);
    QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
    QVERIFY(m_provider.receivedBodies(QStringLiteral("SendSMS")).isEmpty());
}

QTEST_GUILESS_MAIN(tst_velmoraSend)
#include "tst_velmoraSend.moc"
