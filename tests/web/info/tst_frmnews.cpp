/*
 * Checks how the news window acts on the bulletin number that the provider process returns. Each
 * case stores the first-start flag and the last bulletin number, sets the provider's answer or its
 * fault, then runs checkForInfo and reads the single Outcome that the checked signal carries. It
 * then rereads the options from disk to see what was saved, and checks whether the window ended up
 * shown with the news page, deleted, or hidden. initTestCase starts the provider once and points
 * the program directory and the address list at it, and init clears the settings file and the
 * provider's faults and records before every case. Further cases cover the window's fixed texts,
 * the one-time showing across two starts, focus after the close link, and the window going away
 * while its request is still open.
 */
#include "VelmoraResources.h"
#include "common/PageClick.h"
#include "common/ProviderProcess.h"
#include "core/ToolRegistry.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "net/HttpClient.h"
#include "ui/info/frmNews.h"
#include "ui/web/WebBrowser.h"
#include "ui/web/WebEngineLoader.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Outcome must be known to QVariant, because both the data columns and the arguments recorded by
// QSignalSpy are read back with value<frmNews::Outcome>().
Q_DECLARE_METATYPE(frmNews::Outcome)

class TestNews : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void window();
    void numberRules_data();
    void numberRules();
    void shownOncePerBulletin();
    void closeLinkGivesFocusBack();
    void closedWhileAsking_data();
    void closedWhileAsking();

private:
    void storeOptions(bool firstStartHasRun, qint16 infoVersion);
    static frmNews::Outcome outcomeOf(frmNews* news);

    ProviderProcess m_provider;
    QTemporaryDir m_programDir;
};

void TestNews::initTestCase() {
    // These checks read and click pages through the engine's own objects, which exist only
    // with the engine in this process.
    WebEngineLoader::setPlacement(WebEngineLoader::Placement::InThisProcess);
    initVelmoraResources();
    // A 5000 ms request limit stays below the 15000 ms that outcomeOf waits, so a request that
    // gets no reply still ends in an answer the test can read.
    HttpClient::setDefaultTimeoutForTests(5000);
    QVERIFY(m_provider.start());
    QVERIFY(m_provider.writeOemInf(m_programDir.path()));
    tools::setProgramDirForTests(m_programDir.path());
    // mUrls is reset only after the program directory points at the freshly written file, so the
    // addresses it builds anew lead to the provider process.
    mUrls::resetForTests();
}

void TestNews::init() {
    // Deleting the file and then resetting mOptionen gives each case options read from nothing,
    // and clearing the provider's faults and records keeps one case's fault or request count out
    // of the next.
    QFile::remove(ToolRegistry::settingsFilePath());
    mOptionen::resetForTests();
    m_provider.clearFaults();
    m_provider.clearReceived();
}

// save writes the values to the settings file, so a later mOptionen::resetForTests reads them back
// the way a new program start would.
void TestNews::storeOptions(bool firstStartHasRun, qint16 infoVersion) {
    cOptionen& o = mOptionen::instance();
    o.setFirstStartHasRun(firstStartHasRun);
    o.setInfoVersion(infoVersion);
    o.save();
}

// Runs the window's check and waits for its one answer.
frmNews::Outcome TestNews::outcomeOf(frmNews* news) {
    // The spy is attached before the call, because the answer may be emitted before checkForInfo
    // returns; the isEmpty test then skips a wait for a signal that already came.
    QSignalSpy checked(news, &frmNews::checked);
    news->checkForInfo();
    if (checked.isEmpty() && !checked.wait(15000))
        return frmNews::Outcome(-1);
    // The first recorded emission, and its only argument.
    return checked.first().first().value<frmNews::Outcome>();
}

