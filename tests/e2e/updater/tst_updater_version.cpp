/*
 * Exercises the updater's version check end to end against a local test update server, with each
 * case getting a fresh program folder whose client carries a four-part version. checkVersion
 * drives the check alone and compares the outcome and the text the updater received.
 * unreadableClient and start drive the full start, which reports problems through the recorded
 * hooks. startRestoresPreviousClient covers getting the client back from the previous-client path.
 * All cases share one server and one machine-wide settings folder, which initTestCase must set up
 * before any row runs.
 */
#include "HookRecorder.h"
#include "UpdateKit.h"
#include "UpdateServer.h"
#include "UpdaterRun.h"

#include "logic/Updater.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using Outcome = Updater::VersionCheck::Outcome;
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Updater::Start)

// The version check of the updater: the installed client's embedded version against the
// text nginx serves.
class TestUpdaterVersion : public QObject {
    Q_OBJECT
    UpdateServer m_server{QStringLiteral("vmup"), QStringLiteral("Ladeweg")};
    QTemporaryDir m_machineStore;

    // Splits a dotted version into numbers; a part that is not a number becomes 0 through toInt,
    // so "1.x" gives 1 and 0.
    static QList<int> parts(const QString& version) {
        QList<int> out;
        for (const QString& p : version.split(QLatin1Char('.')))
            out.append(p.toInt());
        return out;
    }

    bool makeFolder(UpdateKit::ProgramFolder& folder, const QString& clientVersion) {
        const QList<int> v = parts(clientVersion);
        return folder.create(m_server.versionUrl(), m_server.updateUrl(), v[0], v[1], v[2], v[3]);
    }

private slots:
    void initTestCase() {
        // The machine-wide store of this test lives in a folder of its own.
        QVERIFY(m_machineStore.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_machineStore.path());
        // The server's own error text becomes the failure message, so a port or file problem shows
        // up in the log.
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    }

    void checkVersion_data() {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QByteArray>("served"); // null: no version file on the server
        QTest::addColumn<Outcome>("outcome");

        QTest::newRow("equal") << "2.4.0.92" << QByteArray("2.4.92") << Outcome::NotNewer;
        QTest::newRow("server newer") << "2.4.0.92" << QByteArray("2.5.0") << Outcome::Newer;
        QTest::newRow("revision 100 beats 92") << "2.4.0.92" << QByteArray("2.4.100") << Outcome::Newer;
        QTest::newRow("server older") << "2.4.0.92" << QByteArray("2.3.999") << Outcome::NotNewer;
        QTest::newRow("3.1.0.27 vs 3.1.27") << "3.1.0.27" << QByteArray("3.1.27") << Outcome::NotNewer;
        QTest::newRow("3.1.0.27 vs 3.1.28") << "3.1.0.27" << QByteArray("3.1.28") << Outcome::Newer;
        QTest::newRow("third part unused") << "3.1.9.27" << QByteArray("3.1.27") << Outcome::NotNewer;
        QTest::newRow("3.1.0.999 vs 3.2.0") << "3.1.0.999" << QByteArray("3.2.0") << Outcome::Newer;
        QTest::newRow("minor 33 no overflow") << "2.33.0.5" << QByteArray("2.34.0") << Outcome::Newer;
        QTest::newRow("2.39.5 vs 2.40.1") << "2.39.0.5" << QByteArray("2.40.1") << Outcome::Newer;
        // This row and the next pin the expected outcome when a last part of 1500 meets a
        // different minor part, in both directions.
        QTest::newRow("1.2.1500 beats 1.3.0") << "1.3.0.0" << QByteArray("1.2.1500") << Outcome::Newer;
        QTest::newRow("1.3.0 below 1.2.1500") << "1.2.0.1500" << QByteArray("1.3.0") << Outcome::NotNewer;
        // The trailing CR LF is accepted for the comparison, yet serverText must still equal the
        // served bytes with the line end kept, as checked below.
        QTest::newRow("line end after text") << "1.0.0.1" << QByteArray("1.0.2\r\n") << Outcome::Newer;
        QTest::newRow("two parts") << "1.0.0.1" << QByteArray("1.2") << Outcome::Malformed;
        QTest::newRow("letters") << "1.0.0.1" << QByteArray("1.x.3") << Outcome::Malformed;
        QTest::newRow("beyond 32 bits") << "1.0.0.1" << QByteArray("3000.0.0") << Outcome::Malformed;
        // An empty but non-null array is a version file with no content, so the answer is
        // Malformed rather than the RequestFailed of the null row below.
        QTest::newRow("empty body") << "1.0.0.1" << QByteArray("") << Outcome::Malformed;
        QTest::newRow("not found") << "1.0.0.1" << QByteArray() << Outcome::RequestFailed;
    }
    void checkVersion() {
        QFETCH(QString, client);
        QFETCH(QByteArray, served);
        QFETCH(Outcome, outcome);
        // Each row overwrites the same server path, so no row depends on what an earlier one
        // served.
        QVERIFY(m_server.put(QStringLiteral("update/version"), served));
        UpdateKit::ProgramFolder folder;
        QVERIFY(makeFolder(folder, client));
        HookRecorder recorder;
        Updater updater(folder.path(), recorder.hooks());

        const Updater::VersionCheck check = UpdaterRun::check(updater);
        QCOMPARE(check.outcome, outcome);
        // serverText is only compared when the check did not fail; for "line end after text" that
        // means the expected text still ends in "\r\n".
        if (!check.failed())
            QCOMPARE(check.serverText, QString::fromLatin1(served));
        // The check reports only through its result and never raises a message hook.
        QVERIFY(recorder.messages.isEmpty());
    }

