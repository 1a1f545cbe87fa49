/*
 * Minimising into a real X notification area: a trayer process started in initTestCase is shared
 * by every test and stopped in cleanupTestCase. The last test stops it on purpose and starts it
 * again before finishing, so the tests depend on slot order. Two helpers find the tray icon widget
 * by its meta-object class name and the minimise hint by object name. Each test opens frmMain
 * through a MainFixture, minimises it, and checks visibility, the hint, restoring through
 * SysTrayMouseEventHandler or an icon click, docked windows, and the values in ToolRegistry.
 */
#include "common/MainFixture.h"
#include "common/ScriptedPrompter.h"
#include "platform/gui/TrayHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

// Minimising into a real notification area (trayer on the test's X server), the hint, the
// click on the icon, docked windows going along, and minimising without a tray.
class tst_trayIcon : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void iconCarriesTheProductName();
    void minimiseHidesIntoTrayWithHint();
    void trayClicksRestoreAndMinimise();
    void hintCanBeSwitchedOff();
    void closingFromTrayKeepsPosition();
    void withoutTrayTheWindowStaysOnTheTaskBar();

private:
    static QWidget* trayIconWidget();
    static QWidget* hint();
    bool startTrayer();
    void stopTrayer();
    // Lives as long as the test object, so one tray host serves all tests.
    QProcess m_trayer;
};

bool tst_trayIcon::startTrayer() {
    // trayer draws a 120×24 pixel strip at the top right of the screen.
    m_trayer.start(QStringLiteral("trayer"),
                   {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                    QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                    QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--height"),
                    QStringLiteral("24")});
    // Fails if the binary does not start within 5 s; after that Qt gets up to 10 s to notice the
    // tray.
    if (!m_trayer.waitForStarted(5000))
        return false;
    return QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000);
}

void tst_trayIcon::stopTrayer() {
    m_trayer.terminate();
    m_trayer.waitForFinished(3000);
}

void tst_trayIcon::initTestCase() {
    // Only xcb has the X server that trayer needs.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server with a tray host");
    initVelmoraResources();
    MainFixture::provider();
    QVERIFY(startTrayer());
}

void tst_trayIcon::cleanupTestCase() {
    stopTrayer();
}

QWidget* tst_trayIcon::trayIconWidget() {
    for (QWidget* w : QApplication::allWidgets()) {
        // Returns nullptr until the icon widget exists, which is why callers poll it.
        if (qstrcmp(w->metaObject()->className(), "QSystemTrayIconSys") == 0)
            return w;
    }
    return nullptr;
}

QWidget* tst_trayIcon::hint() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Only a visible hint counts, so a hint closed with OK reads as gone.
        if (w->objectName() == QLatin1String("frmMinimizeWarning") && w->isVisible())
            return w;
    }
    return nullptr;
}

void tst_trayIcon::iconCarriesTheProductName() {
    // The product name is 70 characters; the tooltip keeps only the first 63.
    MainFixture fx(QStringLiteral("[Strings]\r\nProductName=") + QString(70, QLatin1Char('N')) +
                   QStringLiteral("\r\n"));
    auto w = fx.openMain();
    QVERIFY(w->trayHost()->isAdded());
    QCOMPARE(w->trayHost()->tip(), QString(63, QLatin1Char('N')));
    w->close();
    // Closing the window removes the icon from the tray.
    QVERIFY(!w->trayHost()->isAdded());
}

