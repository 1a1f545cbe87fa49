#include "common/OtherUser.h"
#include "common/ProviderProcess.h"
#include "common/XWindows.h"
#include "core/ToolRegistry.h"
#include "platform/base/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

// Two real client processes of one user: the second start hands over to the running one,
// which comes to the front, and ends without opening a window. A client that died leaves a
// socket file behind that must not keep the next start from opening. Another local user who
// listens first where the socket goes must not keep the client from opening either.
class tst_singleInstance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void secondStartHandsOver();
    void socketOfDeadClientIsTakenOver();
    void newStartWhileLastRequestWaits();
    void listenerOfAnotherUserIsIgnored_data();
    void listenerOfAnotherUserIsIgnored();
    void listFileOpensBulkWindow_data();
    void listFileOpensBulkWindow();
    void moreThanOneFileIsRefused();

private:
    // environment: variables to set for the client; an empty value removes the variable.
    std::unique_ptr<QProcess> startClient(bool debug, const QStringList& arguments = {},
                                          const QMap<QString, QString>& environment = {},
                                          const QString& program = QString());
    static int windowsTitled(const QString& title);
    static QString windowClass(const QString& title);

    ProviderProcess m_provider;
    QTemporaryDir m_dir;
    QString m_program;
    const QString m_product = QStringLiteral("Velmora Einzelstart");
};

int tst_singleInstance::windowsTitled(const QString& title) {
    return XWindows::countTitled(title);
}

QString tst_singleInstance::windowClass(const QString& title) {
    QProcess x;
    x.start(QStringLiteral("xprop"), {QStringLiteral("-name"), title, QStringLiteral("WM_CLASS")});
    if (!x.waitForFinished(5000))
        return QString();
    return QString::fromLocal8Bit(x.readAllStandardOutput()).trimmed();
}

void tst_singleInstance::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server");
    QVERIFY(m_provider.start());
    m_provider.setInfoNumber(0);
    m_program = m_dir.filePath(QStringLiteral("velmora"));
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_BIN_DIR "/velmora"), m_program));
    QFile::setPermissions(m_program, QFile::permissions(m_program) | QFileDevice::ExeOwner);
    QVERIFY(m_provider.writeOemInf(m_dir.path()));
    QFile oem(m_dir.filePath(QStringLiteral("oem.inf")));
    QVERIFY(oem.open(QIODevice::Append));
    oem.write("\r\n[Strings]\r\nProductName=" + m_product.toUtf8() + "\r\n");
    oem.close();

    const QString iniPath = m_dir.filePath(QStringLiteral("config/Velmora/velmora.ini"));
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, iniPath);
    const QString app = QString::fromLatin1(ToolRegistry::kAppKey);
    QVERIFY(ToolRegistry::setValue(app, QStringLiteral("eMail"), m_provider.demoEmail()));
    QVERIFY(ToolRegistry::setFlag(app, QStringLiteral("firstStartHasRun"), true));
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, QString());
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("runtime"))));
    QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void tst_singleInstance::cleanupTestCase() {
    m_provider.stop();
}

std::unique_ptr<QProcess> tst_singleInstance::startClient(bool debug, const QStringList& arguments,
                                                          const QMap<QString, QString>& environment,
                                                          const QString& program) {
    auto client = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (debug)
        env.insert(QStringLiteral("VELMORA_DEBUG"), QStringLiteral("1"));
    else
        env.remove(QStringLiteral("VELMORA_DEBUG"));
    for (auto it = environment.begin(); it != environment.end(); ++it) {
        if (it.value().isEmpty())
            env.remove(it.key());
        else
            env.insert(it.key(), it.value());
    }
    client->setProcessEnvironment(env);
    client->start(program.isEmpty() ? m_program : program, arguments);
    return client;
}

