#include "RemotePages.h"
#include "VelmoraResources.h"
#include "common/PageWindows.h"
#include "common/XInput.h"
#include "ui/web/WebBrowser.h"
#include "ui/web/WebEngineLoader.h"
#include "ui/web/WebHostProcess.h"

#include <QApplication>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <csignal>
#include <memory>

namespace {

struct Navigations {
    QStringList urls;
    QStringList cancel;
    void watch(WebBrowser* browser) {
        QObject::connect(browser, &WebBrowser::beforeNavigate, browser, [this](const QString& url, bool* c) {
            urls << url;
            for (const QString& prefix : std::as_const(cancel))
                if (url.startsWith(prefix))
                    *c = true;
        });
    }
};

} // namespace

class TestRemoteWebView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pageRunsInHostProcess();
    void windowShownOnceLoaded();
    void linksReachBeforeNavigate_data();
    void linksReachBeforeNavigate();
    void startScriptRunsBeforePage();
    void mouseAndKeyboardReachPage();
    void hostEndsWithLastView();
    void hostLostShowsMessageAndRecovers();
    void pageFillsItsPlace();
    void hiddenPageIsHidden_data();
    void hiddenPageIsHidden();
    void pageHiddenWhileItStarts();

private:
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    std::unique_ptr<WebBrowser> shownBrowser();
    bool load(WebBrowser* browser, const QString& path);

    QHttpServer m_server;
    quint16 m_port = 0;
};

void TestRemoteWebView::initTestCase() {
    initVelmoraResources();
    QVERIFY2(!WebHostProcess::program().isEmpty(), "velmora-webhost is not built beside the tests");
    m_server.route("/links", [] { return QHttpServerResponse("text/html", QByteArray(kLinkPage)); });
    m_server.route("/input", [] { return QHttpServerResponse("text/html", QByteArray(kInputPage)); });
    m_server.route("/plain", [] { return QHttpServerResponse("text/html", QByteArray(kPlainPage)); });
    m_server.route("/other", [] {
        return QHttpServerResponse("text/html",
                                   QByteArray("<html><title>Andere</title><body>x</body></html>"));
    });
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
    QVERIFY(m_port != 0);
}

std::unique_ptr<WebBrowser> TestRemoteWebView::shownBrowser() {
    auto browser = std::make_unique<WebBrowser>();
    // Away from the screen's corner, where a host window left outside ours would sit unnoticed.
    browser->setGeometry(150, 100, 500, 300);
    browser->show();
    return browser;
}

bool TestRemoteWebView::load(WebBrowser* browser, const QString& path) {
    QSignalSpy complete(browser, &WebBrowser::documentComplete);
    browser->navigate(path.startsWith("qrc:") ? path : base() + path);
    return complete.wait(30000);
}

void TestRemoteWebView::pageRunsInHostProcess() {
    // The password velmora-send and scripts take from the environment stays in this process.
    qputenv("VELMORA_PASSWORD", "geheim-im-Client");
    auto browser = shownBrowser();
    QVERIFY(load(browser.get(), WebBrowser::builtinPage("NOINTERNET.HTML")));
    qunsetenv("VELMORA_PASSWORD");
    QVERIFY(WebHostProcess::instance()->processId() > 0);
    QFile environ(QStringLiteral("/proc/%1/environ").arg(WebHostProcess::instance()->processId()));
    QVERIFY(environ.open(QIODevice::ReadOnly));
    const QByteArray hostEnvironment = environ.readAll();
    QVERIFY(hostEnvironment.contains("PATH="));
    QVERIFY(!hostEnvironment.contains("VELMORA_PASSWORD"));
    // The engine runs in the host; nothing of it is in this process.
    QVERIFY(!WebEngineLoader::isLoaded());
    QVERIFY(!browser->view());
    QCOMPARE(browser->currentUrl(), WebBrowser::builtinPage("NOINTERNET.HTML"));
}

// Windows such as the news bulletin load their page hidden and show once it has loaded; the
// host's window must then sit inside ours, never on the screen by itself.
void TestRemoteWebView::windowShownOnceLoaded() {
    QWidget window;
    window.setGeometry(150, 100, 400, 300);
    auto* browser = new WebBrowser(&window);
    browser->setGeometry(0, 0, 400, 300);
    QVERIFY(load(browser, "/other"));
    QCOMPARE(PageWindows::onDesktop(), 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE_WITH_TIMEOUT(PageWindows::viewable(), QList<QRect>{PageWindows::onScreen(browser)}, 30000);
    QCOMPARE(PageWindows::onDesktop(), 0);
}

void TestRemoteWebView::linksReachBeforeNavigate_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("expected");
    QTest::newRow("gruppe") << "scheme"
                            << "gruppe://kunden.msms";
    QTest::newRow("telefon, escapes kept") << "telefon"
                                           << "telefon://Anna%20Beispiel@0043/6641234567";
    QTest::newRow("close") << "close"
                           << "close://";
    QTest::newRow("new window opens here") << "blank"
                                           << "gruppe://neu.msms";
}

