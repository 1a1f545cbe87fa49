#include "UpdateKit.h"
#include "UpdateServer.h"

#include <QProcess>
#include <QtTest>

// The built VelmoraUpdater, run once as a user starts it: from its program folder, with
// nothing but that folder and its settings. Without clicks the run cannot go past the
// question, so this covers what happens before it: the lost client put back, the version
// asked for, the window waiting, and nothing downloaded, logged or replaced.
class TestUpdaterBinary : public QObject {
    Q_OBJECT

private slots:
    void startsAndWaitsForTheAnswer() {
        UpdateServer server(QStringLiteral("vmup"), QStringLiteral("Ladeweg"));
        QVERIFY2(server.start(), qPrintable(server.error()));
        QVERIFY(server.put(QStringLiteral("update/version"), "1.0.2"));
        UpdateKit::ProgramFolder folder;
        QVERIFY(folder.create(server.versionUrl(), server.updateUrl(), 1, 0, 0, 1));
        const QString updater = folder.file(QStringLiteral("VelmoraUpdater"));
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_BIN_DIR "/VelmoraUpdater"), updater));
        // An update cut off between keeping ".old" and the rename.
        const QString previous = folder.clientPath() + QStringLiteral(".old");
        QVERIFY(QFile::rename(folder.clientPath(), previous));

        QTemporaryDir home;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home.path()); // the program folder comes from the binary's place
        process.start(updater, {});
        QVERIFY(process.waitForStarted());

        QTRY_VERIFY_WITH_TIMEOUT(
            server.requests().contains(QStringLiteral("GET /update/version HTTP/1.1 200")), 15000);
        QCOMPARE(UpdateKit::readFile(folder.clientPath()), folder.clientBytes());
        QVERIFY(!QFile::exists(previous));
        // The window now waits for "Ja" or "Nein".
        QVERIFY(!process.waitForFinished(500));
        QCOMPARE(process.state(), QProcess::Running);

        // SIGTERM (a session that ends) closes it in order, with status 0.
        process.terminate();
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("update.log"))));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("update.dat"))));
        QCOMPARE(UpdateKit::readFile(folder.clientPath()), folder.clientBytes());
    }
};

QTEST_GUILESS_MAIN(TestUpdaterBinary)
#include "tst_updater_binary.moc"