void tst_singleInstance::secondStartHandsOver() {
    std::unique_ptr<QProcess> first = startClient(true);
    QVERIFY(first->waitForStarted(10000));
    QTRY_COMPARE_WITH_TIMEOUT(windowsTitled(m_product), 1, 30000);
    // The menu entry's StartupWMClass names this class.
    QCOMPARE(windowClass(m_product), QStringLiteral("WM_CLASS(STRING) = \"velmora\", \"velmora\""));

    std::unique_ptr<QProcess> second = startClient(false);
    QVERIFY(second->waitForFinished(30000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // Quiet by default: the second start prints nothing at all.
    QCOMPARE(QString::fromLocal8Bit(second->readAllStandardError()), QString());
    QCOMPARE(QString::fromLocal8Bit(second->readAllStandardOutput()), QString());

    // The running client took the knock and brought its window forward; still one window.
    QString firstLog;
    QTRY_VERIFY_WITH_TIMEOUT((firstLog += QString::fromLocal8Bit(first->readAllStandardError()))
                                 .contains(QStringLiteral("Fenster nach vorn")),
                             15000);
    // Brought forward, the window may be unmapped and mapped again for a moment.
    QTRY_COMPARE_WITH_TIMEOUT(windowsTitled(m_product), 1, 15000);
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(!m_provider.demoPassword().isEmpty());
    QVERIFY2(!firstLog.contains(m_provider.demoPassword()), qPrintable(firstLog));

    first->terminate();
    QVERIFY(first->waitForFinished(15000));
    QCOMPARE(first->exitCode(), 0);
    firstLog += QString::fromLocal8Bit(first->readAllStandardError());
    QVERIFY2(!firstLog.contains(m_provider.demoPassword()), qPrintable(firstLog));
    QTRY_COMPARE_WITH_TIMEOUT(windowsTitled(m_product), 0, 10000);
}

void tst_singleInstance::socketOfDeadClientIsTakenOver() {
    std::unique_ptr<QProcess> first = startClient(false);
    QVERIFY(first->waitForStarted(10000));
    QTRY_COMPARE_WITH_TIMEOUT(windowsTitled(m_product), 1, 30000);
    const QStringList sockets = QDir(m_dir.filePath(QStringLiteral("runtime")))
                                    .entryList({QStringLiteral("velmora-*.sock")}, QDir::System);
    QCOMPARE(sockets.size(), 1);
    first->kill();
    QVERIFY(first->waitForFinished(15000));
    QTRY_COMPARE_WITH_TIMEOUT(windowsTitled(m_product), 0, 10000);
    QVERIFY(QFileInfo::exists(m_dir.filePath(QStringLiteral("runtime/")) + sockets.first()));

    std::unique_ptr<QProcess> next = startClient(false);
    QVERIFY(next->waitForStarted(10000));
    QTRY_COMPARE_WITH_TIMEOUT(windowsTitled(m_product), 1, 30000);
    QCOMPARE(next->state(), QProcess::Running);
    next->terminate();
    QVERIFY(next->waitForFinished(15000));
    QCOMPARE(next->exitCode(), 0);
}

// The last window of a client closes while its message waits at the gateway: the process stays
// until the request has ended, but a new start of the client opens a window of its own at once.
void tst_singleInstance::newStartWhileLastRequestWaits() {
    const QString driver = m_dir.filePath(QStringLiteral("send_driver"));
    if (!QFileInfo::exists(driver)) {
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_BIN_DIR "/send_driver"), driver));
        QFile::setPermissions(driver, QFile::permissions(driver) | QFileDevice::ExeOwner);
    }
    m_provider.clearReceived();
    QVERIFY(m_provider.setBalance(m_provider.demoEmail(), 100000));
    // Carried out at once, answered long after the test has ended.
    QVERIFY(m_provider.setFault(QStringLiteral("SendSMS"), QStringLiteral("delay:600000")));
    std::unique_ptr<QProcess> lingering = startClient(false, {QStringLiteral("single")}, {}, driver);
    QVERIFY(lingering->waitForStarted(10000));
    QTRY_COMPARE_WITH_TIMEOUT(m_provider.receivedBodies(QStringLiteral("SendSMS")).size(), 1, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(windowsTitled(m_product), 1, 15000);
    lingering->write("close\n");
    QTRY_COMPARE_WITH_TIMEOUT(windowsTitled(m_product), 0, 15000);
    QCOMPARE(lingering->state(), QProcess::Running);

    std::unique_ptr<QProcess> next = startClient(false);
    QVERIFY(next->waitForStarted(10000));
    QTRY_COMPARE_WITH_TIMEOUT(windowsTitled(m_product), 1, 30000);
    QCOMPARE(next->state(), QProcess::Running);
    // The request still waits: the window is the new client's own.
    QCOMPARE(lingering->state(), QProcess::Running);
    next->terminate();
    QVERIFY(next->waitForFinished(15000));
    QCOMPARE(next->exitCode(), 0);
    lingering->kill();
    QVERIFY(lingering->waitForFinished(15000));
    m_provider.clearFaults();
    QCOMPARE(m_provider.receivedBodies(QStringLiteral("SendSMS")).size(), 1);
}

void tst_singleInstance::listenerOfAnotherUserIsIgnored_data() {
    QTest::addColumn<bool>("runtimeFolder"); // else only the shared temporary folder
    QTest::addColumn<bool>("knocked");       // the client reached the listener and checked it
    // The squatter listens where the socket lay in the shared temporary folder, and made
    // "<temp>/velmora-<uid>" before the user: that folder is not the user's, so the client goes
    // to neither.
    QTest::newRow("folder in the shared temporary folder taken") << false << false;
    // A runtime folder others may write to: the client knocks, sees another user and goes on.
    QTest::newRow("another user listens in the runtime folder") << true << true;
}