void tst_trayIcon::minimiseHidesIntoTrayWithHint() {
    MainFixture fx;
    auto w = fx.openMain();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QWidget docked;
    docked.resize(200, 300);
    // The docked window must hide along with the main window and come back beside it. For example,
    // a frame with right edge 599 and top edge 100 puts it at (600, 100).
    w->dockRight(&docked);
    docked.show();
    w->showMinimized();
    QTRY_VERIFY(!w->isVisible());
    QVERIFY(!docked.isVisible());
    QTRY_VERIFY(hint());
    QCOMPARE(hint()->windowTitle(), QStringLiteral("Velmora Hinweis"));
    QTest::mouseClick(hint()->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QTRY_VERIFY(!hint());

    // Calls the click handler directly, the same path an icon click takes.
    w->SysTrayMouseEventHandler();
    QTRY_VERIFY(w->isVisible());
    QVERIFY(!w->isMinimized());
    QTRY_VERIFY(docked.isVisible());
    QCOMPARE(docked.pos(), QPoint(w->frameGeometry().right() + 1, w->frameGeometry().top()));
}

void tst_trayIcon::trayClicksRestoreAndMinimise() {
    MainFixture fx;
    // The hint is switched off before the window opens.
    mOptionen::instance().setDontDisplayMinimizeWarning(true);
    auto w = fx.openMain();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTRY_VERIFY(trayIconWidget());
    QWidget* icon = trayIconWidget();
    // Left click on the icon while shown: into the tray, no hint (switched off).
    QTest::mouseClick(icon, Qt::LeftButton);
    QTRY_VERIFY(!w->isVisible());
    QVERIFY(!hint()); // the hint would come with the hiding itself
    // Right click: nothing.
    QTest::mouseClick(icon, Qt::RightButton);
    QVERIFY(!w->isVisible());
    // A second left click brings the window back, restored rather than minimised.
    QTest::mouseClick(icon, Qt::LeftButton);
    QTRY_VERIFY(w->isVisible());
    QVERIFY(!w->isMinimized());
}

void tst_trayIcon::hintCanBeSwitchedOff() {
    MainFixture fx;
    auto w = fx.openMain();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->showMinimized();
    QTRY_VERIFY(hint());
    // The box starts checked. Each click writes the inverse of its state to the store at once:
    // unchecked gives "true". The third click leaves it unchecked, so the later minimise shows no
    // hint.
    auto* box = hint()->findChild<QCheckBox*>(QStringLiteral("chkDisplayMinimizeWarning"));
    QVERIFY(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(ToolRegistry::getValue(QString::fromLatin1(ToolRegistry::kAppKey),
                                    QStringLiteral("dontDisplayMinimizeWarning")),
             QStringLiteral("true"));
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(ToolRegistry::getValue(QString::fromLatin1(ToolRegistry::kAppKey),
                                    QStringLiteral("dontDisplayMinimizeWarning")),
             QStringLiteral("false"));
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::mouseClick(hint()->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QTRY_VERIFY(!hint());
    w->SysTrayMouseEventHandler();
    QTRY_VERIFY(w->isVisible());
    w->showMinimized();
    QTRY_VERIFY(!w->isVisible());
    QVERIFY(!hint()); // the hint would come with the hiding itself
    w->SysTrayMouseEventHandler();
    QTRY_VERIFY(w->isVisible());
}

void tst_trayIcon::closingFromTrayKeepsPosition() {
    MainFixture fx;
    const QString app = QString::fromLatin1(ToolRegistry::kAppKey);
    // The stored position starts at 1500/1500. Closing while the window is in the tray must leave
    // it unchanged, while the SMS text is still saved as lastText.
    ToolRegistry::setValue(app, QStringLiteral("x"), QStringLiteral("1500"));
    ToolRegistry::setValue(app, QStringLiteral("y"), QStringLiteral("1500"));
    mOptionen::instance().setDontDisplayMinimizeWarning(true);
    auto w = fx.openMain();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->move(400, 300);
    w->setSmsText(QStringLiteral("aus dem Tray"));
    w->showMinimized();
    QTRY_VERIFY(!w->isVisible());
    w->close();
    QCOMPARE(ToolRegistry::getValue(app, QStringLiteral("x")), QStringLiteral("1500"));
    QCOMPARE(ToolRegistry::getValue(app, QStringLiteral("y")), QStringLiteral("1500"));
    QCOMPARE(ToolRegistry::getValue(app, QStringLiteral("lastText")), QStringLiteral("aus dem Tray"));
}

void tst_trayIcon::withoutTrayTheWindowStaysOnTheTaskBar() {
    // Stops the shared tray host; it is restarted at the end of this test.
    stopTrayer();
    QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    MainFixture fx;
    const QString app = QString::fromLatin1(ToolRegistry::kAppKey);
    auto w = fx.openMain();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Each minimise and each return emits trayStateChanged once; a return carries false.
    QSignalSpy trayState(w.get(), &frmMain::trayStateChanged);
    w->showMinimized();
    QVERIFY(w->isMinimized());
    QCOMPARE(trayState.size(), 1);
    // Still a window of its own (minimised), never hidden where nobody can reach it.
    QVERIFY(w->isVisible());
    QVERIFY(!hint());
    w->SysTrayMouseEventHandler();
    QTRY_VERIFY(!w->isMinimized());
    QCOMPARE(trayState.size(), 2);
    QCOMPARE(trayState.last().first().toBool(), false);

    // Minimised and brought back by the window manager instead: the same return, and the
    // position is saved again.
    w->showMinimized();
    QCOMPARE(trayState.size(), 3);
    w->setWindowState(Qt::WindowNoState);
    QCOMPARE(trayState.size(), 4);
    QCOMPARE(trayState.last().first().toBool(), false);
    w->move(410, 310);
    QTRY_COMPARE(w->pos(), QPoint(410, 310));
    w->close();
    // Pixels are stored at 15 per unit: 410 × 15 = 6150 and 310 × 15 = 4650.
    QCOMPARE(ToolRegistry::getValue(app, QStringLiteral("x")), QStringLiteral("6150")); // twips
    QCOMPARE(ToolRegistry::getValue(app, QStringLiteral("y")), QStringLiteral("4650"));
    QVERIFY(startTrayer());
}

QTEST_MAIN(tst_trayIcon)
#include "tst_trayIcon.moc"
