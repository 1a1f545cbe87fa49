/*
 * Drives the program start through AppStart while the first-time wizard is shown, using a
 * MainFixture shared by all cases for the provider and the program folder. handOver ends the
 * wizard in one of four ways: the exit button, the close box, a login with the provider's demo
 * account, or cancelling while an application waits for its password. After each, the main window
 * must open while the splash is visible during the load, with no last-window signal and no
 * prompter message. The same fixture then answers whether the next start would show the wizard
 * again, reading the options back from disk. init deletes user.ini and resets options and provider
 * faults, so no case inherits another's settings.
 */
#include "VelmoraResources.h"
#include "common/MainFixture.h"
#include "common/ScriptedPrompter.h"
#include "core/mOptionen.h"
#include "net/HttpClient.h"
#include "ui/account/frmFirstTime.h"
#include "ui/main/AppStart.h"
#include "ui/main/frmMain.h"
#include "ui/main/frmSplash.h"
#include "ui/web/WebBrowser.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The start-up road through the wizard: whichever way the wizard closes, the splash comes
// back and the main window opens, loaded, with the update notice when the service has a
// newer version.
class TestFirstStart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void handOver_data();
    void handOver();
    void noWizardOnceSetUp();

private:
    // Searches the top-level widgets for the wizard and returns null when none is open.
    static frmFirstTime* wizard();

    static ProviderProcess& provider() { return MainFixture::provider(); }

    // One program folder and settings file for every case.
    std::unique_ptr<MainFixture> m_fx;
};

void TestFirstStart::initTestCase() {
    initVelmoraResources();
    // The short timeout lets a request that goes wrong end a case within seconds.
    HttpClient::setDefaultTimeoutForTests(5000);
    m_fx = std::make_unique<MainFixture>();
    QVERIFY(m_fx->isReady());
}

void TestFirstStart::init() {
    // With user.ini deleted and the options reset, every case begins as a first start. clearFaults
    // undoes any faults a previous case left in the shared provider.
    QFile::remove(m_fx->dir.filePath(QStringLiteral("user.ini")));
    mOptionen::resetForTests();
    provider().clearFaults();
}

void TestFirstStart::cleanup() {
    // Closing the main window deletes windows of its own (the balloon tip at once), so the
    // list is held by guarded pointers: a window already gone is skipped, not touched.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows.append(w);
    for (const QPointer<QWidget>& w : windows) {
        if (w)
            w->close();
    }
    // Runs pending deleteLater deletions now, so no window from one case is still alive in the
    // next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

frmFirstTime* TestFirstStart::wizard() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* f = qobject_cast<frmFirstTime*>(w))
            return f;
    }
    return nullptr;
}

void TestFirstStart::handOver_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("wizardAgain");
    QTest::addColumn<bool>("notice");
    // Cancelling or closing the wizard leaves the setup undone, so the wizard would come again.
    // Logging in, or skipping while an application is pending, counts as done. Only the 99.0.0 row
    // expects the update notice.
    QTest::newRow("Assistent abbrechen") << "cancel"
                                         << "1.0.1" << true << false;
    QTest::newRow("close box") << "close"
                               << "1.0.1" << true << false;
    QTest::newRow("login, newer version") << "login"
                                          << "99.0.0" << false << true;
    QTest::newRow("skip after application") << "skip"
                                            << "1.0.1" << false << false;
}

void TestFirstStart::handOver() {
    QFETCH(QString, how);
    QFETCH(QString, version);
    QFETCH(bool, wizardAgain);
    QFETCH(bool, notice);
    provider().setVersionText(version);
    // The skip row needs a pending application. It saves a user name with the waiting-for-password
    // flag before start, and the wizard then offers cmdCancel on that panel.
    if (how == QLatin1String("skip")) {
        mOptionen::instance().setUsername(QStringLiteral("neu@beispiel.example"));
        mOptionen::instance().setWaitingForPassword(true);
        mOptionen::instance().save();
    }

    ScriptedPrompter prompter;
    AppStart start;
    QSignalSpy shown(&start, &AppStart::mainWindowShown);
    start.run();
    // After run() the wizard is open but neither the main window nor the splash is. The QPointer
    // lets the test see later that the wizard was deleted.
    QPointer<frmFirstTime> w = wizard();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QVERIFY(!start.mainWindow());
    QVERIFY(!start.splash()->isVisible());

    // The splash is on screen while the main window loads.
    bool splashDuringLoad = false;
    // Set at any infoShown while the splash is visible; the || keeps the value true once it has
    // been seen.
    QObject::connect(start.splash(), &frmSplash::infoShown, this,
                     [&] { splashDuringLoad = splashDuringLoad || start.splash()->isVisible(); });

    // In the running program the application would end here.
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);

    if (how == QLatin1String("cancel")) {
        w->findChild<QPushButton*>(QStringLiteral("cmdExit"))->click();
    } else if (how == QLatin1String("close")) {
        w->close();
    } else if (how == QLatin1String("skip")) {
        w->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    } else {
        // The login path moves to the second page, fills in the provider's demo account and
        // submits it.
        w->findChild<QPushButton*>(QStringLiteral("cmdNext"))->click();
        w->findChild<QLineEdit*>(QStringLiteral("txtOldEmail"))->setText(provider().demoEmail());
        w->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(provider().demoPassword());
        w->findChild<QPushButton*>(QStringLiteral("cmdDoIt"))->click();
    }

    QTRY_COMPARE(shown.size(), 1);
    QVERIFY(splashDuringLoad);
    QVERIFY(start.mainWindow());
    QVERIFY(start.mainWindow()->isVisible());
    QVERIFY(!start.splash()->isVisible());
    QTRY_VERIFY(!w); // the wizard is gone
    // No window closing along the way left the application without windows.
    QCOMPARE(lastWindowClosed.size(), 0);
    QCOMPARE(start.mainWindow()->isUpdateNoticeVisible(), notice);
    QCOMPARE(prompter.messages().size(), 0);

    // Dropping the in-memory options makes decideFirstStart read what the handover saved to
    // user.ini.
    mOptionen::resetForTests();
    QCOMPARE(AppStart::decideFirstStart(), wizardAgain);
}

void TestFirstStart::noWizardOnceSetUp() {
    // With the first start marked done and saved, run() skips the wizard and opens the main
    // window.
    mOptionen::instance().setFirstStartHasRun(true);
    mOptionen::instance().save();
    ScriptedPrompter prompter;
    AppStart start;
    start.run();
    QVERIFY(!wizard());
    QTRY_VERIFY(start.mainWindow() && start.mainWindow()->isVisible());
}

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TestFirstStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_firststart.moc"
