/*
 * Starts a copy of the real client with its own settings and oem.inf, uses provider faults to hold
 * it at one of three start-up moments, then sends SIGTERM or SIGINT and checks that it ends
 * normally with status 0. Each data row is one moment with one signal. cleanup clears the faults
 * and the settings redirect after every row, so one row's setup never reaches the next.
 */
#include "common/ProviderProcess.h"
#include "common/XWindows.h"
#include "core/ToolRegistry.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// SIGTERM or SIGINT at any moment of the start-up ends the real client at once with status 0:
// while it waits for the server's version answer, in the first-start wizard and in the
// "Kein Internet" window that holds the user at start.
namespace {
// True while at least one X window has this title; used both to wait for a moment and to check
// that no such window remains.
bool windowTitled(const QString& title) {
    return XWindows::countTitled(title) > 0;
}
} // namespace

class tst_endOnSignal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void endsAtOnce_data();
    void endsAtOnce();

private:
    ProviderProcess m_provider;
};

void tst_endOnSignal::initTestCase() {
    // Windows are looked up on the X server, so without DISPLAY there is nothing to wait on.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server");
    QVERIFY(m_provider.start());
    m_provider.setInfoNumber(0);
}

void tst_endOnSignal::cleanup() {
    m_provider.clearFaults();
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, QString());
}

void tst_endOnSignal::endsAtOnce_data() {
    QTest::addColumn<QString>("moment");
    QTest::addColumn<int>("signal");
    // Six rows: each of the three moments with both signals.
    for (const char* moment : {"version", "wizard", "nointernet"}) {
        QTest::addRow("%s, SIGTERM", moment) << QString::fromLatin1(moment) << int(SIGTERM);
        QTest::addRow("%s, SIGINT", moment) << QString::fromLatin1(moment) << int(SIGINT);
    }
}

void tst_endOnSignal::endsAtOnce() {
    QFETCH(QString, moment);
    QFETCH(int, signal);
    m_provider.clearReceived();
    QTemporaryDir dir;
    // Each row copies the binary into its own temporary folder, so the oem.inf written into that
    // folder serves this row alone.
    const QString program = dir.filePath(QStringLiteral("velmora"));
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_BIN_DIR "/velmora"), program));
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    QVERIFY(m_provider.writeOemInf(dir.path()));
    const QString product = QStringLiteral("Velmora Signaltest");
    {
        QFile oem(dir.filePath(QStringLiteral("oem.inf")));
        QVERIFY(oem.open(QIODevice::Append));
        // The appended ProductName gives the title that the wizard moment waits for.
        oem.write("\r\n[Strings]\r\nProductName=" + product.toUtf8() + "\r\n");
    }
    const QString config = dir.filePath(QStringLiteral("config"));
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser,
                                          config + QStringLiteral("/Velmora/velmora.ini"));
    const QString app = QString::fromLatin1(ToolRegistry::kAppKey);
    QVERIFY(ToolRegistry::setValue(app, QStringLiteral("eMail"), m_provider.demoEmail()));
    // The flag is false only for the wizard row, so only that row enters the first-start wizard.
    QVERIFY(
        ToolRegistry::setFlag(app, QStringLiteral("firstStartHasRun"), moment != QLatin1String("wizard")));
    // The version answer comes long after the test's patience, or is refused.
    if (moment == QLatin1String("version"))
        QVERIFY(m_provider.setFault(QStringLiteral("CheckVersion"), QStringLiteral("delay:600000")));
    else if (moment == QLatin1String("nointernet"))
        QVERIFY(m_provider.setFault(QStringLiteral("CheckVersion"), QStringLiteral("status:500")));

    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    // Without this override the client uses the default platform on DISPLAY, so its windows are
    // real X windows the test can find.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(program, {});
    QVERIFY(client.waitForStarted(10000));

    // version waits until the request has arrived, wizard until the product's window shows,
    // nointernet until the "Kein Internet" window shows.
    if (moment == QLatin1String("version"))
        QTRY_COMPARE_WITH_TIMEOUT(m_provider.receivedTargets(QStringLiteral("CheckVersion")).size(), 1,
                                  30000);
    else if (moment == QLatin1String("wizard"))
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled(product), 30000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled(QStringLiteral("Kein Internet")), 30000);
    ::kill(pid_t(client.processId()), signal);

    // Long before the version answer would come; no further window opens on the way out.
    QVERIFY(client.waitForFinished(30000));
    // NormalExit with code 0 means the client handled the signal rather than being ended by it.
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);
    QVERIFY(!windowTitled(QStringLiteral("Kein Internet")));
    // The wizard row ends before any version request, so it expects zero; the others expect
    // exactly one, meaning no retry went out after the signal.
    QCOMPARE(m_provider.receivedTargets(QStringLiteral("CheckVersion")).size(),
             moment == QLatin1String("wizard") ? 0 : 1);
}

QTEST_GUILESS_MAIN(tst_endOnSignal)
#include "tst_endOnSignal.moc"
