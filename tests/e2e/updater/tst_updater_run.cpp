/*
 * Runs the updater's update step end to end against a real nginx with basic authentication. After
 * each run it checks the client bytes, leftover files, log lines, user messages and machine-wide
 * settings. Before every test and every row, init restores the credentials and trusted key, clears
 * the machine-wide LastUpdate value and republishes a good signed update, so each row of attacks
 * changes only what it needs. HookRecorder supplies the hooks and records messages, ended and
 * started paths; the expected log dates come from its clock. Rows that need a misbehaving server
 * send the update files through a CutOffServer, while the version text still comes from nginx.
 */
#include "CutOffServer.h"
#include "HookRecorder.h"
#include "UpdateKit.h"
#include "UpdateServer.h"
#include "UpdaterRun.h"

#include "logic/UpdateLog.h"
#include "logic/Updater.h"
#include "logic/UpdaterSettings.h"

#include "common/ProviderProcess.h"
#include "core/ToolRegistry.h"
#include "platform/base/ProcessList.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The update run ("Ja") end to end: a real nginx with basic authentication serves the
// version, the signed manifest and the new client; the old client is a copy of the real one.
class TestUpdaterRun : public QObject {
    Q_OBJECT

    const QString m_user = QStringLiteral("dlbot");
    // The updater is configured with this password in init. The end of attacks checks that it
    // never appears in the failure line, and neither does the wrong password one row tries.
    const QString m_password = QStringLiteral("Pfad4711");
    // Started once in initTestCase and shared by all tests; publishGoodUpdate rewrites its files
    // before each one.
    UpdateServer m_server{m_user, m_password};
    // Signs every good update; init configures its public half as the trusted key.
    UpdateKit::KeyPair m_key = UpdateKit::newKeyPair();
    // Holds the system-scope INI files, so the test writes machine-wide settings only into this
    // temporary folder.
    QTemporaryDir m_machineStore;
    QByteArray m_newClient; // version 1.0.0.2, announced as "1.0.2"

    // Serves a signed update of m_newClient for version "1.0.2" and announces it.
    void publishGoodUpdate() {
        // The signed manifest names the version and the file. Each row of attacks replaces one of
        // the four served files, or a setting, to break exactly one link.
        const QByteArray manifest = UpdateKit::manifest(QStringLiteral("1.0.2"), m_newClient);
        // With the line end the server's file ends in: the log keeps the text as received.
        QVERIFY(m_server.put(QStringLiteral("update/version"), "1.0.2\r\n"));
        QVERIFY(m_server.put(QStringLiteral("update/velmora"), m_newClient));
        QVERIFY(m_server.put(QStringLiteral("update/velmora.manifest"), manifest));
        QVERIFY(
            m_server.put(QStringLiteral("update/velmora.manifest.sig"), UpdateKit::sign(manifest, m_key)));
    }

