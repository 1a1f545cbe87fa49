/*
 * Checks the help window and the no-internet window, each of which shows a page in a WebBrowser.
 * The tests cover titles, fixed sizes, which address finishes loading, and the page's title and
 * text read back by script. helpResize checks the layout after a resize: header and browser take
 * the full width, the browser sits directly under the header and fills the rest of the height, and
 * the header picture keeps a fixed inset from the right edge. helpMinimisedAndRestored repeats the
 * layout check after minimising and restoring, and only where a window manager runs. The
 * connection window's buttons and keys are driven from a zero-delay timer while exec runs its own
 * loop; the test then compares the returned code and how often the settings action was called.
 */
#include "VelmoraResources.h"
#include "common/PageClick.h"
#include "common/ProviderProcess.h"
#include "common/XWindows.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "ui/info/frmHelp.h"
#include "ui/info/frmNoInternet.h"
#include "ui/web/WebBrowser.h"
#include "ui/web/WebEngineLoader.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestInfoWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void helpShowsOnlineHelp();
    void helpResize_data();
    void helpResize();
    void helpMinimisedAndRestored();
    void connectionWindowPage();
    void connectionWindowButtons_data();
    void connectionWindowButtons();

private:
    ProviderProcess m_provider;
    QTemporaryDir m_programDir;
};

void TestInfoWindows::initTestCase() {
    // These checks read and click pages through the engine's own objects, which exist only
    // with the engine in this process.
    WebEngineLoader::setPlacement(WebEngineLoader::Placement::InThisProcess);
    initVelmoraResources();
    QVERIFY(m_provider.start());
    QVERIFY(m_provider.writeOemInf(m_programDir.path()));
    tools::setProgramDirForTests(m_programDir.path());
    // The address list is rebuilt from the directory written just before, so Helppage and the
    // built-in pages come from the provider process.
    mUrls::resetForTests();
}

void TestInfoWindows::helpShowsOnlineHelp() {
    // There is no parent, so the QPointer is the only way to see that closing deletes the window.
    QPointer<frmHelp> help = new frmHelp();
    auto* browser = help->findChild<WebBrowser*>(QStringLiteral("browser"));
    // The spy is attached before show, so a quick load cannot finish unseen.
    QSignalSpy loaded(browser, &WebBrowser::documentComplete);
    help->show();
    QCOMPARE(help->windowTitle(), QStringLiteral("Velmora Hilfe"));
    QCOMPARE(help->size(), QSize(808, 583));
    QVERIFY(PageClick::waitUntil([&] { return !loaded.isEmpty(); }));
    // The first argument of documentComplete is the address that finished loading.
    QCOMPARE(loaded.first().first().toString(), mUrls::instance().Helppage());
    QCOMPARE(PageClick::evalJs(browser->page(), QStringLiteral("document.title")).toString(),
             QStringLiteral("Online Hilfe"));
    help->close();
    QTRY_VERIFY(!help); // gone when closed
}

void TestInfoWindows::helpResize_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wider") << QSize(1000, 700);
    QTest::newRow("narrower") << QSize(500, 300);
    // 40 is lower than the header, so the browser would get a negative height.
    QTest::newRow("lower than the header") << QSize(400, 40);
}

void TestInfoWindows::helpResize() {
    QFETCH(QSize, size);
    auto help = std::make_unique<frmHelp>();
    help->show();
    QVERIFY(QTest::qWaitForWindowExposed(help.get()));
    auto* browser = help->findChild<WebBrowser*>(QStringLiteral("browser"));
    auto* header = help->findChild<QWidget*>(QStringLiteral("header"));
    auto* pic = header->findChild<QLabel*>(QStringLiteral("pic"));
    // This height is kept for the row whose new height cannot be taken.
    const int heightBefore = browser->height();
    help->resize(size);
    // The window system applies the resize later, hence QTRY.
    QTRY_COMPARE(help->size(), size);
    QCOMPARE(header->width(), size.width());
    QCOMPARE(browser->width(), size.width());
    QCOMPARE(browser->y(), header->height());
    // For the 1000×700 row the browser gets 700 minus the header's height; when the window is
    // lower than the browser's top, the old height stays.
    if (size.height() >= browser->y())
        QCOMPARE(browser->height(), size.height() - browser->y());
    else
        QCOMPARE(browser->height(), heightBefore); // a height that cannot be taken is skipped
    // The picture's x follows the right edge: at width 1000 it is 1000 minus kPictureInset.
    QCOMPARE(pic->x(), header->width() - frmHelp::kPictureInset);
}

