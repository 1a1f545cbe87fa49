/*
 * Drives the updater window through its real logic: it builds a program folder, points the program
 * directory and branding at it, then shows the window offscreen and clicks its buttons. Setup
 * bundles the folder, hook recorder, updater and window for one case. askWithStallingDownload
 * prepares a signed manifest on a server that stalls partway through sending the client. Message
 * boxes are routed to the window's prompt messages, which a ScriptedPrompter captures, while
 * client starts and the end hook still go through the recorder. A key pair made once per test
 * object signs every manifest, and its public half is given to the updater configuration in
 * initTestCase and again before each stalling download.
 */
#include "CutOffServer.h"
#include "HookRecorder.h"
#include "UpdateKit.h"
#include "UpdateServer.h"
#include "UpdaterRun.h"
#include "common/ChildByName.h"
#include "common/ScriptedPrompter.h"

#include "logic/Updater.h"
#include "ui/LoopAnimation.h"
#include "ui/UpdaterWindow.h"

#include "VelmoraResources.h"
#include "core/Branding.h"
#include "core/tools.h"
#include "platform/gui/TerminationSignal.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include <csignal>

// The updater's window, shown offscreen and driven by clicks, on the real logic.
class TestUpdaterWindow : public QObject {
    Q_OBJECT
    UpdateServer m_server{QStringLiteral("vmup"), QStringLiteral("Ladeweg")};
    // Its public half is given to configureUpdater and its private half signs each manifest, so a
    // signature only passes if both come from this pair.
    UpdateKit::KeyPair m_key = UpdateKit::newKeyPair();
    QTemporaryDir m_machineStore;

    // The window is declared after the updater, so it is destroyed before the updater it was built
    // from.
    struct Setup {
        UpdateKit::ProgramFolder folder;
        HookRecorder recorder;
        std::unique_ptr<Updater> updater;
        std::unique_ptr<UpdaterWindow> window;
    };

    // A program folder whose client is 1.0.0.1, with the server announcing `announced`.
    void setUp(Setup& s, const QByteArray& announced, const QString& productName = QString(),
               const QString& updateUrl = QString()) {
        QVERIFY(m_server.put(QStringLiteral("update/version"), announced));
        // An empty updateUrl falls back to the shared server's update URL; the stalling cases pass
        // their own URL instead.
        QVERIFY(s.folder.create(m_server.versionUrl(), updateUrl.isEmpty() ? m_server.updateUrl() : updateUrl,
                                1, 0, 0, 1, productName));
        // Points the program directory at this folder; cleanup resets it after every test so no
        // folder outlives its case.
        tools::setProgramDirForTests(s.folder.path());
        // Branding is reset and then worked out again from the new folder, so a product name left
        // over from an earlier case cannot leak into this one.
        Branding::resetForTests();
        Branding::fixProductName();
        UpdaterHooks hooks = s.recorder.hooks();
        // Replacing only the message hook sends boxes to the window's prompter, which is why these
        // tests check prompter.messages() and not recorder.messages.
        hooks.message = UpdaterWindow::promptMessages();
        s.updater = std::make_unique<Updater>(s.folder.path(), hooks);
        s.window = std::make_unique<UpdaterWindow>(*s.updater);
    }