    // Builds one expected log line: the recorder's clock formatted as the log's date, " - ", the
    // text, and CR LF. For example, line(r, "Update found") gives that date followed by " - Update
    // found\r\n".
    QString line(const HookRecorder& recorder, const QString& message) const {
        return UpdateLog::generalDate(recorder.clock) + QStringLiteral(" - ") + message +
               QStringLiteral("\r\n");
    }

private slots:
    // Runs once. setPath must come before any system-scope settings are opened, or they would not
    // land in m_machineStore.
    void initTestCase() {
        // The machine-wide store of this test lives in a folder of its own.
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_machineStore.path());
        // Stops the whole test case with nginx's own error text when the server cannot start.
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        m_newClient = UpdateKit::withVersion(UpdateKit::builtClient(), 1, 0, 0, 2);
    }

    void init() {
        // Runs before every test and row. Rows change credentials, key or server files, so each
        // starts from the good configuration again.
        UpdateKit::configureUpdater(m_user, m_password, m_key.publicBase64());
        // A LastUpdate value left by an earlier successful run would break the later checks that
        // it stays empty.
        ToolRegistry::deleteValue(QString::fromLatin1(ToolRegistry::kUpdateKey), QStringLiteral("LastUpdate"),
                                  ToolRegistry::Root::LocalMachine);
        publishGoodUpdate();
    }

    void successfulRun() {
        UpdateKit::ProgramFolder folder;
        QVERIFY(folder.create(m_server.versionUrl(), m_server.updateUrl(), 1, 0, 0, 1));
        HookRecorder recorder;
        Updater updater(folder.path(), recorder.hooks());
        // Leftovers of an interrupted earlier run, and a log that is appended to.
        QVERIFY(UpdateKit::writeFile(updater.downloadPath(), "half a download"));
        QVERIFY(UpdateKit::writeFile(updater.previousClientPath(), "a client from long ago"));
        QVERIFY(UpdateKit::writeFile(updater.logPath(), "earlier line\r\n"));

        // The installed client still running, and a program of the same name in another folder
        // (another installation of the same user), which must survive.
        QVERIFY(folder.replaceClient(UpdateKit::runnableClient(1, 0, 0, 1)));
        // Must still be running when the updater reaches its end step; its exit is checked after
        // the run.
        QProcess running;
        running.start(folder.clientPath(), {QStringLiteral("60")});
        QVERIFY(running.waitForStarted());
        QTemporaryDir elsewhere;
        const QString sameName = elsewhere.filePath(UpdateKit::clientName());
        // A copy of sleep under the client's name in another folder. Matching by name alone would
        // end it, so the test later requires it to still be running.
        QVERIFY(QFile::copy(QStringLiteral("/usr/bin/sleep"), sameName));
        QProcess other;
        other.start(sameName, {QStringLiteral("60")});
        QVERIFY(other.waitForStarted());
        bool endedWhileOldClientInPlace = false;
        // The recorder calls this after the updater has ended the client. At that moment no
        // process may run from the client path and the old bytes must still be in place, which
        // proves the client is stopped before it is replaced.
        recorder.afterEnd = [&] {
            endedWhileOldClientInPlace = ProcessList::findByExecutable(folder.clientPath()).isEmpty() &&
                                         UpdateKit::readFile(folder.clientPath()) == folder.clientBytes();
        };
        // Each progress signal must arrive exactly once in a successful run.
        QSignalSpy started(&updater, &Updater::progressStarted);
        QSignalSpy stopped(&updater, &Updater::progressStopped);

        QCOMPARE(UpdaterRun::run(updater), Updater::Result::Updated);

        QVERIFY(running.waitForFinished(5000));
        QCOMPARE(running.exitStatus(), QProcess::CrashExit); // ended by a signal
        QVERIFY(endedWhileOldClientInPlace);
        // Only the installed client's path was ended, not the same-named program elsewhere.
        QCOMPARE(recorder.endedPaths, QStringList{folder.clientPath()});
        QCOMPARE(other.state(), QProcess::Running);
        other.kill();
        other.waitForFinished();

        QCOMPARE(UpdateKit::readFile(folder.clientPath()), m_newClient);
        QVERIFY(QFileInfo(folder.clientPath()).isExecutable());
        // The replaced client is kept as the previous copy, overwriting the stale one written
        // before the run.
        QCOMPARE(UpdateKit::readFile(updater.previousClientPath()), folder.clientBytes());
        QVERIFY(!QFile::exists(updater.downloadPath()));

        // The earlier line shows that the log is appended to, not rewritten. Every new line
        // carries the date taken from recorder.clock.
        const QString expectedLog = QStringLiteral("earlier line\r\n") +
                                    line(recorder, "Searching Updates...") + line(recorder, "Update found") +
                                    line(recorder, "Update start...") + line(recorder, "Update done!") +
                                    line(recorder, "Version is now: 1.0.2");
        QCOMPARE(QString::fromLatin1(UpdateKit::readFile(updater.logPath())), expectedLog);

        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages[0].icon, UpdaterHooks::Icon::Information);
        QCOMPARE(recorder.messages[0].title, QStringLiteral("VelmoraUpdater"));
        QCOMPARE(recorder.messages[0].text, QStringLiteral("Das Update wurde durchgeführt."));
        // The client is started again after the run, from the same path.
        QCOMPARE(recorder.started, QStringList{folder.clientPath()});
        QCOMPARE(started.size(), 1);
        QCOMPARE(stopped.size(), 1);

        // A successful run records its date as LastUpdate in the machine store and raises the
        // highest accepted version to the installed one.
        QCOMPARE(UpdaterSettings::readLastUpdate(), UpdateLog::generalDate(recorder.clock));
        QCOMPARE(UpdaterSettings::highestAcceptedVersion(), QStringLiteral("1.0.2"));
        // The installed client now reads as the announced version.
        QCOMPARE(UpdaterRun::check(updater).outcome, Updater::VersionCheck::Outcome::NotNewer);
        // The download went out with the credentials of the settings.
        QVERIFY(m_server.requests().contains(QStringLiteral("GET /update/velmora HTTP/1.1 200")));
    }

    // "Ja" after the server stopped announcing a newer version.
    void runWithoutNewerVersion() {
        UpdateKit::ProgramFolder folder;
        QVERIFY(folder.create(m_server.versionUrl(), m_server.updateUrl(), 1, 0, 0, 2));
        HookRecorder recorder;
        Updater updater(folder.path(), recorder.hooks());

        QCOMPARE(UpdaterRun::run(updater), Updater::Result::NoUpdate);

        QCOMPARE(QString::fromLatin1(UpdateKit::readFile(updater.logPath())),
                 line(recorder, "Searching Updates...") + line(recorder, "No Update found."));
        QCOMPARE(recorder.messages.size(), 1);
        // The same message as after an update. The client is still restarted, but nothing is ended
        // or replaced.
        QCOMPARE(recorder.messages[0].text, QStringLiteral("Das Update wurde durchgeführt."));
        QCOMPARE(recorder.started, QStringList{folder.clientPath()});
        QCOMPARE(UpdateKit::readFile(folder.clientPath()), folder.clientBytes());
        QVERIFY(recorder.endedPaths.isEmpty());
        // Stays empty as init left it: only an actual replacement records a date.
        QVERIFY(UpdaterSettings::readLastUpdate().isEmpty());
    }

    // Rows share message constants. Faults the user cannot tell apart, such as a flipped byte and
    // an invalid signature, lead to the same text, while the log reason tells them apart.
    void attacks_data() {
        QTest::addColumn<QString>("attack");
        QTest::addColumn<QString>("reason");  // pattern for the start of the log line's reason
        QTest::addColumn<QString>("message"); // the start of the message the user sees
        const char* check = "Das heruntergeladene Update ist beschädigt oder stammt nicht vom Hersteller";
        const char* download = "Das Update konnte nicht heruntergeladen werden.";
        const char* noKey = "Für Updates ist kein gültiger Herstellerschlüssel eingerichtet";
        const char* expired = "Die Update-Informationen des Servers sind veraltet.";
        const char* otherFile = "Das angebotene Update ist nicht für dieses Programm bestimmt";
        const char* inconsistent = "Der Update-Server macht widersprüchliche Angaben";
        auto row = [](const char* name, const char* attack, const char* reason, const char* message) {
            QTest::newRow(name) << QString::fromLatin1(attack) << QString::fromLatin1(reason)
                                << QString::fromUtf8(message);
        };
        row("byte flipped", "flip", "SHA-256 differs", check);
        // An appended byte ends in a failed download request rather than a hash mismatch. The
        // same-length flip above is what reaches the hash check.
        row("byte added", "append", "download request failed", download);
        row("truncated", "truncate", "download cut off after \\d+ of \\d+ bytes", download);
        row("signed by another key", "otherKey", "manifest signature invalid", check);
        row("signature missing", "noSignature", "signature request failed: HTTP-Status 404", download);
        row("signature malformed", "badSignature", "manifest signature invalid", check);
        // Valid base64 of the wrong length is refused like any other invalid signature.
        row("signature of 63 bytes", "shortSignature", "manifest signature invalid", check);
        row("version edited after signing", "editVersion", "manifest signature invalid", check);
        row("manifest names another hash", "otherHash", "SHA-256 differs", check);
        row("manifest malformed but signed", "badManifest", "manifest malformed", check);
        row("manifest missing", "noManifest", "manifest request failed: HTTP-Status 404", download);
        // Reasons are regular expressions, so the dots in version numbers are escaped.
        row("older version replayed", "replayOlder", "version 1\\.0\\.0 is not newer than the installed",
            check);
        row("equal version replayed", "replayEqual", "version 1\\.0\\.1 is not newer than the installed",
            check);
        row("below the highest accepted", "belowHighest",
            "version 1\\.0\\.2 is not newer than the last accepted", check);
        // The client's file name is left open after "velmora-t" as any digits, since the pattern
        // does not fix them.
        row("signed for the updater, served as the client", "updaterManifest",
            "manifest is for the file VelmoraUpdater, not velmora-t\\d+", otherFile);
        row("signed for another product", "otherProduct", "manifest is for the product Faxmora, not Velmora",
            otherFile);
        // This row and the next cover both directions of a mismatch between the unsigned version
        // text and the signed version.
        row("signed version above the text", "otherVersion",
            "server inconsistent: version text 1\\.0\\.2 is older than the signed version 1\\.0\\.3",
            inconsistent);
        row("old release replayed under a newer text", "frozen",
            "server inconsistent: version text 1\\.0\\.7 is newer than the signed version 1\\.0\\.2",
            inconsistent);
        row("expired manifest", "expired", "manifest expired on 2024-05-16T09:30:15Z", expired);
        // A trusted-key setting that does not parse as a key; it is reported apart from a missing
        // key.
        row("trust setting malformed", "badAnchor", "no valid trusted key configured \\(setting\\)", noKey);
        row("no trusted key at all", "noKey", "no trusted key configured", noKey);
        // The version text needs no credentials, so the first request refused with 401 is the
        // manifest's.
        row("wrong credentials", "wrongPassword", "manifest request failed: HTTP-Status 401", download);
        // Only the update URL points at /broken, which answers 500. The version still comes from
        // the good path, so the manifest request is the first to fail.
        row("server error", "serverError", "manifest request failed: HTTP-Status 500", download);
        // Qt may hand over a body cut off by the peer as complete; either way it is refused.
        row("connection dropped mid-body", "cutOff", "download (request failed|cut off after)", download);
    }
    void attacks() {
        QFETCH(QString, attack);
        QFETCH(QString, reason);
        QFETCH(QString, message);

        // The good update published by init is the starting point; each branch below changes one
        // file, one setting or this URL.
        QString updateUrl = m_server.updateUrl();
        CutOffServer cutOff;
        // Replaces the manifest and its signature together, signed with the given key.
        auto serveManifest = [&](const QByteArray& manifest, const UpdateKit::KeyPair& key) {
            QVERIFY(m_server.put(QStringLiteral("update/velmora.manifest"), manifest));
            QVERIFY(
                m_server.put(QStringLiteral("update/velmora.manifest.sig"), UpdateKit::sign(manifest, key)));
        };
        auto serveFile = [&](const QByteArray& bytes) {
            QVERIFY(m_server.put(QStringLiteral("update/velmora"), bytes));
        };
        QByteArray damaged = m_newClient;
        if (attack == "flip") {
            // Flips the lowest bit of the middle byte. The length stays the same, so only the hash
            // can catch it.
            damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x01);
            serveFile(damaged);
        } else if (attack == "append") {
            serveFile(m_newClient + 'X');
        } else if (attack == "truncate") {
            // 100 bytes short of the signed length.
            serveFile(m_newClient.left(m_newClient.size() - 100));
        } else if (attack == "otherKey") {
            serveManifest(UpdateKit::manifest(QStringLiteral("1.0.2"), m_newClient), UpdateKit::newKeyPair());
        } else if (attack == "noSignature") {
            // A null array removes the file, so the signature request gets 404.
            QVERIFY(m_server.put(QStringLiteral("update/velmora.manifest.sig"), QByteArray()));
        } else if (attack == "badSignature") {
            QVERIFY(m_server.put(QStringLiteral("update/velmora.manifest.sig"), "not a signature at all\n"));
        } else if (attack == "shortSignature") {
            // 63 bytes in base64 with a line end: it decodes, but to the wrong length.
            QVERIFY(m_server.put(QStringLiteral("update/velmora.manifest.sig"),
                                 QByteArray(63, 'A').toBase64() + '\n'));
        } else if (attack == "editVersion") {
            const QByteArray manifest = UpdateKit::manifest(QStringLiteral("1.0.2"), m_newClient);
            const QByteArray signature = UpdateKit::sign(manifest, m_key);
            QByteArray edited = manifest;
            // The version is edited after signing and the version text is moved along with it, so
            // only the signature check can catch the change.
            edited.replace("version: 1.0.2", "version: 1.0.9");
            QVERIFY(m_server.put(QStringLiteral("update/velmora.manifest"), edited));
            QVERIFY(m_server.put(QStringLiteral("update/velmora.manifest.sig"), signature));
            QVERIFY(m_server.put(QStringLiteral("update/version"), "1.0.9"));
        } else if (attack == "otherHash") {
            // The manifest carries the hash of a file that differs in one byte, while the real
            // file is served.
            damaged[0] = char(damaged[0] ^ 0x01); // same length, other bytes
            serveManifest(UpdateKit::manifest(QStringLiteral("1.0.2"), damaged), m_key);
        } else if (attack == "badManifest") {
            // One extra space after the key: the manifest is correctly signed, yet the parser must
            // reject it as malformed.
            serveManifest(
                UpdateKit::manifest(QStringLiteral("1.0.2"), m_newClient).replace("sha256: ", "sha256:  "),
                m_key);
        } else if (attack == "noManifest") {
            QVERIFY(m_server.put(QStringLiteral("update/velmora.manifest"), QByteArray()));
        } else if (attack == "replayOlder" || attack == "replayEqual") {
            // A genuine old update, replayed while the version text is forged.
            const QString version =
                attack == "replayOlder" ? QStringLiteral("1.0.0") : QStringLiteral("1.0.1");
            // The last digit of the version string gives the build number. "1.0.0" gives 0 and
            // "1.0.1" gives 1, so the file really is that genuine release.
            const QByteArray old =
                UpdateKit::withVersion(UpdateKit::builtClient(), 1, 0, 0, version.back().digitValue());
            serveFile(old);
            serveManifest(UpdateKit::manifest(version, old), m_key);
        } else if (attack == "belowHighest") {
            // The served update stays the good 1.0.2; only the stored highest accepted version
            // rises above it.
            UpdaterSettings::setHighestAcceptedVersion(QStringLiteral("1.0.5"));
        } else if (attack == "updaterManifest") {
            // The release tool signs the updater as readily as the client.
            const QByteArray updater = UpdateKit::readFile(QStringLiteral(VELMORA_BIN_DIR "/VelmoraUpdater"));
            // The built updater must be found, or the row would test an empty file.
            QVERIFY(!updater.isEmpty());
            serveFile(updater);
            // A correct signature over a manifest naming the updater's file, with an expiry one
            // week ahead so that only the file name is wrong.
            serveManifest(UpdateKit::manifest(QStringLiteral("1.0.2"), updater,
                                              QDateTime::currentDateTimeUtc().addDays(7),
                                              QStringLiteral("VelmoraUpdater")),
                          m_key);
        } else if (attack == "otherProduct") {
            // The empty file name keeps the manifest's default, so only the product differs.
            serveManifest(UpdateKit::manifest(QStringLiteral("1.0.2"), m_newClient,
                                              QDateTime::currentDateTimeUtc().addDays(7), QString(),
                                              QStringLiteral("Faxmora")),
                          m_key);
        } else if (attack == "frozen") {
            // Only the text moves up; the signed manifest still says 1.0.2.
            QVERIFY(m_server.put(QStringLiteral("update/version"), "1.0.7\n"));
        } else if (attack == "otherVersion") {
            serveManifest(UpdateKit::manifest(QStringLiteral("1.0.3"), m_newClient), m_key);
        } else if (attack == "expired") {
            // An expiry fixed in the past; the log reason quotes it in UTC.
            serveManifest(UpdateKit::manifest(QStringLiteral("1.0.2"), m_newClient,
                                              QDateTime(QDate(2024, 5, 16), QTime(9, 30, 15), Qt::UTC)),
                          m_key);
        } else if (attack == "badAnchor") {
            UpdateKit::configureUpdater(m_user, m_password, QStringLiteral("bm90IGEga2V5"));
        } else if (attack == "noKey") {
            // With no trusted key nothing can be checked, and the check after the run requires
            // that no update file was requested.
            UpdateKit::configureUpdater(m_user, m_password, QString());
        } else if (attack == "wrongPassword") {
            // The configured password differs from the one nginx expects.
            UpdateKit::configureUpdater(m_user, QStringLiteral("Ladeweg"), m_key.publicBase64());
        } else if (attack == "serverError") {
            updateUrl = m_server.brokenUrl();
        } else if (attack == "cutOff") {
            // Manifest and signature are served whole; only the body of the update file is cut off
            // by the peer.
            QVERIFY(cutOff.start());
            const QByteArray manifest = UpdateKit::manifest(QStringLiteral("1.0.2"), m_newClient);
            cutOff.serve(QStringLiteral("/velmora.manifest"), manifest);
            cutOff.serve(QStringLiteral("/velmora.manifest.sig"), UpdateKit::sign(manifest, m_key));
            cutOff.serveCutOff(QStringLiteral("/velmora"), m_newClient);
            updateUrl = cutOff.url(QStringLiteral("/velmora"));
        } else {
            QFAIL("unknown attack");
        }

        UpdateKit::ProgramFolder folder;
        QVERIFY(folder.create(m_server.versionUrl(), updateUrl, 1, 0, 0, 1));
        HookRecorder recorder;
        Updater updater(folder.path(), recorder.hooks());
        // A failed run must remove this leftover as well.
        QVERIFY(UpdateKit::writeFile(updater.downloadPath(), "left from an earlier run"));
        // Rows and earlier tests may leave any highest accepted version. A failed run must leave
        // it exactly as it was.
        const QString highestBefore = UpdaterSettings::highestAcceptedVersion();
        // nginx's request log grows over all tests, so only the entries after this index belong to
        // this run.
        const int requestsBefore = int(m_server.requests().size());

        QCOMPARE(UpdaterRun::run(updater), Updater::Result::Failed);
        if (attack == "noKey" || attack == "badAnchor") {
            // Nothing could be checked, so nothing was fetched beyond the version.
            const QStringList during = m_server.requests().mid(requestsBefore);
            QVERIFY2(during.filter(QStringLiteral("/update/velmora")).isEmpty(),
                     qPrintable(during.join(u'|')));
        }

        QCOMPARE(UpdateKit::readFile(folder.clientPath()), folder.clientBytes());
        QVERIFY(!QFile::exists(updater.downloadPath()));
        // A failed run leaves no previous-client copy behind.
        QVERIFY(!QFile::exists(updater.previousClientPath()));
        QVERIFY(recorder.endedPaths.isEmpty());
        // The client is started again even after a failure.
        QCOMPARE(recorder.started, QStringList{folder.clientPath()});
        QCOMPARE(UpdaterSettings::highestAcceptedVersion(), highestBefore);
        QVERIFY(UpdaterSettings::readLastUpdate().isEmpty());

        const QStringList log = QString::fromLatin1(UpdateKit::readFile(updater.logPath()))
                                    .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Four lines: the same first three as in a good run, then the failure. A fifth line would
        // mean something extra was logged.
        QCOMPARE(log.size(), 4);
        QVERIFY(log[2].endsWith(QStringLiteral(" - Update start...")));
        const QString failed = UpdateLog::generalDate(recorder.clock) + QStringLiteral(" - Update failed: ");
        QVERIFY2(log[3].startsWith(failed), qPrintable(log[3]));
        // \A anchors the pattern at the start of the reason, so text matching only later in the
        // line does not count.
        QVERIFY2(
            QRegularExpression(QStringLiteral("\\A") + reason).match(log[3].mid(failed.size())).hasMatch(),
            qPrintable(log[3]));
        // Neither the configured password nor the one tried in the wrongPassword row may appear in
        // the log.
        QVERIFY(!log[3].contains(m_password) && !log[3].contains(QStringLiteral("Ladeweg")));

        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages[0].icon, UpdaterHooks::Icon::Critical);
        QCOMPARE(recorder.messages[0].title, QStringLiteral("VelmoraUpdater"));
        QVERIFY2(recorder.messages[0].text.startsWith(message), qPrintable(recorder.messages[0].text));
        // Every failure message ends, after CR LF, with the note that the old version stays
        // installed.
        QVERIFY(recorder.messages[0].text.endsWith(
            QStringLiteral("\r\nDie bisherige Version bleibt installiert.")));
    }

    // A server that stops sending: "Abbrechen" ends the wait at once, and without it the
    // download gives up after the stall time (30 s; shortened here).
    void stalledDownload_data() {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");
        QTest::newRow("Abbrechen during the download") << true << "download request cancelled by the user"
                                                       << "Das Update wurde abgebrochen.";
        // The log gives the stall time actually in force, 1500 ms written as "1.5 s". The user
        // message is expected to name 30 seconds either way.
        QTest::newRow("no byte for the stall time")
            << false << "download request failed: keine Daten seit 1.5 s"
            << "Der Update-Server sendet seit 30 Sekunden keine Daten mehr";
    }
    void stalledDownload() {
        QFETCH(bool, cancel);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        CutOffServer server;
        QVERIFY(server.start());
        const QByteArray manifest = UpdateKit::manifest(QStringLiteral("1.0.2"), m_newClient);
        server.serve(QStringLiteral("/velmora.manifest"), manifest);
        server.serve(QStringLiteral("/velmora.manifest.sig"), UpdateKit::sign(manifest, m_key));
        server.serveStalled(QStringLiteral("/velmora"), m_newClient);
        UpdateKit::ProgramFolder folder;
        QVERIFY(folder.create(m_server.versionUrl(), server.url(QStringLiteral("/velmora")), 1, 0, 0, 1));
        HookRecorder recorder;
        Updater updater(folder.path(), recorder.hooks());
        // The server calls stalled once it stops sending. The cancel is queued to the updater with
        // singleShot(0), so it runs from the event loop rather than inside that callback. Without
        // cancel, the stall time is shortened to 1500 ms instead.
        if (cancel)
            server.stalled = [&] { QTimer::singleShot(0, &updater, &Updater::cancel); };
        else
            updater.setStallTime(1500);

        QCOMPARE(UpdaterRun::run(updater), Updater::Result::Failed);

        // Either way the client stays untouched, the partial download is removed and nothing is
        // ended.
        QCOMPARE(UpdateKit::readFile(folder.clientPath()), folder.clientBytes());
        QVERIFY(!QFile::exists(updater.downloadPath()));
        QVERIFY(recorder.endedPaths.isEmpty());
        QCOMPARE(recorder.started, QStringList{folder.clientPath()});
        const QString log = QString::fromLatin1(UpdateKit::readFile(updater.logPath()));
        QVERIFY2(log.contains(QStringLiteral(" - Update failed: ") + reason), qPrintable(log));
        QCOMPARE(recorder.messages.size(), 1);
        QVERIFY2(recorder.messages[0].text.startsWith(message), qPrintable(recorder.messages[0].text));
    }

    // The run command's demo: the stand-in offers the installed client one revision up, signed
    // with a key made on this machine, and the installation trusts exactly that key.
    void demoUpdateEndToEnd() {
        // An empty trusted key in the settings: the run can only succeed with the key the provider
        // writes into the folder.
        UpdateKit::configureUpdater(QStringLiteral("vmup"), QStringLiteral("Ladeweg"), QString());
        UpdateKit::ProgramFolder folder;
        // A first folder, so that the client path exists for the provider; it is created again
        // below with the provider's URLs.
        QVERIFY(folder.create(QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("http://127.0.0.1:9/"), 1,
                              0, 0, 1));
        ProviderProcess provider;
        // The provider is given the installed client, from which it builds the version one
        // revision up and signs it.
        QVERIFY(provider.start({QStringLiteral("--demo-update"), folder.clientPath()}));
        QVERIFY(folder.create(provider.url(QStringLiteral("CheckVersion")),
                              provider.url(QStringLiteral("Update")), 1, 0, 0, 1));
        // The folder's trusted-update-keys file holds exactly the provider's public key.
        QCOMPARE(UpdateKit::readFile(folder.file(QStringLiteral("trusted-update-keys"))).trimmed(),
                 provider.publicKey());
        HookRecorder recorder;
        Updater updater(folder.path(), recorder.hooks());
        // The folder passes the start checks, so the updater asks.
        QCOMPARE(UpdaterRun::start(updater), Updater::Start::Ask);

        QCOMPARE(UpdaterRun::run(updater), Updater::Result::Updated);

        // The result is the old bytes with only the version changed to 1.0.0.2.
        QCOMPARE(UpdateKit::readFile(folder.clientPath()),
                 UpdateKit::withVersion(folder.clientBytes(), 1, 0, 0, 2));
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages[0].text, QStringLiteral("Das Update wurde durchgeführt."));
        QCOMPARE(recorder.started, QStringList{folder.clientPath()});
        QVERIFY(UpdateKit::readFile(updater.logPath()).endsWith(" - Version is now: 1.0.2\r\n"));
        QCOMPARE(UpdaterRun::check(updater).outcome, Updater::VersionCheck::Outcome::NotNewer);

        // The new client itself reports, shows and compares the version of its record: no
        // notice any more, so no way back into the updater.
        QProcess version;
        version.start(folder.clientPath(), {QStringLiteral("--version")});
        QVERIFY(version.waitForFinished(30000));
        QCOMPARE(version.readAllStandardOutput(), QByteArray("velmora 1.0.2\n"));
        // An empty result means every expected line appeared in the new client's log.
        QCOMPARE(startedClientLog(provider, folder), QString());
    }