void tst_singleInstance::listenerOfAnotherUserIsIgnored() {
    QFETCH(bool, runtimeFolder);
    QFETCH(bool, knocked);
    QString why;
    if (!OtherUser::available(&why))
        QSKIP(qPrintable(why));
    // A folder all users write to, as /tmp is; the squatter's program lies there for it to run.
    QTemporaryDir shared;
    QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 01777) == 0);
    const QString squatterProgram = shared.filePath(QStringLiteral("instance_squatter"));
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_BIN_DIR "/instance_squatter"), squatterProgram));
    QVERIFY(::chmod(QFile::encodeName(squatterProgram).constData(), 0755) == 0);

    const QString name = SingleInstance::socketNameFor(m_dir.filePath(QStringLiteral("config")));
    QStringList sockets{shared.filePath(name)};
    if (!runtimeFolder)
        sockets << shared.filePath(QStringLiteral("velmora-%1/").arg(::geteuid()) + name);
    QProcess squatter;
    const QStringList command = OtherUser::wrap(QStringList{squatterProgram} + sockets);
    squatter.start(command.first(), command.mid(1));
    QVERIFY(squatter.waitForStarted(10000));
    QString said;
    QTRY_VERIFY_WITH_TIMEOUT((said += QString::fromLocal8Bit(squatter.readAllStandardOutput()))
                                 .contains(QStringLiteral("listening")),
                             10000);

    QMap<QString, QString> environment{{QStringLiteral("TMPDIR"), shared.path()},
                                       {QStringLiteral("XDG_RUNTIME_DIR"), QString()}};
    if (runtimeFolder)
        environment[QStringLiteral("XDG_RUNTIME_DIR")] = shared.path();
    std::unique_ptr<QProcess> client = startClient(false, {}, environment);
    QVERIFY(client->waitForStarted(10000));
    QTRY_COMPARE_WITH_TIMEOUT(windowsTitled(m_product), 1, 30000);
    QCOMPARE(client->state(), QProcess::Running);
    said += QString::fromLocal8Bit(squatter.readAllStandardOutput());
    QCOMPARE(said.contains(QStringLiteral("knocked")), knocked);

    client->terminate();
    QVERIFY(client->waitForFinished(15000));
    QCOMPARE(client->exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(windowsTitled(m_product), 0, 10000);
    squatter.kill();
    QVERIFY(squatter.waitForFinished(10000));
}

void tst_singleInstance::listFileOpensBulkWindow_data() {
    QTest::addColumn<bool>("running");
    QTest::newRow("first start") << false;
    QTest::newRow("handed to the running client") << true;
}

// "velmora LISTE.msms", as the file manager starts it: the bulk window opens with that list,
// in the client that runs already if there is one.
void tst_singleInstance::listFileOpensBulkWindow() {
    QFETCH(bool, running);
    const QString list = m_dir.filePath(QStringLiteral("kunden.msms"));
    {
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Anna;00491701234567;;;\r\nBernd;00491707654321;;;\r\n");
    }
    const QString opened = QStringLiteral("MultiSMS-Liste geöffnet: %1 - 2 Einträge").arg(list);
    std::unique_ptr<QProcess> client;
    QString log;
    if (running) {
        client = startClient(true);
        QVERIFY(client->waitForStarted(10000));
        QTRY_COMPARE_WITH_TIMEOUT(windowsTitled(m_product), 1, 30000);
        // Relative to the later start's folder; the running client gets the whole path.
        QProcess second;
        QProcessEnvironment quiet = client->processEnvironment();
        quiet.remove(QStringLiteral("VELMORA_DEBUG"));
        second.setProcessEnvironment(quiet);
        second.setWorkingDirectory(m_dir.path());
        second.start(m_program, {QStringLiteral("kunden.msms")});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.readAllStandardError(), QByteArray());
        QCOMPARE(second.exitCode(), 0);
    } else {
        client = startClient(true, {list});
        QVERIFY(client->waitForStarted(10000));
    }
    QTRY_VERIFY2_WITH_TIMEOUT(
        (log += QString::fromLocal8Bit(client->readAllStandardError())).contains(opened), qPrintable(log),
        30000);
    QCOMPARE(windowsTitled(m_product), 1);
    QCOMPARE(client->state(), QProcess::Running);
    client->terminate();
    QVERIFY(client->waitForFinished(15000));
    QCOMPARE(client->exitCode(), 0);
}

void tst_singleInstance::moreThanOneFileIsRefused() {
    std::unique_ptr<QProcess> client =
        startClient(false, {QStringLiteral("a.msms"), QStringLiteral("b.msms")});
    QVERIFY(client->waitForFinished(15000));
    QCOMPARE(client->exitCode(), 2);
    QVERIFY(QString::fromLocal8Bit(client->readAllStandardError())
                .contains(QStringLiteral("Unerwartetes Argument „b.msms“")));
}

QTEST_GUILESS_MAIN(tst_singleInstance)
#include "tst_singleInstance.moc"