void TestNews::window() {
    QWidget main;
    // With main as parent the window is deleted at the latest when main leaves scope; the QPointer
    // shows whether close itself deleted it.
    auto* news = new frmNews(&main);
    QPointer<frmNews> guard(news);
    QCOMPARE(news->windowTitle(), QStringLiteral("Velmora"));
    QCOMPARE(news->findChild<QLabel*>(QStringLiteral("lblHeadline"))->text(),
             QStringLiteral("Neues von Velmora"));
    QCOMPARE(news->findChild<QLabel*>(QStringLiteral("lblHeadline"))->font().pointSizeF(), 13.5);
    // A new window stays hidden until a check decides to show it.
    QVERIFY(!news->isVisible());
    news->close();
    QTRY_VERIFY(!guard);
}

// Each row gives the stored options, the provider's answer or fault, the expected outcome, the
// number left in the options, and whether the window ends up shown, deleted, or loaded but hidden.
void TestNews::numberRules_data() {
    QTest::addColumn<bool>("firstStartHasRun");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("fault"); // "" = the stand-in's number below
    QTest::addColumn<int>("answer");
    QTest::addColumn<frmNews::Outcome>("outcome");
    QTest::addColumn<int>("storedAfter");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("closed");

    using O = frmNews::Outcome;
    QTest::newRow("first start not run") << false << 4 << "" << 5 << O::NotYetSetUp << 4 << false << false;
    // 5 is above the stored 4, so the bulletin is shown and 5 is saved.
    QTest::newRow("new bulletin") << true << 4 << "" << 5 << O::ShowNew << 5 << true << false;
    // An equal number (5 against 5) and an older one (3 against 5) both give NothingNew, and the
    // window closes itself.
    QTest::newRow("same bulletin") << true << 5 << "" << 5 << O::NothingNew << 5 << false << true;
    QTest::newRow("older bulletin") << true << 5 << "" << 3 << O::NothingNew << 5 << false << true;
    // -1 shows the page on every start and leaves the stored 5 untouched.
    QTest::newRow("every start") << true << 5 << "" << -1 << O::ShowAlways << 5 << true << false;
    QTest::newRow("not a number") << true << 4 << "reply:neu" << 0 << O::NotANumber << 4 << false << false;
    // 40000 is above 32767, the largest value of the qint16 the options keep, so it counts as not
    // a number rather than being wrapped around.
    QTest::newRow("beyond 16 bits") << true << 4 << "reply:40000" << 0 << O::NotANumber << 4 << false
                                    << false;
    QTest::newRow("server error") << true << 4 << "status:500" << 0 << O::NoAnswer << 4 << false << false;
    QTest::newRow("connection dropped") << true << 4 << "reset" << 0 << O::NoAnswer << 4 << false << false;
}

void TestNews::numberRules() {
    QFETCH(bool, firstStartHasRun);
    QFETCH(int, stored);
    QFETCH(QString, fault);
    QFETCH(int, answer);
    QFETCH(frmNews::Outcome, outcome);
    QFETCH(int, storedAfter);
    QFETCH(bool, shown);
    QFETCH(bool, closed);

    storeOptions(firstStartHasRun, qint16(stored));
    // An empty fault means a normal reply with answer; otherwise the CheckInfo request fails in
    // the named way and answer is not used.
    if (fault.isEmpty())
        m_provider.setInfoNumber(answer);
    else
        QVERIFY(m_provider.setFault(QStringLiteral("CheckInfo"), fault));

    QWidget main;
    QPointer<frmNews> news = new frmNews(&main);
    QCOMPARE(outcomeOf(news), outcome);
    // The CheckInfo request is recorded exactly when the first start has run.
    QCOMPARE(m_provider.receivedTargets(QStringLiteral("CheckInfo")).isEmpty(), !firstStartHasRun);
    // Rereading from the settings file shows what the window saved, not only what it holds in
    // memory.
    mOptionen::resetForTests();
    QCOMPARE(int(mOptionen::instance().InfoVersion()), storedAfter);

    if (shown) {
        // The window may become visible after the outcome is reported, so the test waits for it
        // before comparing the loaded address.
        QVERIFY(PageClick::waitUntil([&] { return news && news->isVisible(); }));
        QCOMPARE(news->browser()->currentUrl(), mUrls::instance().News());
    } else if (closed) {
        // The QPointer turns null once the self-closed window has been deleted.
        QTRY_VERIFY(!news);
    } else {
        // No page was asked for, so nothing can show it later: loaded and hidden until the main
        // window closes it.
        QVERIFY(news);
        QVERIFY(!news->isVisible());
    }
    // Deleting a null QPointer does nothing, so this also holds for the rows where the window
    // already closed itself.
    delete news;
}

