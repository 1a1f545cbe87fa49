#include "VelmoraResources.h"
#include "common/PageClick.h"
#include "ui/web/WebBrowser.h"
#include "ui/web/WebEngineLoader.h"

#include <QApplication>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

namespace {

// Returns the first visible QMenu among the top-level widgets, or nullptr when none is showing;
// the context-menu test uses it to see whether any menu opened.
QMenu* visibleMenu() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
            return m;
    }
    return nullptr;
}

} // namespace

class TestWebBrowser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void builtinPages_data();
    void builtinPages();
    void linkClickReachesBeforeNavigate_data();
    void linkClickReachesBeforeNavigate();
    void contextMenu_data();
    void contextMenu();

private:
    bool loadLinkPage(WebBrowser& browser);
    // m_port is zero until initTestCase has listened, so every address built here needs that step
    // to have run.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    QHttpServer m_server;
    quint16 m_port = 0;
};

// Each link is a 300x30 block with a margin, so the centre of every id is a distinct point to
// click. The script counts contextmenu events in window.ctx, which shows that a right click
// reached the page.
static const char kLinkPage[] = R"(<!DOCTYPE html><html><head><title>Gruppen</title>
<style>a{display:block;width:300px;height:30px;margin:4px}</style></head><body>
<a id="scheme" href="gruppe://kunden.msms">Kunden</a>
<a id="httpform" href="http://gruppe//kunden.msms">Kunden (alt)</a>
<a id="httpscheme" href="http://gruppe://kunden.msms">Kunden (alt 2)</a>
<a id="relative" href="gruppe//kunden.msms">Kunden (relativ)</a>
<a id="telefon" href="telefon://Anna%20Beispiel@0049170/1234567">Anna</a>
<a id="close" href="close://">Schliessen</a>
<a id="octal" href="telefon://Max%20Muster@0043/6641234567">Max</a>
<a id="upper" href="gruppe://Kunden Nord.msms">Nord</a>
<a id="blank" href="gruppe://neu.msms" target="_blank">Neu</a>
<a id="plain" href="/other">Weiter</a>
<div id="area" style="width:300px;height:200px;background:#eee">Feld</div>
<script>window.ctx=0;document.addEventListener('contextmenu',function(){window.ctx++;});</script>
</body></html>)";

void TestWebBrowser::initTestCase() {
    // These checks read and click pages through the engine's own objects, which exist only
    // with the engine in this process.
    WebEngineLoader::setPlacement(WebEngineLoader::Placement::InThisProcess);
    initVelmoraResources();
    // The path matches the one loadLinkPage and the tests ask for; "@" rows in the link data
    // resolve against its folder "/sms/gruppenv2/".
    m_server.route("/sms/gruppenv2/gruppenv2.php",
                   [] { return QHttpServerResponse("text/html", QByteArray(kLinkPage)); });
    m_server.route("/other", [] {
        return QHttpServerResponse("text/html",
                                   QByteArray("<html><title>Andere</title><body>x</body></html>"));
    });
    // Port 0 lets the system choose a free port; listen returns 0 when it could not bind, which
    // the next check turns into a failure.
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
    QVERIFY(m_port != 0);
}

bool TestWebBrowser::loadLinkPage(WebBrowser& browser) {
    // The spy is in place before navigate so that a completion arriving at once is not missed.
    QSignalSpy complete(&browser, &WebBrowser::documentComplete);
    browser.navigate(base() + "/sms/gruppenv2/gruppenv2.php");
    if (!complete.wait(20000))
        return false;
    // Only the last completion counts, and it must name the link page; any other page finishing
    // within the 20 seconds makes the load a failure.
    return complete.last().at(0).toString().endsWith("gruppenv2.php");
}

void TestWebBrowser::builtinPages_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("title");
    QTest::newRow("qrc first start") << WebBrowser::builtinPage("FIRSTSTART.HTML") << "Erster Start";
    QTest::newRow("qrc no internet") << WebBrowser::builtinPage("NOINTERNET.HTML") << "Kein Internet";
    QTest::newRow("res form") << "res://velmora.exe/WEB/NOINTERNET.HTML"
                              << "Kein Internet";
}

void TestWebBrowser::builtinPages() {
    QFETCH(QString, address);
    QFETCH(QString, title);
    WebBrowser browser;
    // Nothing of the engine exists until a page is asked for.
    QVERIFY(!browser.view());
    browser.resize(400, 300);
    browser.show();
    QSignalSpy complete(&browser, &WebBrowser::documentComplete);
    QSignalSpy navigated(&browser, &WebBrowser::navigateComplete);
    browser.navigate(address);
    QVERIFY(complete.wait(20000));
    // The page came from the engine module, loaded on this first use.
    QVERIFY(WebEngineLoader::isLoaded());
    QCOMPARE(complete.last().at(0).toString(), WebBrowser::mapBuiltinAddress(address));
    QVERIFY(navigated.count() >= 1);
    QCOMPARE(browser.page()->title(), title);
}

