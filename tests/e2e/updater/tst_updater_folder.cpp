#include "CutOffServer.h"
#include "HookRecorder.h"
#include "UpdateKit.h"
#include "UpdaterRun.h"

#include "logic/Updater.h"

#include "platform/base/ProgramFolder.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <unistd.h>

// A program folder that cannot take the update: it belongs to another user (a system package),
// it is read-only, or its file system is full. The updater says what really stands in the way,
// before any download, and records why where it can write. These rows need a user for whom
// the folder is closed: run as root, the test runs itself again as nobody (with a small
// file system mounted for the full-disk row).
class TestUpdaterFolder : public QObject {
    Q_OBJECT

    UpdateKit::KeyPair m_key = UpdateKit::newKeyPair();
    QByteArray m_newClient;
    CutOffServer m_server;

    void serveUpdate() {
        const QByteArray manifest = UpdateKit::manifest(QStringLiteral("1.0.2"), m_newClient);
        m_server.serve(QStringLiteral("/version"), "1.0.2");
        m_server.serve(QStringLiteral("/velmora"), m_newClient);
        m_server.serve(QStringLiteral("/velmora.manifest"), manifest);
        m_server.serve(QStringLiteral("/velmora.manifest.sig"), UpdateKit::sign(manifest, m_key));
    }
    QString fallbackLog() const {
        QFile f(Updater::fallbackLogPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    bool nothingDownloaded() const {
        return !m_server.requested.contains(QStringLiteral("/velmora")) &&
               !m_server.requested.contains(QStringLiteral("/velmora.manifest"));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_server.start());
        m_newClient = UpdateKit::withVersion(UpdateKit::builtClient(), 1, 0, 0, 2);
        UpdateKit::configureUpdater(QStringLiteral("u"), QStringLiteral("p"), m_key.publicBase64());
        serveUpdate();
    }

    void init() { m_server.requested.clear(); }

    void readOnlyFolder() {
        UpdateKit::ProgramFolder folder;
        QVERIFY(folder.create(m_server.url(QStringLiteral("/version")),
                              m_server.url(QStringLiteral("/velmora")), 1, 0, 0, 1));
        QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        HookRecorder recorder;
        Updater updater(folder.path(), recorder.hooks());

        QCOMPARE(UpdaterRun::start(updater), Updater::Start::Quit);
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages[0].text, ProgramFolder::readOnlyText(folder.path()));
        // "Ja" reached anyway (the folder closed after the question): refused the same way.
        QCOMPARE(UpdaterRun::run(updater), Updater::Result::Failed);
        QVERIFY(recorder.messages[1].text.startsWith(ProgramFolder::readOnlyText(folder.path())));
        QVERIFY2(recorder.messages[1].text.contains(Updater::fallbackLogPath()),
                 qPrintable(recorder.messages[1].text));

        QVERIFY(nothingDownloaded());
        QCOMPARE(UpdateKit::readFile(folder.clientPath()), folder.clientBytes());
        QVERIFY(!QFile::exists(updater.logPath()));
        const QString log = fallbackLog();
        QVERIFY2(log.contains(folder.path() +
                              QStringLiteral(": Update not possible: program folder is read-only")),
                 qPrintable(log));
        QVERIFY(log.contains(folder.path() + QStringLiteral(": Update failed: program folder is read-only")));
        QFile::setPermissions(folder.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // The package's own installation never updates itself, even for a user who may write there
    // (root): the package manager owns its files, and nothing is written beside them.
    void packageInstallationWritableByUser() {
        UpdateKit::ProgramFolder folder;
        QVERIFY(folder.create(m_server.url(QStringLiteral("/version")),
                              m_server.url(QStringLiteral("/velmora")), 1, 0, 0, 1));
        QVERIFY(UpdateKit::writeFile(folder.file(QLatin1String(ProgramFolder::PackageMarker)), "velmora\n"));
        QCOMPARE(ProgramFolder::check(folder.path()), ProgramFolder::Access::PackageManaged);
        HookRecorder recorder;
        Updater updater(folder.path(), recorder.hooks());

        QCOMPARE(UpdaterRun::start(updater), Updater::Start::Quit);
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages[0].text, ProgramFolder::packageManagerText());
        QCOMPARE(UpdaterRun::run(updater), Updater::Result::Failed);
        QVERIFY(nothingDownloaded());
        QCOMPARE(UpdateKit::readFile(folder.clientPath()), folder.clientBytes());
        QStringList untouched{QLatin1String(ProgramFolder::PackageMarker), QStringLiteral("oem.inf"),
                              QFileInfo(folder.clientPath()).fileName()};
        untouched.sort();
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
                 untouched);
        QVERIFY(fallbackLog().contains(
            folder.path() + QStringLiteral(": Update not possible: installed by the system package")));
    }

