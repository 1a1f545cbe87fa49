#include "common/ProviderProcess.h"
#include "common/XWindows.h"
#include "core/ToolRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The real client binary on the test's X server, redirected by oem.inf to the stand-in:
// it starts, loads, shows its window under the reseller's name without the web engine, sends
// nothing on its own,
// and ends in order (saving its window position) when the session asks it to.
namespace {
bool windowTitled(const QString& title) {
    return XWindows::countTitled(title) > 0;
}
} // namespace

class tst_velmoraBinary : public QObject {
    Q_OBJECT
private slots:
    void startsShowsAndEndsCleanly();

private:
};

void tst_velmoraBinary::startsShowsAndEndsCleanly() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server");
    ProviderProcess provider;
    QVERIFY(provider.start());
    provider.setInfoNumber(0);

    // A program folder of its own: the binary and the reseller's oem.inf beside it.
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("velmora"));
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_BIN_DIR "/velmora"), program));
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    QVERIFY(provider.writeOemInf(dir.path()));
    const QString product = QStringLiteral("Velmora Testlauf");
    {
        QFile oem(dir.filePath(QStringLiteral("oem.inf")));
        QVERIFY(oem.open(QIODevice::Append));
        oem.write("\r\n[Strings]\r\nProductName=" + product.toUtf8() + "\r\n");
    }

    // An installation that has been set up for the demo account.
    const QString config = dir.filePath(QStringLiteral("config"));
    const QString iniPath = config + QStringLiteral("/Velmora/velmora.ini");
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, iniPath);
    const QString app = QString::fromLatin1(ToolRegistry::kAppKey);
    QVERIFY(ToolRegistry::setValue(app, QStringLiteral("eMail"), provider.demoEmail()));
    QVERIFY(ToolRegistry::setFlag(app, QStringLiteral("firstStartHasRun"), true));

    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(program, {});
    QVERIFY(client.waitForStarted(10000));

    QTRY_VERIFY_WITH_TIMEOUT(windowTitled(product), 30000);
    QCOMPARE(client.state(), QProcess::Running);
    // No page shown, so the web engine was never loaded (it comes as a module with the first page).
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(client.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("libQt6WebEngine"));
    }

    // The load asked for the version and the balance of the stored account, and sent nothing.
    QVERIFY(!provider.receivedTargets(QStringLiteral("CheckVersion")).isEmpty());
    const QList<QByteArray> balance = provider.receivedTargets(QStringLiteral("SmsCount"));
    QCOMPARE(balance.size(), 1);
    QVERIFY(balance.first().contains("email=demo"));
    QVERIFY(provider.receivedBodies(QStringLiteral("SendSMS")).isEmpty());

    client.terminate();
    QVERIFY(client.waitForFinished(15000));
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);
    QVERIFY(!windowTitled(product));
    // Closed in order: the window position was saved.
    QVERIFY(!ToolRegistry::getValue(app, QStringLiteral("x")).isEmpty());
    QVERIFY(provider.receivedBodies(QStringLiteral("SendSMS")).isEmpty());
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, QString());
}

QTEST_GUILESS_MAIN(tst_velmoraBinary)
#include "tst_velmoraBinary.moc"
