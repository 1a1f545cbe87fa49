/*
 * Drives the dialog that opens a server-side contact group into the bulk SMS list, with the web
 * engine running in this process so pages can be read and clicked through script. One provider
 * process is shared by all tests and holds a three-row group added once. Each test gets a fresh
 * fixture with the demo login, a scripted prompter that records messages and runs queued dialogs,
 * and a list window that starts with the single row "Alt". openWindow() shows the group page and
 * waits until the group's links are listed. The tests click a link on the page, or otherwise
 * interfere, and then check the dialog's result, the list rows, the prompts shown and the requests
 * the provider received.
 */
#include "VelmoraResources.h"
#include "bulk/MultiSmsList.h"
#include "common/MainFixture.h"
#include "common/PageClick.h"
#include "common/ProviderProcess.h"
#include "common/ScriptedPrompter.h"
#include "core/cOptionen.h"
#include "core/mOptionen.h"
#include "ui/bulk/frmMultiSMS.h"
#include "ui/bulk/frmOpenWebGroup.h"
#include "ui/bulk/mAni2.h"
#include "ui/web/WebBrowser.h"
#include "ui/web/WebEngineLoader.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <functional>
#include <memory>

namespace {

// Runs a check once control is back in the event loop after the watched widget was shown.
class OnShow : public QObject {
public:
    // The filter is installed on the watched widget, so the check runs on each later show for as
    // long as this object lives.
    OnShow(QWidget* watched, std::function<void()> check) : m_check(std::move(check)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Deferred through the event loop, so the check sees the widget and its window after the
        // show has been handled, not during the event.
        if (event->type() == QEvent::Show)
            QTimer::singleShot(0, this, m_check);
        // Never consumes the event; the widget still gets it.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_check;
};

// Each row becomes name|number|frei1|frei2, e.g. "Alt|0049170000||".
QStringList rowsOf(const frmMultiSMS& w) {
    QStringList out;
    for (const MultiSmsEntry& e : w.list().entries())
        out << e.name + '|' + e.number + '|' + e.frei1 + '|' + e.frei2;
    return out;
}

} // namespace

class TestWebGroup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void groupLinkLoadsGroup_data();
    void groupLinkLoadsGroup();
    void openedFromBulkWindow();
    void closeLinkCloses();
    void unreachableGroupKeepsList();
    void goneDuringDownload_data();
    void goneDuringDownload();
    void askedPasswordOpensPage();
    void contextMenuRefused();

private:
    // Opens the group window over the page; false when the page did not load.
    bool openWindow();
    void click(const QString& selector, Qt::MouseButton button = Qt::LeftButton);

    static ProviderProcess& provider() { return MainFixture::provider(); }

    // Name of the group file added in initTestCase; links on the page end with it.
    QString m_groupFile;
    std::unique_ptr<MainFixture> m_fx;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<frmMultiSMS> m_bulk;
    std::unique_ptr<frmOpenWebGroup> m_window;
};

void TestWebGroup::initTestCase() {
    // These checks read and click pages through the engine's own objects, which exist only
    // with the engine in this process.
    WebEngineLoader::setPlacement(WebEngineLoader::Placement::InThisProcess);
    initVelmoraResources();
    provider();
    // Three rows written as name;number;frei1;frei2; Anna's number starts with a single 0, while
    // the other two already start with 00.
    m_groupFile = provider().addGroup(
        provider().demoEmail(), "Kunden",
        {"Anna Beispiel;01701234567;Montag;;", "Bernd;00436641234567;Dienstag;x;", "Carla;00491709999;;;"});
    QVERIFY(!m_groupFile.isEmpty());
}

// Runs before each test: a fresh fixture with the demo login, a fresh prompter, and a list window
// holding one known row, so every test can tell whether the list was replaced.
void TestWebGroup::init() {
    m_fx = std::make_unique<MainFixture>();
    QVERIFY(m_fx->isReady());
    cOptionen& o = mOptionen::instance();
    o.setUsername(provider().demoEmail());
    o.setKennwort(provider().demoPassword());
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_bulk = std::make_unique<frmMultiSMS>();
    m_bulk->list().addEntry("Alt", "0049170000", "", "");
    // The row was added through list() directly, so the list window's maximum sizes are
    // recalculated by hand.
    m_bulk->recalcMaxSizes();
}

// The dialog goes first, before the list window it was given, then the prompter and the fixture.
void TestWebGroup::cleanup() {
    m_window.reset();
    m_bulk.reset();
    m_prompter.reset();
    m_fx.reset();
}

bool TestWebGroup::openWindow() {
    // The spy is attached before load() so a fast documentComplete cannot be missed.
    m_window = std::make_unique<frmOpenWebGroup>(m_bulk.get(), nullptr);
    QSignalSpy complete(m_window->browser(), &WebBrowser::documentComplete);
    m_window->load();
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()) || !complete.wait(30000))
        return false;
    // The page lists the account's groups only when the login was right.
    return QTest::qWaitFor(
        [&] {
            const QString script =
                QStringLiteral("document.querySelectorAll('a[href$=\"%1\"]').length").arg(m_groupFile);
            return PageClick::evalJs(m_window->browser()->page(), script).toInt() == 2;
        },
        5000);
}