    // The window asks about 1.0.2, whose client bytes the server stops sending midway.
    void askWithStallingDownload(CutOffServer& stalling, Setup& s) {
        // An earlier run accepted 1.0.2; this one starts from a clean rollback floor.
        UpdateKit::configureUpdater(QStringLiteral("vmup"), QStringLiteral("Ladeweg"), m_key.publicBase64());
        const QByteArray newClient = UpdateKit::withVersion(UpdateKit::builtClient(), 1, 0, 0, 2);
        const QByteArray manifest = UpdateKit::manifest(QStringLiteral("1.0.2"), newClient);
        QVERIFY(stalling.start());
        // The manifest and its signature are served whole; only the client path stalls.
        stalling.serve(QStringLiteral("/velmora.manifest"), manifest);
        stalling.serve(QStringLiteral("/velmora.manifest.sig"), UpdateKit::sign(manifest, m_key));
        stalling.serveStalled(QStringLiteral("/velmora"), newClient);
        setUp(s, "1.0.2", QString(), stalling.url(QStringLiteral("/velmora")));
        QVERIFY(UpdaterRun::prepare(*s.window));
        s.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    }

private slots:
    void initTestCase() {
        initVelmoraResources();
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_machineStore.path());
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        // Configures the updater once for the tests that do not set it up again before a download.
        UpdateKit::configureUpdater(QStringLiteral("vmup"), QStringLiteral("Ladeweg"), m_key.publicBase64());
    }

    void cleanup() { tools::setProgramDirForTests(QString()); }

    void branding_data() {
        QTest::addColumn<QString>("productName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no name in oem.inf") << QString() << "Velmora";
        QTest::newRow("reseller's name") << "Funkbote"
                                         << "Funkbote";
    }
    void branding() {
        QFETCH(QString, productName);
        QFETCH(QString, shown);
        Setup s;
        setUp(s, "1.0.2", productName);
        QVERIFY(UpdaterRun::prepare(*s.window));
        // With an empty product name the window shows the default name; for the reseller row the
        // title becomes that name plus " Updater".
        QCOMPARE(s.window->windowTitle(), shown + QStringLiteral(" Updater"));
        QCOMPARE(child<QLabel>(s.window.get(), "lblHeadeline")->text(), shown + QStringLiteral(" updaten"));
    }

    void newerVersionAsks() {
        ScriptedPrompter prompter;
        Setup s;
        setUp(s, "1.0.2");
        QVERIFY(UpdaterRun::prepare(*s.window));
        s.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));

        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(s.window->minimumSize(), s.window->maximumSize());
        QVERIFY(!(s.window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(
            child<QLabel>(s.window.get(), "lblNoUpdate")->text(),
            QStringLiteral("Auf dem Server gibt es eine neue Version. Möchten Sie diese herunterladen?"));
        QVERIFY(child<QLabel>(s.window.get(), "lblNoUpdate")->isVisible());
        QCOMPARE(child<QPushButton>(s.window.get(), "cmdUpdate")->text(), QStringLiteral("Ja"));
        QCOMPARE(child<QPushButton>(s.window.get(), "cmdNo")->text(), QStringLiteral("Nein"));
        QVERIFY(!child<QWidget>(s.window.get(), "inProgressBox")->isVisible());
        QVERIFY(!child<QWidget>(s.window.get(), "noUpdateBox")->isVisible());
        QVERIFY(prompter.messages().isEmpty());
    }

    // "Nein", "Beenden" and the close box end the updater without a trace.
    void endsWithoutTrace_data() {
        QTest::addColumn<QByteArray>("announced");
        QTest::addColumn<QString>("how");
        QTest::newRow("Nein") << QByteArray("1.0.2") << "cmdNo";
        // Announcing 1.0.1, equal to the client, leads to the no-update panel and its "Beenden"
        // button, which this row clicks; the empty name in the next row means closing the window.
        QTest::newRow("Beenden") << QByteArray("1.0.1") << "frmExit";
        QTest::newRow("close box") << QByteArray("1.0.2") << "";
    }
    void endsWithoutTrace() {
        QFETCH(QByteArray, announced);
        QFETCH(QString, how);
        ScriptedPrompter prompter;
        Setup s;
        setUp(s, announced);
        QVERIFY(UpdaterRun::prepare(*s.window));
        s.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
        if (how == "frmExit") {
            QWidget* panel = child<QWidget>(s.window.get(), "noUpdateBox");
            QVERIFY(panel->isVisible());
            QVERIFY(panel->findChild<QLabel*>()->text() == QStringLiteral("Es gibt keine Updates."));
            QCOMPARE(child<QPushButton>(s.window.get(), "frmExit")->text(), QStringLiteral("Beenden"));
        }

        if (how.isEmpty())
            s.window->close();
        else
            QTest::mouseClick(child<QPushButton>(s.window.get(), how.toLatin1().constData()), Qt::LeftButton);

        // Each way out must leave no log, no started client, no message and the client bytes as
        // they were.
        QVERIFY(!s.window->isVisible());
        QVERIFY(!QFile::exists(s.updater->logPath()));
        QVERIFY(s.recorder.started.isEmpty());
        QVERIFY(prompter.messages().isEmpty());
        QCOMPARE(UpdateKit::readFile(s.folder.clientPath()), s.folder.clientBytes());
    }

    void yesRunsTheUpdate() {
        const QByteArray newClient = UpdateKit::withVersion(UpdateKit::builtClient(), 1, 0, 0, 2);
        const QByteArray manifest = UpdateKit::manifest(QStringLiteral("1.0.2"), newClient);
        QVERIFY(m_server.put(QStringLiteral("update/velmora"), newClient));
        QVERIFY(m_server.put(QStringLiteral("update/velmora.manifest"), manifest));
        QVERIFY(
            m_server.put(QStringLiteral("update/velmora.manifest.sig"), UpdateKit::sign(manifest, m_key)));
        ScriptedPrompter prompter;
        Setup s;
        setUp(s, "1.0.2");
        QVERIFY(UpdaterRun::prepare(*s.window));
        s.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
        auto* animation = child<LoopAnimation>(s.window.get(), "aniProgress");
        bool progressShown = false;
        bool looping = false;
        // Inside this hook the progress panel must be visible with the animation running, and a
        // new frame must appear within 3 seconds, which proves the animation loops.
        s.recorder.afterEnd = [&] {
            progressShown =
                child<QWidget>(s.window.get(), "inProgressBox")->isVisible() && animation->isRunning();
            const int first = animation->frame();
            looping = QTest::qWaitFor([&] { return animation->frame() != first; }, 3000);
        };

        QTest::mouseClick(child<QPushButton>(s.window.get(), "cmdUpdate"), Qt::LeftButton);

        // Allows up to 60 seconds for the download, install and confirmation before the window
        // hides.
        QTRY_VERIFY_WITH_TIMEOUT(!s.window->isVisible(), 60000);
        QVERIFY(progressShown);
        QVERIFY(looping);
        QVERIFY(!animation->isRunning());
        QVERIFY(!s.window->isVisible());
        // The installed client must now be exactly the new 1.0.2 bytes served above.
        QCOMPARE(UpdateKit::readFile(s.folder.clientPath()), newClient);
        QCOMPARE(prompter.messages().size(), 1);
        QCOMPARE(prompter.messages()[0].icon, Prompter::Icon::Information);
        QCOMPARE(prompter.messages()[0].title, QStringLiteral("VelmoraUpdater"));
        QCOMPARE(prompter.messages()[0].text, QStringLiteral("Das Update wurde durchgeführt."));
        // The updated client is started once, from the client path.
        QCOMPARE(s.recorder.started, QStringList{s.folder.clientPath()});
    }

    // A server that stops sending mid-download: "Abbrechen" on the progress panel ends the wait,
    // and the installed client stays as it is.
    void cancelEndsAStalledDownload() {
        ScriptedPrompter prompter;
        CutOffServer stalling;
        Setup s;
        askWithStallingDownload(stalling, s);
        if (QTest::currentTestFailed())
            return;
        auto* cancel = child<QPushButton>(s.window.get(), "cmdCancel");
        bool offered = false;
        // Called when the stalling server stops sending; the zero-delay timer makes the click
        // happen later from the event loop instead of inside this callback.
        stalling.stalled = [&] {
            offered = cancel->isVisible() && cancel->isEnabled();
            QTimer::singleShot(0, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
        };

        QTest::mouseClick(child<QPushButton>(s.window.get(), "cmdUpdate"), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(!s.window->isVisible(), 60000);
        QVERIFY(offered);
        QVERIFY(!s.window->isVisible());
        QCOMPARE(UpdateKit::readFile(s.folder.clientPath()), s.folder.clientBytes());
        QCOMPARE(prompter.messages().size(), 1);
        QVERIFY(prompter.messages()[0].text.startsWith(QStringLiteral("Das Update wurde abgebrochen.")));
        // The installed client is still started after a cancel.
        QCOMPARE(s.recorder.started, QStringList{s.folder.clientPath()});
    }

    // Nothing to offer: a message, and the window never shows.
    void failedCheckShowsNoWindow_data() {
        QTest::addColumn<bool>("clientReadable");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        QTest::newRow("client without version")
            << false << int(Prompter::Icon::NoIcon) << "No version information available";
        QTest::newRow("malformed answer")
            << true << int(Prompter::Icon::Critical)
            << "Der Update-Server hat keine gültige Versionsangabe geliefert.\r\n"
               "Bitte versuchen Sie es später erneut.";
    }
    void failedCheckShowsNoWindow() {
        QFETCH(bool, clientReadable);
        QFETCH(int, icon);
        QFETCH(QString, text);
        ScriptedPrompter prompter;
        Setup s;
        // When the client is readable the server answers the malformed "1.0"; otherwise the server
        // is fine but the client is overwritten by a script with no version data.
        setUp(s, clientReadable ? "1.0" : "1.0.2");
        if (!clientReadable)
            QVERIFY(UpdateKit::writeFile(s.folder.clientPath(), "#!/bin/sh\n"));

        // prepare returns false, so the window is never shown.
        QVERIFY(!UpdaterRun::prepare(*s.window));
        QCOMPARE(prompter.messages().size(), 1);
        // The icon column is stored as int, so the enum is cast before comparing.
        QCOMPARE(int(prompter.messages()[0].icon), icon);
        QCOMPARE(prompter.messages()[0].title, QStringLiteral("VelmoraUpdater"));
        QCOMPARE(prompter.messages()[0].text, text);
        QCOMPARE(prompter.messages()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    // SIGTERM in the middle of a download (a session that ends): the download stops at once
    // instead of running on until it stalls out, nothing is left of it, the installed client
    // stays, no box holds the end up and no client is started. Last: the process stays ending.
    void signalEndsADownload() {
        ScriptedPrompter prompter;
        CutOffServer stalling;
        Setup s;
        askWithStallingDownload(stalling, s);
        if (QTest::currentTestFailed())
            return;
        TerminationSignal termination;
        QVERIFY(termination.isInstalled());
        QSignalSpy received(&termination, &TerminationSignal::received);
        // Raising SIGTERM the moment the download stalls simulates the session ending
        // mid-download.
        stalling.stalled = [] { ::raise(SIGTERM); };

        QTest::mouseClick(child<QPushButton>(s.window.get(), "cmdUpdate"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 60000);
        // Well before the 30 s after which a stalled download gives up by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!s.window->isVisible(), 5000);
        // The partial download file must be gone, and the message count of 0 below shows no box
        // blocked the shutdown.
        QVERIFY(!QFile::exists(s.updater->downloadPath()));
        QCOMPARE(UpdateKit::readFile(s.folder.clientPath()), s.folder.clientBytes());
        QCOMPARE(prompter.messages().size(), 0);
        QVERIFY(s.recorder.started.isEmpty());
        // Unlike the exits without a trace, this path writes a log, and it must record the
        // cancelled download request.
        const QString log = QString::fromLatin1(UpdateKit::readFile(s.updater->logPath()));
        QVERIFY2(log.contains(QStringLiteral(" - Update failed: download request cancelled")),
                 qPrintable(log));
    }
};

// Needs a full application, because the window is a real widget.
QTEST_MAIN(TestUpdaterWindow)
#include "tst_updater_window.moc"