    void unreadableClient_data() {
        QTest::addColumn<QByteArray>("client"); // null: no client file at all
        QTest::addColumn<bool>("asFolder");
        QTest::addColumn<QString>("message");
        const QByteArray block = UpdateKit::withVersion(UpdateKit::builtClient(), 1, 0, 0, 1);
        const qsizetype at = block.indexOf(QByteArray::fromHex("bd04effe00000100"));
        QTest::newRow("missing") << QByteArray() << false << "No version information available";
        QTest::newRow("no block") << QByteArray("#!/bin/sh\necho hello\n") << false
                                  << "No version information available";
        QTest::newRow("folder in its place") << QByteArray() << true << "Error getting version information";
        // Keeps the client only up to 20 bytes past where the searched byte pattern starts, so
        // that pattern is found but what follows it is missing.
        QTest::newRow("block cut off")
            << block.left(at + 20) << false << "Error getting fixed file version information";
    }
    void unreadableClient() {
        QFETCH(QByteArray, client);
        QFETCH(bool, asFolder);
        QFETCH(QString, message);
        // Serves a newer version on purpose, so ending in Quit proves the start stops at the
        // client version and never gets as far as asking.
        QVERIFY(m_server.put(QStringLiteral("update/version"), "9.9.9"));
        UpdateKit::ProgramFolder folder;
        QVERIFY(makeFolder(folder, QStringLiteral("1.0.0.1")));
        // The folder is created with a valid client first; removing it lets each row put a
        // directory, other bytes or nothing at that path.
        QVERIFY(QFile::remove(folder.clientPath()));
        if (asFolder)
            QVERIFY(QDir().mkdir(folder.clientPath()));
        else if (!client.isNull())
            QVERIFY(UpdateKit::writeFile(folder.clientPath(), client));
        HookRecorder recorder;
        Updater updater(folder.path(), recorder.hooks());
        // Snapshots the request count so the final comparison sees only requests made by this
        // start.
        const qsizetype requestsBefore = m_server.requests().size();

        QCOMPARE(UpdaterRun::start(updater), Updater::Start::Quit);
        QCOMPARE(recorder.messages.size(), 1);
        // Failures to read the client are shown without an icon, unlike the Critical icon used for
        // server problems in start().
        QCOMPARE(recorder.messages[0].icon, UpdaterHooks::Icon::NoIcon);
        QCOMPARE(recorder.messages[0].title, QStringLiteral("VelmoraUpdater"));
        QCOMPARE(recorder.messages[0].text, message);
        QCOMPARE(m_server.requests().size(), requestsBefore); // no version request without a client version
    }