void TestNews::shownOncePerBulletin() {
    // Stored 4 against answer 5: the first window shows the bulletin and saves 5.
    storeOptions(true, 4);
    m_provider.setInfoNumber(5);
    QWidget main;
    QPointer<frmNews> first = new frmNews(&main);
    QCOMPARE(outcomeOf(first), frmNews::Outcome::ShowNew);
    // The next start.
    mOptionen::resetForTests();
    // After the reread, the second window compares 5 with 5.
    QPointer<frmNews> second = new frmNews(&main);
    QCOMPARE(outcomeOf(second), frmNews::Outcome::NothingNew);
    delete first;
}

void TestNews::closeLinkGivesFocusBack() {
    storeOptions(true, 1);
    m_provider.setInfoNumber(7);
    QWidget main;
    main.setWindowTitle(QStringLiteral("Hauptfenster"));
    main.resize(300, 200);
    // The main window must be exposed first, so that it can take the focus back when the news
    // window closes.
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QPointer<frmNews> news = new frmNews(&main);
    QCOMPARE(outcomeOf(news), frmNews::Outcome::ShowNew);
    QVERIFY(PageClick::waitUntil([&] { return news && news->isVisible(); }));
    QVERIFY(QTest::qWaitForWindowExposed(news.data()));
    // Activation comes from the window system after exposure, so it gets its own 5000 ms wait.
    QVERIFY(PageClick::waitUntil([&] { return news->isActiveWindow(); }, 5000));
    QVERIFY(
        PageClick::clickUntil(news->browser(), QStringLiteral("a[href='close://']"), [&] { return !news; }));
    // Once the news window is deleted, the main window must become active again.
    QVERIFY(PageClick::waitUntil([&] { return main.isActiveWindow(); }, 5000));
}

void TestNews::closedWhileAsking_data() {
    QTest::addColumn<bool>("parentGoes");
    QTest::newRow("window closed") << false;
    QTest::newRow("main window gone") << true;
}

// Gone before the bulletin number came: nothing is shown or stored, nothing runs for it.
void TestNews::closedWhileAsking() {
    QFETCH(bool, parentGoes);
    storeOptions(true, 1);
    m_provider.setInfoNumber(7);
    // The CheckInfo reply is held back by 1000 ms, which leaves time to remove the window while it
    // is still waiting.
    QVERIFY(m_provider.setFault(QStringLiteral("CheckInfo"), QStringLiteral("delay:1000"), 1));
    auto main = std::make_unique<QWidget>();
    QPointer<frmNews> news = new frmNews(main.get());
    QSignalSpy checked(news.data(), &frmNews::checked);
    news->checkForInfo();
    // The window is removed only after the request has reached the provider, so the reply is still
    // open when the window goes.
    QTRY_COMPARE(m_provider.receivedTargets(QStringLiteral("CheckInfo")).size(), 1);
    // Resetting main deletes the news window together with its parent; close deletes only the
    // window.
    if (parentGoes)
        main.reset();
    else
        news->close();
    QTRY_VERIFY(!news);
    // No checked signal may come from the window after it is gone.
    QVERIFY(checked.isEmpty());
    mOptionen::resetForTests();
    // The stored 1 stays, even though the provider would have answered 7.
    QCOMPARE(int(mOptionen::instance().InfoVersion()), 1);
}

int main(int argc, char* argv[]) {
    // The widgets and the web engine need a QApplication; qExec runs each private slot in order,
    // feeding each one from its _data function.
    QApplication app(argc, argv);
    TestNews test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frmnews.moc"