private:
    // Starts the installed client of the folder with the demo account, waits for the end of its
    // update check and returns what is missing from its log (empty when all is there).
    QString startedClientLog(ProviderProcess& provider, UpdateKit::ProgramFolder& folder) {
        provider.setInfoNumber(0);
        if (!provider.writeOemInf(folder.path()))
            return QStringLiteral("oem.inf not written");
        QTemporaryDir home;
        const QString config = home.filePath(QStringLiteral("config"));
        // The demo account's e-mail and flag are written into the client's own settings file under
        // the temporary config folder. The redirect is then cleared, so the test's settings go
        // back to their usual place.
        ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser,
                                              config + QStringLiteral("/Velmora/velmora.ini"));
        const QString app = QString::fromLatin1(ToolRegistry::kAppKey);
        ToolRegistry::setValue(app, QStringLiteral("eMail"), provider.demoEmail());
        ToolRegistry::setFlag(app, QStringLiteral("firstStartHasRun"), true);
        ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, QString());
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        // XDG_RUNTIME_DIR must be owned by the user and closed to others, which is what the XDG
        // base directory rules require of it.
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VELMORA_DEBUG"), QStringLiteral("1"));
        // Debug output is on and inherited logging rules are removed, so the lines searched for
        // below can reach stderr.
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        client.setProcessEnvironment(env);
        client.start(folder.clientPath(), {});
        QString log;
        // Each poll appends whatever stderr has produced so far. The search runs over the whole
        // collected text, so a line split across reads is still found.
        const auto checked = [&] {
            log += QString::fromLocal8Bit(client.readAllStandardError());
            return log.contains(QStringLiteral("Update-Hinweis:"));
        };
        // Waits up to 60 s while processing events, and stops as soon as the update notice has
        // been logged.
        const bool done = QTest::qWaitFor(checked, 60000);
        client.terminate();
        // Asks the client to end; it is killed only if it is still running after 15 s.
        if (!client.waitForFinished(15000))
            client.kill();
        client.waitForFinished(5000);
        QString missing = done ? QString() : QStringLiteral("no update check\n");
        // The window shows 1.0.2, and the client's own version number equals the service's, so no
        // update notice is given.
        for (const QString& line : {QStringLiteral("Hauptfenster zeigt Version 1.0.2"),
                                    QStringLiteral("Versionsnummer eigene 1000002 des Dienstes 1000002 - "
                                                   "Update-Hinweis: nein")}) {
            if (!log.contains(line))
                missing += line + QLatin1Char('\n');
        }
        // Returns the missing lines followed by the whole log, so a failing comparison shows what
        // the client did print.
        return missing.isEmpty() ? QString() : missing + log;
    }
};

QTEST_GUILESS_MAIN(TestUpdaterRun)
#include "tst_updater_run.moc"