void TestWebGroup::click(const QString& selector, Qt::MouseButton button) {
    const QPoint at = PageClick::centreOf(m_window->browser()->page(), selector);
    QVERIFY2(!at.isNull(), qPrintable(selector));
    // The click goes to the widget that renders the page, at the element's centre in page
    // coordinates.
    QTest::mouseClick(PageClick::renderWidget(m_window->browser()->view()), button, {}, at);
}

void TestWebGroup::groupLinkLoadsGroup_data() {
    QTest::addColumn<QString>("spelling");
    // Both link spellings must load the group.
    QTest::newRow("gruppe//") << "http://gruppe//";
    QTest::newRow("gruppe://") << "http://gruppe://";
}

void TestWebGroup::groupLinkLoadsGroup() {
    QFETCH(QString, spelling);
    QVERIFY(openWindow());
    // Kept so the loading notice can be shown to shrink the dialog.
    const int fullHeight = m_window->height();
    // A slow download, so the notice can be seen while it runs.
    QVERIFY(provider().setFault("WebGroupDir", "delay:800", 1));
    // Looked at as soon as the notice has come up, while the download is still on its way.
    bool noticeSeen = false;
    // The check reads the loading label, the hidden browser, the smaller height and the running
    // animation together, at the moment the label is shown.
    OnShow whenShown(m_window->findChild<QLabel*>("lblLoading"), [&] {
        noticeSeen = m_window->findChild<QLabel*>("lblLoading")->isVisible() &&
                     !m_window->browser()->isVisible() && m_window->height() < fullHeight &&
                     mAni2::isPlaying(m_window->findChild<QLabel*>("ani"));
    });
    QSignalSpy finished(m_window.get(), &QDialog::finished);
    click(QStringLiteral("a[href=\"%1%2\"]").arg(spelling, m_groupFile));
    QVERIFY(finished.wait(15000));
    QVERIFY(noticeSeen);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    QVERIFY(m_window->groupLoaded());
    // "Alt" is gone; Anna's leading 0 became 0049, the numbers already starting with 00 stayed as
    // they were, and an empty field stays empty.
    QCOMPARE(rowsOf(*m_bulk), QStringList({"Anna Beispiel|00491701234567|Montag|",
                                           "Bernd|00436641234567|Dienstag|x", "Carla|00491709999||"}));
    // A group load says nothing, even when numbers got the German prefix.
    QVERIFY(m_prompter->messages().isEmpty());
    QCOMPARE(m_bulk->findChild<QLineEdit*>("txtAnzahl")->text(), QString("3"));
    // 13 is the length of "Anna Beispiel", the longest name.
    QCOMPARE(m_bulk->getMaxNameSize(), 13);
    QVERIFY(!mAni2::isPlaying(m_window->findChild<QLabel*>("ani")));
    const QList<QByteArray> targets = provider().receivedTargets("WebGroupDir");
    QVERIFY(!targets.isEmpty());
    // The last request the provider saw for the group names the group file under /sms/gruppenv2/.
    QCOMPARE(targets.last(), QByteArray("/sms/gruppenv2/") + m_groupFile.toLatin1());
}

void TestWebGroup::openedFromBulkWindow() {
    m_bulk->show();
    // Attached before the action runs, so a change of maximum sizes during the load is recorded.
    QSignalSpy sizes(m_bulk.get(), &frmMultiSMS::maxSizesChanged);
    int result = -1;
    // The prompter runs the dialog through this callback instead of a modal loop; the callback's
    // return value becomes the dialog's result.
    m_prompter->queueDialog([&](QDialog* dialog) {
        QSignalSpy complete(qobject_cast<frmOpenWebGroup*>(dialog)->browser(), &WebBrowser::documentComplete);
        dialog->show();
        if (!complete.wait(30000))
            return int(QDialog::Rejected);
        QWebEnginePage* page = qobject_cast<frmOpenWebGroup*>(dialog)->browser()->page();
        QWebEngineView* view = qobject_cast<frmOpenWebGroup*>(dialog)->browser()->view();
        QPoint at;
        // Waits until the group link has a centre to click, i.e. the account's groups are on the
        // page.
        if (!QTest::qWaitFor(
                [&] {
                    return !(at = PageClick::centreOf(page, "a[href$=\"" + m_groupFile + "\"]")).isNull();
                },
                5000))
            return int(QDialog::Rejected);
        QSignalSpy finished(dialog, &QDialog::finished);
        QTest::mouseClick(PageClick::renderWidget(view), Qt::LeftButton, {}, at);
        // -2 marks a dialog that did not finish within 15 s after the click.
        result = finished.wait(15000) ? dialog->result() : -2;
        return result;
    });
    m_bulk->toolAction("openWeb")->trigger();
    QCOMPARE(m_prompter->records().first().kind, QString("dialog"));
    QCOMPARE(m_prompter->records().first().title, QString("Gruppe öffnen"));
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(m_bulk->entryCount(), 3);
    QVERIFY(!sizes.isEmpty());
    // The file name stays, so a later "save" writes the group to the file named there.
    QCOMPARE(m_bulk->fileName(), QString());
}