    void folderOfAnotherUser() {
        const QString system = qEnvironmentVariable("VELMORA_SYSTEM_FOLDER");
        if (system.isEmpty())
            QSKIP("needs a program folder of another user: run the tests as root");
        QCOMPARE(ProgramFolder::check(system), ProgramFolder::Access::PackageManaged);
        // The folder's files are links into one this user may write, so the test can point it here.
        QFile oem(QDir(system).filePath(QStringLiteral("oem.inf")));
        QVERIFY(oem.open(QIODevice::WriteOnly | QIODevice::Truncate));
        oem.write("[URLs]\r\nCheckVersion=" + m_server.url(QStringLiteral("/version")).toLatin1() +
                  "\r\nUpdate=" + m_server.url(QStringLiteral("/velmora")).toLatin1() +
                  "\r\n[Files]\r\nMain=velmora-system\r\n");
        oem.close();
        HookRecorder recorder;
        Updater updater(system, recorder.hooks());

        QCOMPARE(UpdaterRun::start(updater), Updater::Start::Quit);
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages[0].text, ProgramFolder::packageManagerText());
        QVERIFY(recorder.messages[0].text.contains(QStringLiteral("Paketverwaltung")));
        QVERIFY(nothingDownloaded());
        QVERIFY(fallbackLog().contains(
            system + QStringLiteral(": Update not possible: program folder belongs to another user")));
    }

    void fullFileSystem() {
        const QString small = qEnvironmentVariable("VELMORA_SMALL_FS");
        if (small.isEmpty())
            QSKIP("needs a small file system: run the tests as root");
        UpdateKit::ProgramFolder folder(small);
        QVERIFY(folder.create(m_server.url(QStringLiteral("/version")),
                              m_server.url(QStringLiteral("/velmora")), 1, 0, 0, 1));
        HookRecorder recorder;
        Updater updater(folder.path(), recorder.hooks());
        QCOMPARE(UpdaterRun::start(updater), Updater::Start::Ask);

        QCOMPARE(UpdaterRun::run(updater), Updater::Result::Failed);

        QCOMPARE(recorder.messages.size(), 1);
        QVERIFY2(recorder.messages[0].text.startsWith(
                     QStringLiteral("Im Programmordner ist nicht genug Speicherplatz für das Update frei.")),
                 qPrintable(recorder.messages[0].text));
        // Known from the signed length, before the file is fetched.
        QVERIFY(!m_server.requested.contains(QStringLiteral("/velmora")));
        QCOMPARE(UpdateKit::readFile(folder.clientPath()), folder.clientBytes());
        QVERIFY(!QFile::exists(updater.downloadPath()));
        const QString log = QString::fromLatin1(UpdateKit::readFile(updater.logPath()));
        const QRegularExpression reason(
            QStringLiteral(" - Update failed: \\d+ bytes free in the program folder, %1 needed")
                .arg(m_newClient.size()));
        QVERIFY2(reason.match(log).hasMatch(), qPrintable(log));
    }
};

namespace {
// As root: the same test again as nobody, with a folder of root's holding the client and a small
// file system; its result is this run's result.
int runChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(program, arguments);
    if (!child.waitForStarted() || !child.waitForFinished(110000)) {
        child.kill();
        child.waitForFinished();
        qWarning("the run as nobody did not finish");
        return 1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

int runAsOtherUser(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    const QDir dir(scratch.path());
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString system = dir.filePath(QStringLiteral("system"));
    const QString open = dir.filePath(QStringLiteral("open"));
    const QString small = dir.filePath(QStringLiteral("small"));
    for (const QString& d : {home, system, open, small})
        QDir().mkpath(d);
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                     QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                     QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString& d : {scratch.path(), home, open, small})
        QFile::setPermissions(d, all);
    // The system folder: root's, not writable for the other user; its oem.inf a link into a folder
    // the test may write.
    UpdateKit::writeFile(QDir(system).filePath(QStringLiteral("velmora-system")),
                         UpdateKit::withVersion(UpdateKit::builtClient(), 1, 0, 0, 1));
    UpdateKit::writeFile(QDir(open).filePath(QStringLiteral("oem.inf")), "");
    QFile::setPermissions(QDir(open).filePath(QStringLiteral("oem.inf")), all);
    QFile::link(QDir(open).filePath(QStringLiteral("oem.inf")),
                QDir(system).filePath(QStringLiteral("oem.inf")));

    // The other user may not reach into the build tree (a private folder): it runs copies.
    const QString client = dir.filePath(QStringLiteral("velmora-built"));
    const QString program = dir.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    UpdateKit::writeFile(client, UpdateKit::builtClient());
    QFile::copy(QCoreApplication::applicationFilePath(), program);
    for (const QString& f : {client, program})
        QFile::setPermissions(f, QFile::permissions(f) | QFileDevice::ReadOther | QFileDevice::ExeOther);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_TEST_CLIENT"), client);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("VELMORA_SYSTEM_FOLDER"), system);
    // Without mount namespaces (a container without the right) the run as nobody goes on and
    // only the full-disk row is skipped.
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("true")}) !=
        0) {
        QStringList command = {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                               QStringLiteral("--clear-groups"), QStringLiteral("--"), program};
        return runChild(QStringLiteral("setpriv"), command + QCoreApplication::arguments().mid(1), env);
    }
    env.insert(QStringLiteral("VELMORA_SMALL_FS"), small);
    // Room for the installed client and its log, not for a second copy.
    const qint64 size = UpdateKit::builtClient().size() * 3 / 2;
    QStringList command = {
        QStringLiteral("--mount"),
        QStringLiteral("--propagation"),
        QStringLiteral("private"),
        QStringLiteral("--"),
        QStringLiteral("sh"),
        QStringLiteral("-c"),
        QStringLiteral("mount -t tmpfs -o size=%1,mode=0777 tmpfs \"$1\" && shift && exec setpriv "
                       "--reuid=nobody --regid=nogroup --clear-groups -- \"$@\"")
            .arg(size),
        QStringLiteral("sh"),
        small,
        program};
    command += QCoreApplication::arguments().mid(1);
    return runChild(QStringLiteral("unshare"), command, env);
}
} // namespace

int main(int argc, char* argv[]) {
    if (::geteuid() == 0)
        return runAsOtherUser(argc, argv);
    QCoreApplication app(argc, argv);
    TestUpdaterFolder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updater_folder.moc"