void TestRemoteWebView::linksReachBeforeNavigate() {
    QFETCH(QString, link);
    QFETCH(QString, expected);
    auto browser = shownBrowser();
    Navigations nav;
    nav.cancel = {expected};
    nav.watch(browser.get());
    browser->navigate(base() + "/links?click=" + link);
    QTRY_VERIFY_WITH_TIMEOUT(nav.urls.contains(expected), 30000);
    // Cancelled: the page holding the link stays.
    QVERIFY(browser->currentUrl().contains("/links"));
}

void TestRemoteWebView::startScriptRunsBeforePage() {
    auto browser = shownBrowser();
    Navigations nav;
    nav.cancel = {"telefon:"};
    nav.watch(browser.get());
    browser->addStartScript("tag", "location.href='telefon://ja';");
    browser->navigate(base() + "/plain");
    QTRY_VERIFY_WITH_TIMEOUT(nav.urls.contains("telefon://ja"), 30000);
}

// The keyboard follows the clicks between the page and the window's own fields, as it does
// for a user, although the page's window belongs to another process.
void TestRemoteWebView::mouseAndKeyboardReachPage() {
    XInput input;
    QVERIFY(input.available());
    QWidget window;
    auto* browser = new WebBrowser(&window);
    browser->setGeometry(0, 0, 400, 200);
    auto* field = new QLineEdit(&window);
    field->setGeometry(0, 210, 200, 30);
    window.setGeometry(150, 100, 400, 250);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Navigations nav;
    nav.cancel = {"telefon:"};
    nav.watch(browser);
    QVERIFY(load(browser, "/input"));
    const auto typeIntoPage = [&](const QString& expected) {
        // The host's first frame may come after the load; until then a click finds no field.
        for (int i = 0; i < 5; ++i) {
            input.clickAt(browser->mapToGlobal(QPoint(60, 25)));
            // The click reaches the host, which hands the keyboard over through us.
            if (!QTest::qWaitFor([&] { return !field->hasFocus(); }, 3000))
                continue;
            input.typeDigits("4711");
            if (QTest::qWaitFor([&] { return nav.urls.count(expected) > 0; }, 3000))
                return true;
        }
        return false;
    };
    QVERIFY(typeIntoPage("telefon://x/4711"));
    QCOMPARE(PageWindows::onDesktop(), 0);

    input.clickAt(field->mapToGlobal(QPoint(10, 15)));
    QTRY_VERIFY(field->hasFocus());
    input.typeDigits("42");
    QTRY_COMPARE(field->text(), QString("42"));

    nav.urls.clear();
    QVERIFY(typeIntoPage("telefon://x/4711"));
    QCOMPARE(field->text(), QString("42"));
}

void TestRemoteWebView::hostEndsWithLastView() {
    QSignalSpy exited(WebHostProcess::instance(), &WebHostProcess::hostExited);
    auto first = shownBrowser();
    auto second = shownBrowser();
    QVERIFY(load(first.get(), "/other"));
    QVERIFY(load(second.get(), "/other"));
    const qint64 pid = WebHostProcess::instance()->processId();
    QVERIFY(pid > 0);
    first.reset();
    QCOMPARE(WebHostProcess::instance()->processId(), pid);
    second.reset();
    QVERIFY(exited.wait(20000));
    QCOMPARE(WebHostProcess::instance()->processId(), 0);
    // A page after that starts a fresh host.
    auto third = shownBrowser();
    QVERIFY(load(third.get(), "/other"));
    QVERIFY(WebHostProcess::instance()->processId() > 0);
    QVERIFY(WebHostProcess::instance()->processId() != pid);
}

void TestRemoteWebView::hostLostShowsMessageAndRecovers() {
    auto browser = shownBrowser();
    QVERIFY(load(browser.get(), "/other"));
    QSignalSpy ended(browser.get(), &WebBrowser::navigateComplete);
    QSignalSpy exited(WebHostProcess::instance(), &WebHostProcess::hostExited);
    ::kill(pid_t(WebHostProcess::instance()->processId()), SIGKILL);
    QVERIFY(exited.wait(20000));
    QCOMPARE(ended.count(), 1);
    QPointer<QLabel> message = browser->findChild<QLabel*>();
    QVERIFY(message && message->isVisible());
    QVERIFY(message->text().contains("unerwartet"));
    // Asking again brings the page back in a new host.
    QVERIFY(load(browser.get(), "/other"));
    QVERIFY(!message);
}

