#include "common/ProviderProcess.h"
#include "core/ToolRegistry.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The client closed, or its session ended by a signal, while a request waits at the gateway:
// the request on the wire may end, nothing after it is posted, the session is saved and the
// process ends with status 0. Driven by a build of the client with a scripted user.
class tst_sendClose : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void endsInOrderWhileRequestWaits_data();
    void endsInOrderWhileRequestWaits();

private:
    ProviderProcess m_provider;
};

void tst_sendClose::initTestCase() {
    QVERIFY(m_provider.start());
    m_provider.setInfoNumber(0);
}

void tst_sendClose::endsInOrderWhileRequestWaits_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("bySignal");
    for (const char* script : {"parts", "second", "bulk"}) {
        QTest::addRow("%s, window closed", script) << QString::fromLatin1(script) << false;
        QTest::addRow("%s, SIGTERM", script) << QString::fromLatin1(script) << true;
    }
}

void tst_sendClose::endsInOrderWhileRequestWaits() {
    QFETCH(QString, script);
    QFETCH(bool, bySignal);
    m_provider.clearReceived();
    QVERIFY(m_provider.setBalance(m_provider.demoEmail(), 100000));
    // Each request is carried out at once and answered late: the first one is on the wire
    // when the client is told to end.
    QVERIFY(m_provider.setFault(QStringLiteral("SendSMS"), QStringLiteral("delay:1500")));

    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("send_driver"));
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_BIN_DIR "/send_driver"), program));
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    QVERIFY(m_provider.writeOemInf(dir.path()));
    const QString iniPath = dir.filePath(QStringLiteral("config/Velmora/velmora.ini"));
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, iniPath);
    const QString app = QString::fromLatin1(ToolRegistry::kAppKey);
    QVERIFY(ToolRegistry::setValue(app, QStringLiteral("eMail"), m_provider.demoEmail()));
    QVERIFY(ToolRegistry::setFlag(app, QStringLiteral("firstStartHasRun"), true));
    QVERIFY(ToolRegistry::setValue(app, QStringLiteral("lastText"), QStringLiteral("vorher")));

    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(program, {script});
    QVERIFY(client.waitForStarted(10000));

    // The password is not stored: the prompt seam answers "" and the request still goes out.
    QTRY_COMPARE_WITH_TIMEOUT(m_provider.receivedBodies(QStringLiteral("SendSMS")).size(), 1, 60000);
    if (bySignal)
        ::kill(pid_t(client.processId()), SIGTERM);
    else
        client.write("close\n");

    if (script == QLatin1String("bulk") && !bySignal) {
        // The progress window stays for the user to read once the main window has gone.
        QTRY_VERIFY_WITH_TIMEOUT(
            ToolRegistry::getValue(app, QStringLiteral("lastText")) != QLatin1String("vorher"), 30000);
        QCOMPARE(client.state(), QProcess::Running);
        client.write("closeall\n");
    }
    QVERIFY(client.waitForFinished(30000));
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);
    // Nothing after the request that was on the wire, and the session was saved.
    QCOMPARE(m_provider.receivedBodies(QStringLiteral("SendSMS")).size(), 1);
    QVERIFY(ToolRegistry::getValue(app, QStringLiteral("lastText")) != QLatin1String("vorher"));
    QVERIFY(!ToolRegistry::getValue(app, QStringLiteral("x")).isEmpty());
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, QString());
    m_provider.clearFaults();
}

QTEST_GUILESS_MAIN(tst_sendClose)
#include "tst_sendClose.moc"