    void start_data() {
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<Updater::Start>("start");
        QTest::addColumn<QString>("message");
        // Only the first two rows pass an empty message, and those expect no message box at all.
        QTest::newRow("newer") << QByteArray("1.0.2") << Updater::Start::Ask << QString();
        QTest::newRow("equal") << QByteArray("1.0.1") << Updater::Start::NoUpdate << QString();
        // "1.0" has two parts, so it counts as malformed; the null array in the next row leaves no
        // version file, which is reported as an unreachable server.
        QTest::newRow("malformed") << QByteArray("1.0") << Updater::Start::Quit
                                   << "Der Update-Server hat keine gültige Versionsangabe geliefert.\r\n"
                                      "Bitte versuchen Sie es später erneut.";
        QTest::newRow("no answer") << QByteArray() << Updater::Start::Quit
                                   << "Der Update-Server ist nicht erreichbar.\r\n"
                                      "Bitte versuchen Sie es später erneut.";
    }
    void start() {
        QFETCH(QByteArray, served);
        QFETCH(Updater::Start, start);
        QFETCH(QString, message);
        QVERIFY(m_server.put(QStringLiteral("update/version"), served));
        UpdateKit::ProgramFolder folder;
        QVERIFY(makeFolder(folder, QStringLiteral("1.0.0.1")));
        HookRecorder recorder;
        Updater updater(folder.path(), recorder.hooks());

        QCOMPARE(UpdaterRun::start(updater), start);
        if (message.isEmpty()) {
            QVERIFY(recorder.messages.isEmpty());
        } else {
            QCOMPARE(recorder.messages.size(), 1);
            QCOMPARE(recorder.messages[0].icon, UpdaterHooks::Icon::Critical);
            QCOMPARE(recorder.messages[0].title, QStringLiteral("VelmoraUpdater"));
            QCOMPARE(recorder.messages[0].text, message);
        }
        // The check itself never logs, changes or starts anything.
        QVERIFY(!QFile::exists(updater.logPath()));
        QVERIFY(recorder.started.isEmpty());
        // The client file must still hold exactly the bytes the folder was created with.
        QCOMPARE(UpdateKit::readFile(folder.clientPath()), folder.clientBytes());
    }

    // A run cut off between keeping ".old" and renaming leaves no client; the next start
    // puts the previous one back before it reads the version.
    void startRestoresPreviousClient() {
        QVERIFY(m_server.put(QStringLiteral("update/version"), "1.0.1"));
        UpdateKit::ProgramFolder folder;
        QVERIFY(makeFolder(folder, QStringLiteral("1.0.0.1")));
        HookRecorder recorder;
        Updater updater(folder.path(), recorder.hooks());
        // Moves the client to the previous-client path, so the folder looks the way such an
        // interrupted run leaves it.
        QVERIFY(QFile::rename(folder.clientPath(), updater.previousClientPath()));

        QCOMPARE(UpdaterRun::start(updater), Updater::Start::NoUpdate);
        QCOMPARE(UpdateKit::readFile(folder.clientPath()), folder.clientBytes());
        QVERIFY(!QFile::exists(updater.previousClientPath()));
        QVERIFY(recorder.messages.isEmpty());
    }
};

// Runs without a GUI application, since only the updater logic is exercised here.
QTEST_GUILESS_MAIN(TestUpdaterVersion)
#include "tst_updater_version.moc"
