#include "bulk/MsmsFile.h"
#include "bulk/MultiSmsList.h"
#include "common/ProviderProcess.h"
#include "core/ToolRegistry.h"
#include "journal/BulkResume.h"
#include "journal/SendJournal.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// A bulk run of 50 killed (SIGKILL) in the middle, then the list opened again in a new
// client and the run continued: the gateway has each message exactly once, except the one of
// unclear fate when the user chose to send it again. Driven by a build of the client with a
// scripted user.
class tst_bulkContinue : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void killedRunContinuesWithoutDuplicates_data();
    void killedRunContinuesWithoutDuplicates();

private:
    bool startClient(QProcess& client, const QStringList& args);
    int countFor(const QList<QByteArray>& bodies, int entry) const;

    ProviderProcess m_provider;
    QTemporaryDir m_dir;
    QString m_program;
};

namespace {
constexpr int kEntries = 50;
constexpr int kKillAfter = 20;

QByteArray nameOf(int i) {
    return QStringLiteral("Kunde%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1();
}
} // namespace

void tst_bulkContinue::initTestCase() {
    QVERIFY(m_provider.start());
    m_provider.setInfoNumber(0);
    m_program = m_dir.filePath(QStringLiteral("send_driver"));
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_BIN_DIR "/send_driver"), m_program));
    QFile::setPermissions(m_program, QFile::permissions(m_program) | QFileDevice::ExeOwner);
    QVERIFY(m_provider.writeOemInf(m_dir.path()));
}

bool tst_bulkContinue::startClient(QProcess& client, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(m_program, args);
    return client.waitForStarted(10000);
}

int tst_bulkContinue::countFor(const QList<QByteArray>& bodies, int entry) const {
    int n = 0;
    for (const QByteArray& b : bodies) {
        if (b.contains("Hallo%20" + nameOf(entry)))
            ++n;
    }
    return n;
}

void tst_bulkContinue::killedRunContinuesWithoutDuplicates_data() {
    QTest::addColumn<bool>("resendUnknown");
    QTest::newRow("unclear message left alone") << false;
    QTest::newRow("unclear message sent again") << true;
}

void tst_bulkContinue::killedRunContinuesWithoutDuplicates() {
    QFETCH(bool, resendUnknown);
    const QString iniPath = m_dir.filePath(QStringLiteral("config/Velmora/velmora.ini"));
    const QString journalPath = m_dir.filePath(QStringLiteral("data/velmora/journal.sqlite"));
    QFile::remove(journalPath);
    QFile::remove(journalPath + QStringLiteral("-wal"));
    QFile::remove(journalPath + QStringLiteral("-shm"));
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, iniPath);
    const QString app = QString::fromLatin1(ToolRegistry::kAppKey);
    QVERIFY(ToolRegistry::setValue(app, QStringLiteral("eMail"), m_provider.demoEmail()));
    QVERIFY(ToolRegistry::setFlag(app, QStringLiteral("firstStartHasRun"), true));
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, QString());

    const QString list = m_dir.filePath(QStringLiteral("kunden.msms"));
    QList<MultiSmsEntry> entries;
    for (int i = 0; i < kEntries; ++i)
        entries.append({i + 1, QString::fromLatin1(nameOf(i)),
                        QStringLiteral("0049170%1").arg(i, 7, 10, QLatin1Char('0')), QString(), QString()});
    QVERIFY(MsmsFile::save(list, entries));
    // The run knows the list as the client loads it.
    MultiSmsList loaded;
    QVERIFY(MsmsFile::load(list, loaded));
    const QString listKey = BulkResume::listKey(list, loaded.entries());

    m_provider.clearReceived();
    QVERIFY(m_provider.setBalance(m_provider.demoEmail(), 100000));
    // Answers come late, so a request is waiting at the gateway when the client is killed.
    QVERIFY(m_provider.setFault(QStringLiteral("SendSMS"), QStringLiteral("delay:400")));
    {
        QProcess client;
        QVERIFY(startClient(client, {QStringLiteral("bulkfile"), list}));
        QTRY_VERIFY_WITH_TIMEOUT(m_provider.receivedBodies(QStringLiteral("SendSMS")).size() >= kKillAfter,
                                 120000);
        ::kill(pid_t(client.processId()), SIGKILL);
        QVERIFY(client.waitForFinished(30000));
        QCOMPARE(client.exitStatus(), QProcess::CrashExit);
    }
    m_provider.clearFaults();
    const QList<QByteArray> before = m_provider.receivedBodies(QStringLiteral("SendSMS"));
    QVERIFY(before.size() < kEntries);

    // What the killed client left in its journal: the request it waited for is of unclear fate.
    QList<int> unknown;
    {
        SendJournal journal(journalPath);
        const auto run = journal.openRunFor(listKey);
        QVERIFY(run);
        QCOMPARE(run->entryCount, kEntries);
        const BulkResume resume(journal.runEntries(run->runId));
        unknown = resume.unknownEntries();
        QCOMPARE(resume.count(BulkResume::State::Done, kEntries) + int(unknown.size()), int(before.size()));
        QCOMPARE(unknown.size(), 1);
    }

    QProcess client;
    QVERIFY(startClient(client, {QStringLiteral("continue"), list,
                                 resendUnknown ? QStringLiteral("yes") : QStringLiteral("no")}));
    const int expected = kEntries + (resendUnknown ? int(unknown.size()) : 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_provider.receivedBodies(QStringLiteral("SendSMS")).size() >= expected, 120000);
    // Every outcome written, then the client ends; nothing more arrived meanwhile.
    SendJournal journal(journalPath);
    const auto run = journal.latestRunFor(listKey, QStringLiteral("Hallo %name%"));
    QVERIFY(run);
    QTRY_COMPARE_WITH_TIMEOUT(
        BulkResume(journal.runEntries(run->runId)).count(BulkResume::State::Done, kEntries),
        kEntries - (resendUnknown ? 0 : int(unknown.size())), 30000);
    client.write("closeall\n");
    QVERIFY(client.waitForFinished(30000));
    QCOMPARE(client.exitCode(), 0);
    const QByteArray said = client.readAllStandardOutput();
    QVERIFY(said.contains("asked about unknown"));
    // The confirmation counts what the continued run sends, not the whole list.
    const int left = kEntries - int(before.size()) + (resendUnknown ? int(unknown.size()) : 0);
    QVERIFY2(said.contains("Wollen Sie die " + QByteArray::number(left) + " Nachrichten"), said.constData());
    // Gone through to its end, the run is not offered again.
    QVERIFY(!journal.openRunFor(listKey));

    const QList<QByteArray> bodies = m_provider.receivedBodies(QStringLiteral("SendSMS"));
    QCOMPARE(bodies.size(), expected);
    for (int i = 0; i < kEntries; ++i) {
        const int times = resendUnknown && unknown.contains(i) ? 2 : 1;
        QVERIFY2(countFor(bodies, i) == times,
                 qPrintable(QStringLiteral("entry %1: %2 times").arg(i).arg(countFor(bodies, i))));
    }
}

QTEST_GUILESS_MAIN(tst_bulkContinue)
#include "tst_bulkContinue.moc"