// The page lies exactly on its place in the window, not in the window's corner, and follows
// it when the window changes size and when the widgets around it push it along.
void TestRemoteWebView::pageFillsItsPlace() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(14, 20, 30, 10);
    auto* above = new QLabel(QStringLiteral("Kopf"), &window);
    above->setFixedHeight(40);
    layout->addWidget(above);
    auto* box = new QWidget(&window);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(7, 9, 0, 0);
    auto* browser = new WebBrowser(box);
    inner->addWidget(browser);
    layout->addWidget(box);
    window.setGeometry(150, 100, 500, 320);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(load(browser, "/other"));
    const QList<QRect> inPlace{PageWindows::onScreen(browser)};
    QTRY_COMPARE_WITH_TIMEOUT(PageWindows::viewable(), inPlace, 30000);

    window.resize(640, 450);
    QTRY_COMPARE(browser->size(), box->size() - QSize(7, 9));
    QTRY_COMPARE_WITH_TIMEOUT(PageWindows::viewable(), QList<QRect>{PageWindows::onScreen(browser)}, 30000);
    QVERIFY(PageWindows::viewable() != inPlace);

    window.resize(420, 260);
    QTRY_COMPARE_WITH_TIMEOUT(PageWindows::viewable(), QList<QRect>{PageWindows::onScreen(browser)}, 30000);

    const QPoint before = browser->mapTo(&window, QPoint());
    above->setFixedHeight(90);
    QTRY_VERIFY(browser->mapTo(&window, QPoint()) != before);
    QTRY_COMPARE_WITH_TIMEOUT(PageWindows::viewable(), QList<QRect>{PageWindows::onScreen(browser)}, 30000);
}

void TestRemoteWebView::hiddenPageIsHidden_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("the view itself") << "view";
    QTest::newRow("the box it sits in") << "box";
    QTest::newRow("another page of a stack") << "stack";
}

// Whatever hides the page hides the host's window, which would otherwise lie above the widgets
// shown in the page's place; shown again, the page is back in its place.
void TestRemoteWebView::hiddenPageIsHidden() {
    QFETCH(QString, how);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* stack = new QStackedWidget(&window);
    layout->addWidget(stack);
    auto* box = new QWidget;
    auto* inner = new QVBoxLayout(box);
    auto* browser = new WebBrowser(box);
    inner->addWidget(browser);
    stack->addWidget(box);
    auto* instead = new QWidget;
    stack->addWidget(instead);
    // Where the page was; shown on the stack's other page, or over the page's box.
    auto* field = new QLineEdit(how == "stack" ? instead : &window);
    field->setGeometry(40, 40, 200, 30);
    field->setVisible(how == "stack");
    window.setGeometry(150, 100, 400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(load(browser, "/other"));
    QTRY_COMPARE_WITH_TIMEOUT(PageWindows::viewable(), QList<QRect>{PageWindows::onScreen(browser)}, 30000);

    const auto hide = [&](bool hidden) {
        if (how == "view")
            browser->setVisible(!hidden);
        else if (how == "box")
            box->setVisible(!hidden);
        else
            stack->setCurrentWidget(hidden ? instead : box);
        if (how != "stack") {
            field->setVisible(hidden);
            field->raise();
        }
    };
    hide(true);
    QTRY_VERIFY_WITH_TIMEOUT(PageWindows::viewable().isEmpty(), 30000);
    QVERIFY(field->isVisible());
    QVERIFY(!PageWindows::coverAny(field));
    QCOMPARE(PageWindows::onDesktop(), 0);

    hide(false);
    QTRY_COMPARE_WITH_TIMEOUT(PageWindows::viewable(), QList<QRect>{PageWindows::onScreen(browser)}, 30000);
}

// The host makes the page's window anew when it first draws; hidden by then, the page stays
// out of sight, in our window and on the desktop alike.
void TestRemoteWebView::pageHiddenWhileItStarts() {
    QWidget window;
    auto* browser = new WebBrowser(&window);
    browser->setGeometry(10, 10, 380, 280);
    window.setGeometry(150, 100, 400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy complete(browser, &WebBrowser::documentComplete);
    browser->navigate(base() + "/other");
    // The first window may go again at once, when the host makes it anew.
    QVERIFY(QTest::qWaitFor([] { return !PageWindows::viewable().isEmpty(); }, 30000));
    browser->hide();
    QVERIFY(complete.wait(30000));
    QTRY_VERIFY_WITH_TIMEOUT(PageWindows::viewable().isEmpty(), 30000);
    // A marker: the page shown again is drawn, so whatever the host did before is done.
    browser->show();
    QTRY_COMPARE_WITH_TIMEOUT(PageWindows::viewable(), QList<QRect>{PageWindows::onScreen(browser)}, 30000);
    browser->hide();
    QTRY_VERIFY_WITH_TIMEOUT(PageWindows::viewable().isEmpty(), 30000);
    QCOMPARE(PageWindows::onDesktop(), 0);
}

QTEST_MAIN(TestRemoteWebView)
#include "tst_remoteWebView.moc"