void TestWebBrowser::linkClickReachesBeforeNavigate_data() {
    QTest::addColumn<QString>("id");
    // A leading "/" is also resolved, against the server root. For example, "@gruppe//kunden.msms"
    // becomes base() + "/sms/gruppenv2/gruppe//kunden.msms".
    QTest::addColumn<QString>("expected"); // "@" stands for the page's folder
    QTest::addColumn<bool>("cancel");
    QTest::newRow("gruppe scheme") << "scheme"
                                   << "gruppe://kunden.msms" << true;
    QTest::newRow("gruppe// over http") << "httpform"
                                        << "http://gruppe//kunden.msms" << true;
    QTest::newRow("gruppe:// over http") << "httpscheme"
                                         << "http://gruppe//kunden.msms" << true;
    QTest::newRow("gruppe// relative") << "relative"
                                       << "@gruppe//kunden.msms" << true;
    QTest::newRow("telefon keeps escapes") << "telefon"
                                           << "telefon://Anna%20Beispiel@0049170/1234567" << true;
    // A parser would read these numbers as an IP address and fold the group name to lower case.
    QTest::newRow("telefon number of octal digits") << "octal"
                                                    << "telefon://Max%20Muster@0043/6641234567" << true;
    // The space in the href arrives escaped as %20, while the upper-case K stays as written.
    QTest::newRow("gruppe keeps case") << "upper"
                                       << "gruppe://Kunden%20Nord.msms" << true;
    QTest::newRow("close") << "close"
                           << "close://" << true;
    QTest::newRow("new-window link") << "blank"
                                     << "gruppe://neu.msms" << true;
    QTest::newRow("close let through stays") << "close"
                                             << "close://" << false;
    QTest::newRow("plain link opens") << "plain"
                                      << "/other" << false;
}

void TestWebBrowser::linkClickReachesBeforeNavigate() {
    QFETCH(QString, id);
    QFETCH(QString, expected);
    QFETCH(bool, cancel);
    const QString page = base() + "/sms/gruppenv2/gruppenv2.php";
    if (expected.startsWith('@'))
        expected = base() + "/sms/gruppenv2/" + expected.mid(1);
    else if (expected.startsWith('/'))
        expected = base() + expected;

    WebBrowser browser;
    browser.resize(500, 600);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QVERIFY(loadLinkPage(browser));

    QStringList seen;
    // Connected only after the link page has loaded, so the page's own navigation is not recorded.
    // Every later navigation gets this row's cancel value, including the second click in the first
    // branch.
    connect(&browser, &WebBrowser::beforeNavigate, this, [&](const QString& url, bool* c) {
        seen << url;
        *c = cancel;
    });
    QSignalSpy navigated(&browser, &WebBrowser::navigateComplete);
    const QPoint at = PageClick::centreOf(browser.page(), QStringLiteral("#") + id, false);
    // A null point means the element's position was not found, and the click would land nowhere
    // useful.
    QVERIFY(!at.isNull());
    QTest::mouseClick(PageClick::renderWidget(browser.view()), Qt::LeftButton, {}, at);
    QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), 10000);
    QCOMPARE(seen.first(), expected);

    if (cancel || expected.startsWith("close:")) {
        // The page that holds the link stays; nothing else was opened: a second link, clicked
        // afterwards, is the next thing to ask.
        QCOMPARE(browser.currentUrl(), page);
        QCOMPARE(PageClick::evalJs(browser.page(), "document.title").toString(), QString("Gruppen"));
        const QPoint later = PageClick::centreOf(browser.page(), "#plain", false);
        QVERIFY(!later.isNull());
        QTest::mouseClick(PageClick::renderWidget(browser.view()), Qt::LeftButton, {}, later);
        QTRY_VERIFY_WITH_TIMEOUT(seen.size() > 1, 10000);
        QCOMPARE(seen, QStringList({expected, base() + "/other"}));
    } else {
        // A navigation let through must become the current address and must also report
        // navigateComplete.
        QTRY_COMPARE_WITH_TIMEOUT(browser.currentUrl(), expected, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!navigated.isEmpty(), 10000);
    }
}

void TestWebBrowser::contextMenu_data() {
    QTest::addColumn<bool>("ours");
    // A bare view shows the engine's menu; it proves the right click gets through.
    QTest::newRow("bare view shows a menu") << false;
    // The true row runs the same click on WebBrowser's own view, where no menu is expected.
    QTest::newRow("browser refuses it") << true;
}

void TestWebBrowser::contextMenu() {
    QFETCH(bool, ours);
    WebBrowser browser;
    browser.resize(500, 600);
    QWebEngineView* view = nullptr;
    // Holds the bare view only in the false row and deletes it when the test ends; the browser row
    // leaves it empty.
    QScopedPointer<QWebEngineView> bare;
    if (ours) {
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        QVERIFY(loadLinkPage(browser));
        view = browser.view();
    } else {
        bare.reset(new QWebEngineView);
        bare->resize(500, 600);
        bare->show();
        QVERIFY(QTest::qWaitForWindowExposed(bare.data()));
        QSignalSpy loaded(bare.data(), &QWebEngineView::loadFinished);
        // The bare view loads the same link page directly, so the click target #area is the same
        // in both rows.
        bare->load(QUrl(base() + "/sms/gruppenv2/gruppenv2.php"));
        QVERIFY(loaded.wait(20000));
        view = bare.data();
    }
    const QPoint at = PageClick::centreOf(view->page(), "#area", false);
    QVERIFY(!at.isNull());
    QTest::mouseClick(PageClick::renderWidget(view), Qt::RightButton, {}, at);
    // Waiting for the page's counter makes sure the right click arrived before the menu is looked
    // for, so a missing menu is not just a click still in flight.
    QTRY_VERIFY_WITH_TIMEOUT(PageClick::evalJs(view->page(), "window.ctx").toInt() > 0, 10000);
    // The page asks for its menu in the same step in which it counts the event, and answers the
    // script after that: a menu that was to open is open now (the bare view shows it is).
    QCOMPARE(visibleMenu() != nullptr, !ours);
    // The open menu is closed so that it does not remain a visible top-level widget once this row
    // has ended.
    if (!ours)
        visibleMenu()->close();
}

int main(int argc, char* argv[]) {
    // A QApplication is needed because the tests create widgets and send them mouse events.
    QApplication app(argc, argv);
    TestWebBrowser test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webbrowser.moc"
