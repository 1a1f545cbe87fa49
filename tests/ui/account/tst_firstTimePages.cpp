#include "VelmoraResources.h"
#include "common/ChildByName.h"
#include "common/PageWindows.h"
#include "common/ProviderProcess.h"
#include "common/XInput.h"
#include "core/ToolRegistry.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "ui/account/frmFirstTime.h"
#include "ui/web/WebBrowser.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The wizard on a real X server with its preface page in the page host: the page lies in its
// frame, and whatever the wizard shows in its stead can be seen and used with mouse and keys.
class TestFirstTimePages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void prefaceInItsFrameThenMainPart();
    void pendingApplicationOpensOnUsablePanel();

private:
    std::unique_ptr<frmFirstTime> openWizard();
    // Typing into the field through the X server, as a user would, reaches it.
    static bool typeInto(XInput& input, QLineEdit* field);

    ProviderProcess m_provider;
    QTemporaryDir m_programDir;
};

void TestFirstTimePages::initTestCase() {
    initVelmoraResources();
    QVERIFY(m_provider.start());
    QVERIFY(m_programDir.isValid());
    QVERIFY(m_provider.writeOemInf(m_programDir.path()));
    tools::setProgramDirForTests(m_programDir.path());
    mUrls::resetForTests();
}

void TestFirstTimePages::init() {
    QFile::remove(ToolRegistry::settingsFilePath());
    mOptionen::resetForTests();
}

void TestFirstTimePages::cleanup() {
    mOptionen::resetForTests();
}

std::unique_ptr<frmFirstTime> TestFirstTimePages::openWizard() {
    auto w = std::make_unique<frmFirstTime>();
    // Until its page has loaded, a preface left over the panels might not show yet.
    QSignalSpy loaded(w->findChild<WebBrowser*>(QStringLiteral("wBrowser")), &WebBrowser::documentComplete);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("wizard not exposed");
    if (loaded.isEmpty() && !loaded.wait(30000))
        qWarning("preface page not loaded");
    return w;
}

bool TestFirstTimePages::typeInto(XInput& input, QLineEdit* field) {
    input.clickAt(field->mapToGlobal(QPoint(10, field->height() / 2)));
    if (!QTest::qWaitFor([&] { return field->hasFocus(); }, 30000))
        return false;
    input.typeDigits("4711");
    return QTest::qWaitFor([&] { return field->text() == QLatin1String("4711"); }, 30000);
}

void TestFirstTimePages::prefaceInItsFrameThenMainPart() {
    XInput input;
    QVERIFY(input.available());
    auto w = openWizard();
    QWidget* preface = child<QWidget>(w.get(), "wBrowser");
    QTRY_COMPARE_WITH_TIMEOUT(PageWindows::viewable(), QList<QRect>{PageWindows::onScreen(preface)}, 30000);
    QVERIFY(!PageWindows::coverAny(child<QWidget>(w.get(), "header")));
    QVERIFY(!PageWindows::coverAny(child<QWidget>(w.get(), "cmdNext")));

    child<QPushButton>(w.get(), "cmdNext")->click();
    QTRY_VERIFY_WITH_TIMEOUT(PageWindows::viewable().isEmpty(), 30000);
    for (const char* name : {"txtOldEmail", "txtPassword", "cmdDoIt"})
        QVERIFY2(!PageWindows::coverAny(child<QWidget>(w.get(), name)), name);
    QVERIFY(typeInto(input, child<QLineEdit>(w.get(), "txtPassword")));
}

// Started again while an application waits for its password: the panel that takes it is in
// front, and no page lies over it.
void TestFirstTimePages::pendingApplicationOpensOnUsablePanel() {
    mOptionen::instance().setUsername(QStringLiteral("anna@beispiel.example"));
    mOptionen::instance().setWaitingForPassword(true);
    mOptionen::instance().save();
    XInput input;
    QVERIFY(input.available());
    auto w = openWizard();
    auto* password = child<QLineEdit>(w.get(), "txtPasswordNew");
    QVERIFY(password->isVisible());
    QVERIFY(typeInto(input, password));
    QVERIFY(PageWindows::viewable().isEmpty());
    for (const char* name :
         {"txtPasswordNew", "chkRememberPasswordNew", "cmdCompleteNewCustomer", "cmdCancel"}) {
        QVERIFY2(child<QWidget>(w.get(), name)->isVisible(), name);
        QVERIFY2(!PageWindows::coverAny(child<QWidget>(w.get(), name)), name);
    }
    QVERIFY(child<QWidget>(w.get(), "cmdCompleteNewCustomer")->isEnabled());
}

QTEST_MAIN(TestFirstTimePages)
#include "tst_firstTimePages.moc"