// Minimised by the window manager and restored: the window comes back at its size, the header
// and its picture along with it. Without a window manager nothing minimises; the test
// tst_infowindows_wm runs this case on an X server of its own with one.
void TestInfoWindows::helpMinimisedAndRestored() {
    if (!XWindows::windowManagerRunning())
        QSKIP("needs a window manager: tst_infowindows_wm runs this case with one");
    auto help = std::make_unique<frmHelp>();
    help->show();
    QVERIFY(QTest::qWaitForWindowExposed(help.get()));
    const QSize size(1000, 700);
    help->resize(size);
    QTRY_COMPARE(help->size(), size);
    auto* header = help->findChild<QWidget*>(QStringLiteral("header"));
    auto* pic = header->findChild<QLabel*>(QStringLiteral("pic"));

    help->showMinimized();
    // Waits until the X window is unmapped and mapped again, because on X that is how minimising
    // and restoring show; only then are the sizes compared.
    QTRY_VERIFY(!XWindows::mapped(help.get()));
    help->showNormal();
    QTRY_VERIFY(XWindows::mapped(help.get()));
    QVERIFY(QTest::qWaitForWindowExposed(help.get()));
    QVERIFY(!help->isMinimized());
    QTRY_COMPARE(help->size(), size);
    // The header catches up with the restored width after the window does, hence the second QTRY.
    QTRY_COMPARE(header->width(), help->width());
    QCOMPARE(pic->x(), header->width() - frmHelp::kPictureInset);
}

void TestInfoWindows::connectionWindowPage() {
    frmNoInternet window;
    auto* web = window.findChild<WebBrowser*>(QStringLiteral("webBrowser"));
    QSignalSpy loaded(web, &WebBrowser::documentComplete);
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Kein Internet"));
    QCOMPARE(window.size(), QSize(386, 332));
    // cmdRetry is the default button, which is why Return gives Retry in connectionWindowButtons.
    QVERIFY(window.findChild<QPushButton*>(QStringLiteral("cmdRetry"))->isDefault());
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("btnEinstellungen"))->text(),
             QStringLiteral("Einstellungen"));
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("cmdRetry"))->text(),
             QStringLiteral("Erneut versuchen"));
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("cmdExit"))->text(), QStringLiteral("Beenden"));
    QVERIFY(PageClick::waitUntil([&] { return !loaded.isEmpty(); }));
    // The page is a built-in one, addressed through WebBrowser::builtinPage rather than through
    // mUrls.
    QCOMPARE(loaded.first().first().toString(), WebBrowser::builtinPage(QStringLiteral("NOINTERNET.HTML")));
    QCOMPARE(PageClick::evalJs(web->page(), QStringLiteral("document.title")).toString(),
             QStringLiteral("Kein Internet"));
    const QString text = PageClick::evalJs(web->page(), QStringLiteral("document.body.innerText")).toString();
    // Each line is checked on its own, and QVERIFY2 names the line that is missing.
    for (const char* line :
         {"Es konnte keine Internetverbindung aufgebaut werden.",
          "Dies kann mehrere Gründe haben:", "Sie sind zur Zeit nicht ins Internet eingewählt",
          "Stellen Sie die Verbindung zum internet her.", "Eine Firewall blockiert den Zugriff",
          "Erlauben Sie in Ihrer Firewall den Zugriff auf das Internet für das Programm."})
        QVERIFY2(text.contains(QString::fromUtf8(line)), line);
}

void TestInfoWindows::connectionWindowButtons_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    // The table expects Retry from the button, from Return and from the close box, and Exit from
    // the button and from Escape.
    QTest::newRow("Erneut versuchen") << "retry" << int(frmNoInternet::Retry);
    QTest::newRow("Enter") << "enter" << int(frmNoInternet::Retry);
    QTest::newRow("close box") << "close" << int(frmNoInternet::Retry);
    QTest::newRow("Beenden") << "exit" << int(frmNoInternet::Exit);
    QTest::newRow("Escape") << "escape" << int(frmNoInternet::Exit);
}

void TestInfoWindows::connectionWindowButtons() {
    QFETCH(QString, how);
    QFETCH(int, result);
    frmNoInternet window;
    // Counts calls of the settings action, which must be exactly one after the single
    // Einstellungen click.
    int settings = 0;
    window.setSettingsAction([&settings] { ++settings; });
    // exec blocks in its own event loop, so the clicks are queued with a zero-delay timer that
    // runs inside that loop.
    QTimer::singleShot(0, &window, [&] {
        // A window that is not active only brings a warning; the comparison of exec's result still
        // reports a key press that went nowhere.
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("connection window not active");
        // "Einstellungen" first: the window stays open.
        window.findChild<QPushButton*>(QStringLiteral("btnEinstellungen"))->click();
        // Each branch ends the dialog in one way; the last branch is the close box.
        if (how == QLatin1String("retry"))
            window.findChild<QPushButton*>(QStringLiteral("cmdRetry"))->click();
        else if (how == QLatin1String("exit"))
            window.findChild<QPushButton*>(QStringLiteral("cmdExit"))->click();
        else if (how == QLatin1String("enter"))
            QTest::keyClick(&window, Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            window.close();
    });
    // exec returns the code that the chosen way of closing set.
    QCOMPARE(window.exec(), result);
    QCOMPARE(settings, 1);
}

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TestInfoWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_infowindows.moc"
