#include "common/ChildByName.h"
#include "common/FetchWait.h"
#include "common/MainFixture.h"
#include "common/ScriptedPrompter.h"
#include "common/TestHooks.h"
#include "controls/ToolbarButton.h"
#include "net/HttpClient.h"
#include "ui/main/SendController.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

// The main window never waits for the service in a loop of its own: a balance query that hangs
// holds back no input, and the window can close while one is under way.
class tst_mainWaits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void inputAnsweredWhileBalanceHangs();
    void closeWhileBalanceAsked();
    void refreshDueDuringAQueryIsNotDoubled();

private:
    ProviderProcess& provider() { return MainFixture::provider(); }
    void send(frmMain* w, const QString& number, const QString& text);
    // A question to the stand-in answered only after those asked before it were taken.
    bool standInAnswers();

    std::unique_ptr<MainFixture> m_fx;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void tst_mainWaits::initTestCase() {
    initVelmoraResources();
    provider();
}

void tst_mainWaits::init() {
    m_fx = MainFixture::loggedIn(1000);
    QVERIFY(m_fx);
    m_prompter = std::make_unique<ScriptedPrompter>();
}

void tst_mainWaits::cleanup() {
    m_prompter.reset();
    m_fx.reset();
    TestHooks::resetAll();
    provider().clearFaults();
}

void tst_mainWaits::send(frmMain* w, const QString& number, const QString& text) {
    w->setRecipient(QStringLiteral("Anna"), QStringLiteral("G170"), number);
    w->setSmsText(text);
    QTest::mouseClick(child<ToolbarButton>(w, "tbSend"), Qt::LeftButton);
}

bool tst_mainWaits::standInAnswers() {
    HttpClient client;
    client.setAccessType(HttpClient::Direct);
    return waitForFetch(client.get(mUrls::instance().CheckInfo())).ok;
}

void tst_mainWaits::inputAnsweredWhileBalanceHangs() {
    auto w = m_fx->openMain();
    QSignalSpy replies(w.get(), &frmMain::replyShown);
    // From now on the balance address never answers; the window's own time-out is 30 s.
    QVERIFY(provider().setFault(QStringLiteral("SmsCount"), QStringLiteral("noanswer")));
    send(w.get(), QStringLiteral("1111111"), QStringLiteral("Erste"));
    QTRY_COMPARE(replies.size(), 1);
    QTRY_COMPARE(provider().receivedTargets(QStringLiteral("SmsCount")).size(), 2); // load, first send
    // The refresh after the first send still hangs; the next press is handled all the same.
    send(w.get(), QStringLiteral("2222222"), QStringLiteral("Zweite"));
    QTRY_COMPARE(replies.size(), 2);
    QCOMPARE(provider().receivedBodies(QStringLiteral("SendSMS")).size(), 2);
    // Asked again while the first query hangs: not asked twice at once.
    QVERIFY(standInAnswers());
    QCOMPARE(provider().receivedTargets(QStringLiteral("SmsCount")).size(), 2);
}

void tst_mainWaits::closeWhileBalanceAsked() {
    auto owned = m_fx->openMain();
    QPointer<frmMain> w = owned.release();
    w->setAttribute(Qt::WA_DeleteOnClose);
    QVERIFY(provider().setFault(QStringLiteral("SmsCount"), QStringLiteral("delay:1500"), 1));
    w->refreshCredits();
    QTRY_COMPARE(provider().receivedTargets(QStringLiteral("SmsCount")).size(), 2);
    QVERIFY(w->close());
    QTRY_VERIFY(!w);
    // The delayed answer has been sent by now; nothing was left to take it.
    QVERIFY(standInAnswers());
    QVERIFY(m_prompter->messages().isEmpty());
}

void tst_mainWaits::refreshDueDuringAQueryIsNotDoubled() {
    auto w = m_fx->openMain();
    QVERIFY(provider().setFault(QStringLiteral("SmsCount"), QStringLiteral("delay:800"), 1));
    QSignalSpy refreshed(w.get(), &frmMain::creditsRefreshed);
    w->refreshCredits();
    QVERIFY(provider().setBalance(provider().demoEmail(), 700));
    w->refreshCredits();
    w->refreshCredits();
    // One query on the wire at a time, and one more after it for the calls made meanwhile.
    QTRY_COMPARE(refreshed.size(), 2);
    QCOMPARE(provider().receivedTargets(QStringLiteral("SmsCount")).size(), 3); // load + 2
    QCOMPARE(w->creditBalance(), 700);
}

QTEST_MAIN(tst_mainWaits)
#include "tst_mainWaits.moc"
