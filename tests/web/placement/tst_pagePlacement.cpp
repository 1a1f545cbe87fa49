#include "VelmoraResources.h"
#include "common/ChildByName.h"
#include "common/PageWindows.h"
#include "common/ProviderProcess.h"
#include "core/ToolRegistry.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "net/HttpClient.h"
#include "ui/account/frmAGBs.h"
#include "ui/info/frmHelp.h"
#include "ui/info/frmNews.h"
#include "ui/info/frmNoInternet.h"
#include "ui/main/frmMain.h"
#include "ui/phonebook/frmPhonebook.h"
#include "ui/settings/SettingsWebPage.h"
#include "ui/web/WebBrowser.h"
#include "ui/web/WebHostProcess.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// The windows that show a page, on a real X server with the pages in the page host: each page
// lies exactly in its place, also after the window changed size, and covers none of the
// controls the window shows beside it.
class TestPagePlacement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pageInItsPlace_data();
    void pageInItsPlace();
    void settingsPageOutOfSightWhileLoading();
    void phonebookBesideMainWindow();

private:
    static bool placed(QWidget* page);

    ProviderProcess m_provider;
    QTemporaryDir m_programDir;
};

void TestPagePlacement::initTestCase() {
    initVelmoraResources();
    QVERIFY2(!WebHostProcess::program().isEmpty(), "velmora-webhost is not built beside the tests");
    HttpClient::setDefaultTimeoutForTests(5000);
    QVERIFY(m_provider.start());
    QVERIFY(m_provider.writeOemInf(m_programDir.path()));
    tools::setProgramDirForTests(m_programDir.path());
    mUrls::resetForTests();
    QFile::remove(ToolRegistry::settingsFilePath());
    mOptionen::resetForTests();
    // Run scaled, the rows must really see the scale.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QCOMPARE(qApp->devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
}

// The one page that can be seen lies exactly over its view.
bool TestPagePlacement::placed(QWidget* page) {
    return QTest::qWaitFor(
        [page] { return PageWindows::viewable() == QList<QRect>{PageWindows::onScreen(page)}; }, 30000);
}

void TestPagePlacement::pageInItsPlace_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<QSize>("resized"); // empty: the window has a fixed size
    QTest::newRow("help") << "help"
                          << "browser" << QStringList{"header"} << QSize(1000, 700);
    QTest::newRow("no connection") << "connection"
                                   << "webBrowser" << QStringList{"btnEinstellungen", "cmdRetry", "cmdExit"}
                                   << QSize();
    QTest::newRow("terms") << "terms"
                           << "wBrowser" << QStringList{"cmdCancel", "cmdAccept"} << QSize();
    QTest::newRow("news") << "news"
                          << "wBrowser" << QStringList{"header", "lblHeadline"} << QSize();
}

void TestPagePlacement::pageInItsPlace() {
    QFETCH(QString, window);
    QFETCH(QString, page);
    QFETCH(QStringList, controls);
    QFETCH(QSize, resized);
    QWidget owner;
    std::unique_ptr<QWidget> w;
    if (window == "help") {
        w = std::make_unique<frmHelp>();
        w->show();
    } else if (window == "connection") {
        w = std::make_unique<frmNoInternet>();
        w->show();
    } else if (window == "terms") {
        w = std::make_unique<frmAGBs>();
        w->show();
    } else {
        // The news window shows itself once the service has a new bulletin and its page loaded.
        cOptionen& o = mOptionen::instance();
        o.setFirstStartHasRun(true);
        o.setInfoVersion(0);
        o.save();
        auto* news = new frmNews(&owner);
        news->checkForInfo();
        QTRY_VERIFY_WITH_TIMEOUT(news->isVisible(), 30000);
        w.reset(news);
    }
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QWidget* view = child<QWidget>(w.get(), page);
    QVERIFY2(placed(view), qPrintable(window));
    for (const QString& name : std::as_const(controls)) {
        QVERIFY2(child<QWidget>(w.get(), name)->isVisible(), qPrintable(name));
        QVERIFY2(!PageWindows::coverAny(child<QWidget>(w.get(), name)), qPrintable(name));
    }
    if (resized.isValid()) {
        w->resize(resized);
        QTRY_COMPARE(w->size(), resized);
        QVERIFY(placed(view));
        for (const QString& name : std::as_const(controls))
            QVERIFY2(!PageWindows::coverAny(child<QWidget>(w.get(), name)), qPrintable(name));
    }
}

// The settings' shop and job pages wait out of sight until complete, with the animation in
// the page's place; then the page takes its place, and follows the window's size.
void TestPagePlacement::settingsPageOutOfSightWhileLoading() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* shop = new SettingsWebPage(&window, "pnlShop", "Shop", "Bitte warten ...", "wbShop", "aniShop");
    layout->addWidget(shop);
    window.setGeometry(150, 100, 600, 420);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* browser = shop->findChild<WebBrowser*>("wbShop");
    QSignalSpy complete(browser, &WebBrowser::documentComplete);
    shop->load(mUrls::instance().Helppage());
    QVERIFY(child<QWidget>(&window, "aniShop")->isVisible());
    QVERIFY(!PageWindows::coverAny(child<QWidget>(&window, "aniShop")));
    QVERIFY(!PageWindows::coverAny(child<QWidget>(&window, "pnlShopWaiting")));
    QVERIFY(complete.wait(30000));
    QVERIFY(placed(browser));
    QVERIFY(!PageWindows::coverAny(child<QWidget>(&window, "pnlShopTitle")));
    window.resize(800, 560);
    QTRY_COMPARE(browser->width(), shop->width());
    QVERIFY(placed(browser));
}

// The phonebook docks beside the main window and follows it; its page goes along, inside the
// phonebook, and lies over nothing of the main window.
void TestPagePlacement::phonebookBesideMainWindow() {
    const QString email = QStringLiteral("telefonbuch@beispiel.example");
    QVERIFY(m_provider.createAccount(email, QStringLiteral("geheim"), 100));
    cOptionen& o = mOptionen::instance();
    o.setUsername(email);
    o.setKennwort(QStringLiteral("geheim"));
    o.setFirstStartHasRun(true);
    o.save();
    auto main = std::make_unique<frmMain>();
    main->fillPrefixList();
    main->move(100, 100);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    main->togglePhonebook();
    auto* phonebook = main->findChild<frmPhonebook*>();
    QVERIFY(phonebook);
    QSignalSpy loaded(phonebook->browser(), &WebBrowser::documentComplete);
    QVERIFY(QTest::qWaitForWindowExposed(phonebook));
    QVERIFY(loaded.wait(30000));
    QVERIFY(placed(phonebook->browser()));
    QVERIFY(!PageWindows::coverAny(main.get()));

    main->move(main->x() + 40, main->y() + 30);
    QTRY_COMPARE(phonebook->frameGeometry().left(), main->frameGeometry().right() + 1);
    QVERIFY(placed(phonebook->browser()));
    QVERIFY(!PageWindows::coverAny(main.get()));

    main->togglePhonebook();
    QTRY_VERIFY_WITH_TIMEOUT(PageWindows::viewable().isEmpty(), 30000);
}

QTEST_MAIN(TestPagePlacement)
#include "tst_pagePlacement.moc"