void TestWebGroup::closeLinkCloses() {
    QVERIFY(openWindow());
    QSignalSpy finished(m_window.get(), &QDialog::finished);
    // The page's close link must reject the dialog without touching the list.
    click("a[href=\"close://\"]");
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    QVERIFY(!m_window->isVisible());
    QCOMPARE(rowsOf(*m_bulk), QStringList{"Alt|0049170000||"});
}

void TestWebGroup::unreachableGroupKeepsList() {
    QVERIFY(openWindow());
    // A group that has gone from the server meanwhile.
    PageClick::evalJs(m_window->browser()->page(),
                      "var a=document.createElement('a');a.id='weg';a.href='http://gruppe//weg-123.msms';"
                      "a.textContent='Weg';a.style.display='block';a.style.padding='10px';"
                      "document.body.insertBefore(a, document.body.firstChild);true");
    click("#weg");
    // Waits up to 15 s for exactly one message: the failure is reported once.
    QTRY_COMPARE_WITH_TIMEOUT(m_prompter->messages().size(), 1, 15000);
    QCOMPARE(m_prompter->messages().first().icon, Prompter::Icon::Critical);
    QVERIFY(m_prompter->messages().first().text.startsWith("Die Gruppe konnte nicht geladen werden."));
    QCOMPARE(rowsOf(*m_bulk), QStringList{"Alt|0049170000||"});
    // The page is back for another choice.
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->browser()->isVisible());
    QVERIFY(!m_window->groupLoaded());
}

void TestWebGroup::goneDuringDownload_data() {
    QTest::addColumn<bool>("listWindowGoes"); // else the dialog is closed
    QTest::newRow("dialog closed") << false;
    QTest::newRow("list window gone") << true;
}

// Closed, or left without its list, while a group is on its way: nothing is replaced, nothing
// is said, and the dialog ends.
void TestWebGroup::goneDuringDownload() {
    // The 1.5 s delay keeps the download running while the dialog or the list window goes away.
    QFETCH(bool, listWindowGoes);
    QVERIFY(openWindow());
    QVERIFY(provider().setFault("WebGroupDir", "delay:1500", 1));
    QSignalSpy finished(m_window.get(), &QDialog::finished);
    click(QStringLiteral("a[href=\"http://gruppe//%1\"]").arg(m_groupFile));
    // Waits until the provider has received the request, so the download has really started.
    QTRY_VERIFY(!provider().receivedTargets("WebGroupDir").isEmpty());
    if (listWindowGoes)
        m_bulk.reset();
    else
        m_window->reject();
    // reject() may have emitted finished already, so the spy is read first and waited on only if
    // it is still empty.
    QVERIFY(!finished.isEmpty() || finished.wait(15000));
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    QVERIFY(!m_window->groupLoaded());
    QVERIFY(m_prompter->messages().isEmpty());
    // The rows can only be read while the list window still exists.
    if (!listWindowGoes)
        QCOMPARE(rowsOf(*m_bulk), QStringList{"Alt|0049170000||"});
}

void TestWebGroup::askedPasswordOpensPage() {
    // With no stored password, opening the page needs the login dialog; the queued callback enters
    // the demo password and accepts it.
    mOptionen::instance().setKennwort(QString());
    m_prompter->queueDialog([this](QDialog* dialog) {
        dialog->findChild<QLineEdit*>("txtPassword")->setText(provider().demoPassword());
        return int(QDialog::Accepted);
    });
    QVERIFY(openWindow());
    QCOMPARE(m_prompter->records().first().kind, QString("dialog"));
    QCOMPARE(m_prompter->records().first().text, QString("frmLogin"));
}

void TestWebGroup::contextMenuRefused() {
    QVERIFY(openWindow());
    PageClick::evalJs(m_window->browser()->page(),
                      "window.ctx=0;document.addEventListener('contextmenu',function(){window.ctx++;});true");
    // The listener above counts each contextmenu event the page receives.
    click("h2", Qt::RightButton);
    // The page asks for its menu in the same step in which it counts the event, and answers the
    // script after that: a menu that was to open is open once the count is read.
    QTRY_VERIFY_WITH_TIMEOUT(PageClick::evalJs(m_window->browser()->page(), "window.ctx").toInt() > 0, 10000);
    // No top-level menu may be visible after the right click.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!(qobject_cast<QMenu*>(w) && w->isVisible()), "a context menu opened");
}

int main(int argc, char* argv[]) {
    // A full QApplication, since the test shows widgets and web views.
    QApplication app(argc, argv);
    TestWebGroup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webgroup.moc"
