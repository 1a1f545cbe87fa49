/*
 * Drives the main window through real sends against the provider process, checking the exact
 * request bytes, what the window shows and clears afterwards, and the XML drop files written in
 * local-server mode. Each test gets a fresh logged-in fixture with a balance of 1000 and a
 * ScriptedPrompter that records every message box and dialog and answers them from queued replies.
 * cleanup tears both down, resets the static test hooks and clears the provider's faults, so a
 * shortened timeout or injected delay from one test never reaches the next. compose fills the
 * fields as a user would, pressSend clicks the toolbar button, and expectedBody rebuilds the
 * form-encoded body field by field in the order the provider receives it.
 */
#include "common/ChildByName.h"
#include "common/MainFixture.h"
#include "common/ScriptedPrompter.h"
#include "common/TestHooks.h"
#include "controls/LinkLabel.h"
#include "controls/ToolbarButton.h"
#include "gateway/SendRequest.h"
#include "net/HttpClient.h"
#include "ui/main/SendController.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// The single send from the main window to the stand-in on 127.0.0.1: what arrives there byte
// for byte, what the window shows, and local-server drops instead of requests.
class tst_sendPath : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void singleSendArrivesAndClearsInput();
    void promptedPasswordTravelsOnce();
    void gatewayRefusalKeepsInput();
    void balanceCheckBeforeSending_data();
    void balanceCheckBeforeSending();
    void senderQuestionPerPart();
    void longSmsIsOneRequest();
    void secondSendDuringWaitKeepsBothPasswords();
    void silentGatewayGivesTimeoutNotice();
    void lateReplyStillShown();
    void scheduledJobGoesToCronEndpoint();
    void clockRefreshesBalanceEveryEleventhTick();
    void localServerWritesOneDropPerPart();
    void localServerWithoutFolderSaysSo();
    void unwritableDropFolderEndsTheSend();

private:
    // One provider process is shared by every test; initTestCase calls this once so it exists
    // before the first window opens, and cleanup has to clear its faults because they outlive a
    // test.
    ProviderProcess& provider() { return MainFixture::provider(); }
    // Fills the fields as a user would and presses "Senden".
    void compose(frmMain* w, const QString& name, const QString& key, const QString& number,
                 const QString& text);
    // Clicks the toolbar button named tbSend, so the send goes through the same click path a user
    // takes instead of calling the send action directly.
    void pressSend(frmMain* w) { QTest::mouseClick(child<ToolbarButton>(w, "tbSend"), Qt::LeftButton); }
    // Field order and fixed pieces such as firma=%20 and private=true&public=false must match byte
    // for byte; only the password is encoded here, so callers pass number, name and text already
    // percent-encoded ("Anna%20Beispiel"), and flags holds the tail from &absenderkennung on.
    QByteArray expectedBody(const QString& password, const QString& number, const QString& name,
                            const QString& text, const QString& flags);

    // Rebuilt in init and dropped in cleanup, so every test starts logged in with the same
    // balance.
    std::unique_ptr<MainFixture> m_fx;
    // Created fresh per test, so messages() and records() start empty and counts such as
    // messages().size() == 1 see only this test's prompts.
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void tst_sendPath::initTestCase() {
    initVelmoraResources();
    provider();
}

void tst_sendPath::init() {
    // loggedIn(1000) sets the start balance that the first test reads back as "1000 Credits"; a
    // null fixture fails the test before anything else runs.
    m_fx = MainFixture::loggedIn(1000);
    QVERIFY(m_fx);
    m_prompter = std::make_unique<ScriptedPrompter>();
}

void tst_sendPath::cleanup() {
    // The prompter and fixture go first, then the static hooks (send timeout, clock interval) are
    // reset and the provider's faults cleared.
    m_prompter.reset();
    m_fx.reset();
    TestHooks::resetAll();
    provider().clearFaults();
}

void tst_sendPath::compose(frmMain* w, const QString& name, const QString& key, const QString& number,
                           const QString& text) {
    auto* nameBox = child<QComboBox>(w, "cmbName");
    // The editable combo may still hold an earlier name; clearing first keeps keyClicks from
    // appending to it.
    nameBox->lineEdit()->clear();
    QTest::keyClicks(nameBox->lineEdit(), name);
    auto* prefix = child<QComboBox>(w, "cmbVorwahl");
    // The prefix is chosen by its item data key, not its visible text; an unknown key gives
    // findData -1 and leaves no prefix chosen.
    prefix->setCurrentIndex(prefix->findData(key));
    // setCurrentIndex alone does not emit activated, which only user interaction sends; emitting
    // it by hand runs the window's prefix handler as a real choice would.
    emit prefix->activated(prefix->currentIndex());
    QTest::keyClicks(child<QLineEdit>(w, "txtNummer"), number);
    // The text is set directly rather than typed, so texts of hundreds of characters go in at once
    // and the part counter updates from it.
    w->setSmsText(text);
}

QByteArray tst_sendPath::expectedBody(const QString& password, const QString& number, const QString& name,
                                      const QString& text, const QString& flags) {
    // Latin-1 gives the bytes as the provider receives them; the password goes through
    // SendRequest::encodeSmsText, the same encoding the client applies before sending.
    return (QStringLiteral("email=") + provider().demoEmail() + QStringLiteral("&kennwort=") +
            SendRequest::encodeSmsText(password) + QStringLiteral("&firma=%20&empfaenger=") + number +
            QStringLiteral("&empfaengername=") + name +
            QStringLiteral("&private=true&public=false&version=") + SendRequest::clientVersionText() +
            QStringLiteral("&text=") + text + flags)
        .toLatin1();
}

void tst_sendPath::singleSendArrivesAndClearsInput() {
    // Turns on the reply option, which shows up at the end of the body as &antwort=true.
    mOptionen::instance().setIsAntwortEnabled(true);
    auto w = m_fx->openMain();
    QCOMPARE(child<QLabel>(w.get(), "lblCredits")->text(), QStringLiteral("1000 Credits"));
    QCOMPARE(w->creditBalance(), 1000);
    // replyShown fires once per gateway reply box; waiting on its count instead of a fixed delay
    // keeps the test independent of network timing.
    QSignalSpy replies(w.get(), &frmMain::replyShown);

    compose(w.get(), QStringLiteral("Anna Beispiel"), QStringLiteral("G170"), QStringLiteral("1234567"),
            QStringLiteral("Hallo Welt"));
    pressSend(w.get());
    // One reply means the request went out and its answer was handled.
    QTRY_COMPARE(replies.size(), 1);

    const QList<QByteArray> requests = provider().receivedRequests(QStringLiteral("SendSMS"));
    // Exactly one SendSMS request: a single short text must not be sent twice.
    QCOMPARE(requests.size(), 1);
    QVERIFY(requests.first().startsWith("POST /smsv3/smsv3.php HTTP/1.1\r\n"));
    QVERIFY(requests.first().contains("\r\nContent-Type: application/x-www-form-urlencoded\r\n"));
    // G170 with 1234567 arrives as 00491701234567, spaces in name and text as %20, the sender
    // empty and long=false because the text fits in one part.
    QCOMPARE(provider().receivedBodies(QStringLiteral("SendSMS")).first(),
             expectedBody(provider().demoPassword(), QStringLiteral("00491701234567"),
                          QStringLiteral("Anna%20Beispiel"), QStringLiteral("Hallo%20Welt"),
                          QStringLiteral("&absenderkennung=false&absender=&statusmeldung=false&antwort=true"
                                         "&einlieferung=false&referer=Velmora&long=false")));

    // The last recorded message is the reply box; its text must equal the replyShown argument, so
    // the signal carries exactly what the user saw.
    const auto box = m_prompter->messages().last();
    QCOMPARE(box.title, QStringLiteral("Antwort des SMS Gateways"));
    QCOMPARE(box.icon, Prompter::Icon::Information);
    QVERIFY2(box.text.startsWith(QStringLiteral("Die SMS an ")), qPrintable(box.text));
    QVERIFY(box.text.contains(QStringLiteral("wurde erfolgreich an das Gateway übermittelt.\r\n")));
    // 1000 before, 989 after: the reply box reports the balance after this one part.
    QVERIFY(box.text.contains(QStringLiteral("Ihr Guthaben beträgt jetzt 989 Credits.\r\n")));
    QCOMPARE(box.text, replies.first().first().toString());

    // Accepted: recipient and text cleared, prefix kept, text offered again.
    QCOMPARE(w->recipientName(), QString());
    QCOMPARE(w->numberText(), QString());
    QCOMPARE(w->smsText(), QString());
    QCOMPARE(w->chosenPrefixKey(), QStringLiteral("G170"));
    // After a success the number field carries no error mark.
    QVERIFY(!frmMain::isMarked(child<QWidget>(w.get(), "txtNummer")));
    QCOMPARE(w->headerLine(), frmMain::builtInHeaderLine());
    // The reuse box is shown and holds the sent text in its tooltip.
    QVERIFY(child<QWidget>(w.get(), "boxReuseLastSMS")->isVisible());
    QCOMPARE(child<QWidget>(w.get(), "lblReuseText")->toolTip(), QStringLiteral("Hallo Welt"));
    // Once the reply arrived the timeout is stopped, the normal pointer is back and the action
    // password is emptied.
    QVERIFY(!w->sender().isTimeoutActive());
    QVERIFY(!w->sender().isBusyPointer());
    QCOMPARE(w->sender().actionPassword(), QString());

    // The recipient went into the history, stored and offered in the name field.
    QCOMPARE(ToolRegistry::getValue(QString::fromLatin1(ToolRegistry::kMruKey), QStringLiteral("1")),
             QStringLiteral("Anna Beispiel;G170-1234567"));
    // The newest recipient is the first entry in the name combo.
    QCOMPARE(child<QComboBox>(w.get(), "cmbName")->itemText(0), QStringLiteral("Anna Beispiel"));

    // Clicking the reuse link puts the text back and hides the box again.
    QTest::mouseClick(child<LinkLabel>(w.get(), "lblReuseText"), Qt::LeftButton);
    QCOMPARE(w->smsText(), QStringLiteral("Hallo Welt"));
    QVERIFY(!child<QWidget>(w.get(), "boxReuseLastSMS")->isVisible());
    // The provider's own balance agrees with what the reply box reported.
    QCOMPARE(provider().balance(provider().demoEmail()), 989);
}

void tst_sendPath::promptedPasswordTravelsOnce() {
    // logIn(false) leaves no stored password, so the send has to ask for one.
    m_fx->logIn(false);
    auto w = m_fx->openMain();
    QSignalSpy replies(w.get(), &frmMain::replyShown);
    QString shownEmail;
    // The queued handler records the email prefilled in the dialog, types the demo password and
    // presses OK; returning d->result() tells the prompter how the dialog ended.
    m_prompter->queueDialog([this, &shownEmail](QDialog* d) {
        shownEmail = d->findChild<QLineEdit*>(QStringLiteral("txtEmail"))->text();
        d->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(provider().demoPassword());
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        return d->result();
    });
    compose(w.get(), QString(), QStringLiteral("G151"), QStringLiteral("7654321"), QStringLiteral("Test"));
    pressSend(w.get());
    QTRY_COMPARE(replies.size(), 1);
    // The password dialog is the first record, raised before any request.
    QCOMPARE(m_prompter->records().first().kind, QStringLiteral("dialog"));
    QCOMPARE(m_prompter->records().first().title, QStringLiteral("Kennwort eingeben"));
    QCOMPARE(shownEmail, provider().demoEmail());
    // The typed password sits in the body between &kennwort= and the next &, encoded as
    // SendRequest does it.
    QVERIFY(
        provider()
            .receivedBodies(QStringLiteral("SendSMS"))
            .first()
            .contains("&kennwort=" + SendRequest::encodeSmsText(provider().demoPassword()).toLatin1() + "&"));
    // Never stored: the next send asks again; a cancelled prompt sends an empty password.
    QCOMPARE(mOptionen::instance().kennwort(), QString());
    compose(w.get(), QString(), QStringLiteral("G151"), QStringLiteral("7654321"),
            QStringLiteral("Noch einmal"));
    pressSend(w.get());
    QTRY_COMPARE(replies.size(), 2);
    QVERIFY(provider().receivedBodies(QStringLiteral("SendSMS")).last().contains("&kennwort=&firma="));
    // No dialog was queued for the second send, yet the dialog was shown again: it is the record
    // before the reply box, which is last.
    QCOMPARE(m_prompter->records().at(m_prompter->records().size() - 2).kind, QStringLiteral("dialog"));
}

void tst_sendPath::gatewayRefusalKeepsInput() {
    // A wrong stored password makes the gateway refuse, and the window shows that reply starting
    // with "Fehler: ".
    mOptionen::instance().setKennwort(QStringLiteral("falsch"));
    auto w = m_fx->openMain();
    QSignalSpy replies(w.get(), &frmMain::replyShown);
    compose(w.get(), QStringLiteral("Max"), QStringLiteral("G172"), QStringLiteral("5551234"),
            QStringLiteral("Bleibt stehen"));
    pressSend(w.get());
    QTRY_COMPARE(replies.size(), 1);
    QVERIFY(replies.first().first().toString().startsWith(QStringLiteral("Fehler: ")));
    // After a refusal text, number and name stay, so the user can correct and send again; no reuse
    // box is offered.
    QCOMPARE(w->smsText(), QStringLiteral("Bleibt stehen"));
    QCOMPARE(w->numberText(), QStringLiteral("5551234"));
    QCOMPARE(w->recipientName(), QStringLiteral("Max"));
    QVERIFY(!child<QWidget>(w.get(), "boxReuseLastSMS")->isVisible());
    // The timeout is stopped by the refusal as well as by a success.
    QVERIFY(!w->sender().isTimeoutActive());
}

void tst_sendPath::balanceCheckBeforeSending_data() {
    QTest::addColumn<int>("balance");
    QTest::addColumn<bool>("sent");
    // Two parts need 28 credits here: 27 must stop before any request, exactly 28 must send both.
    QTest::newRow("27 of 28") << 27 << false;
    QTest::newRow("exactly 28") << 28 << true;
}

void tst_sendPath::balanceCheckBeforeSending() {
    QFETCH(int, balance);
    QFETCH(bool, sent);
    QVERIFY(provider().setBalance(provider().demoEmail(), balance));
    cOptionen& o = mOptionen::instance();
    // Sender ID is on with a sender name set, so no sender question stops the send.
    o.setIsAbsenderkennung(true);
    o.setAbsenderkennung(QStringLiteral("Praxis"));
    auto w = m_fx->openMain();
    QSignalSpy replies(w.get(), &frmMain::replyShown);
    compose(w.get(), QString(), QStringLiteral("G170"), QStringLiteral("1234567"),
            QString(170, QLatin1Char('x')));
    QCOMPARE(child<QLineEdit>(w.get(), "txtAnzahlSMS")->text(), QStringLiteral("2"));
    pressSend(w.get());
    if (sent) {
        QTRY_COMPARE(replies.size(), 2); // one reply box per part
        QCOMPARE(provider().receivedBodies(QStringLiteral("SendSMS")).size(), 2);
    } else {
        // Stopped locally: exactly one warning and no request.
        QCOMPARE(m_prompter->messages().size(), 1);
        QCOMPARE(
            m_prompter->messages().first().text,
            QStringLiteral("Sie verfügen nicht mehr über ein ausreichendes Guthaben um diese Nachricht zu "
                           "verschicken."));
        QCOMPARE(m_prompter->messages().first().icon, Prompter::Icon::Warning);
        // A balance query as a marker: asked after the refused send, it reaches the stand-in after
        // any request that send might have started.
        provider().clearReceived(QStringLiteral("SmsCount"));
        QSignalSpy refreshed(w.get(), &frmMain::creditsRefreshed);
        // Sent after the refused send, so any SendSMS request that send had started would reach
        // the provider first.
        w->refreshCredits();
        QVERIFY(refreshed.wait());
        // The marker query arrived; with no SendSMS body before it, the refused send started
        // nothing.
        QVERIFY(!provider().receivedTargets(QStringLiteral("SmsCount")).isEmpty());
        QVERIFY(provider().receivedBodies(QStringLiteral("SendSMS")).isEmpty());
        // The text is kept for a later try with more credits.
        QCOMPARE(w->smsText().size(), 170);
    }
}

void tst_sendPath::senderQuestionPerPart() {
    // Sender ID on but no sender name: each part asks whether to send without one.
    mOptionen::instance().setIsAbsenderkennung(true);
    auto w = m_fx->openMain();
    QSignalSpy replies(w.get(), &frmMain::replyShown);
    compose(w.get(), QString(), QStringLiteral("G170"), QStringLiteral("1234567"),
            QString(160, QLatin1Char('a')) + QString(10, QLatin1Char('b')));
    // Yes for the first part's question, No for the second's, so only the first part goes out and
    // one reply is shown.
    m_prompter->queueButton(QMessageBox::Yes);
    m_prompter->queueButton(QMessageBox::No);
    pressSend(w.get());
    QTRY_COMPARE(replies.size(), 1);
    QList<ScriptedPrompter::Record> questions;
    for (const auto& m : m_prompter->messages()) {
        if (m.title == QStringLiteral("Kein Absendername vorhanden"))
            questions << m;
    }
    // Only the sender questions are counted, not the reply box that followed.
    QCOMPARE(questions.size(), 2);
    QCOMPARE(questions.first().icon, Prompter::Icon::Question);
    QCOMPARE(questions.first().text,
             QStringLiteral(
                 "Sie haben keinen Absender eingegeben, soll die Nachricht\r\ndennoch versendet werden?"));
    const QList<QByteArray> bodies = provider().receivedBodies(QStringLiteral("SendSMS"));
    QCOMPARE(bodies.size(), 1);
    // The first part's body holds exactly the 160 'a', sender ID on and an empty sender.
    QVERIFY(bodies.first().contains("&text=" + QByteArray(160, 'a') + "&absenderkennung=true&absender=&"));
    QVERIFY(bodies.first().endsWith("&long=false"));
}

void tst_sendPath::longSmsIsOneRequest() {
    cOptionen& o = mOptionen::instance();
    o.setIsAbsenderkennung(true);
    // With long SMS on, 170 characters travel as one request with long=true instead of two parts.
    o.setIsLongSmsEnabled(true);
    o.setAbsenderkennung(QStringLiteral("Praxis"));
    auto w = m_fx->openMain();
    QSignalSpy replies(w.get(), &frmMain::replyShown);
    compose(w.get(), QString(), QStringLiteral("S79"), QStringLiteral("1234567"),
            QString(170, QLatin1Char('z')));
    pressSend(w.get());
    QTRY_COMPARE(replies.size(), 1);
    const QList<QByteArray> bodies = provider().receivedBodies(QStringLiteral("SendSMS"));
    QCOMPARE(bodies.size(), 1);
    // Prefix S79 with 1234567 arrives as 0041791234567, and the sender name is sent as set.
    QVERIFY(bodies.first().contains("&empfaenger=0041791234567&"));
    QVERIFY(bodies.first().contains("&absender=Praxis&"));
    QVERIFY(bodies.first().endsWith("&long=true"));
}

void tst_sendPath::secondSendDuringWaitKeepsBothPasswords() {
    // Every SendSMS reply is held back 150 ms, so the engine is still busy when "Senden" is
    // pressed the second time.
    QVERIFY(provider().setFault(QStringLiteral("SendSMS"), QStringLiteral("delay:150")));
    auto w = m_fx->openMain();
    QSignalSpy replies(w.get(), &frmMain::replyShown);
    compose(w.get(), QString(), QStringLiteral("G170"), QStringLiteral("1234567"),
            QString(400, QLatin1Char('m')));
    // The window stays live while the parts wait for each other: press "Senden" again then.
    pressSend(w.get());
    // The first send is still under way when the second press comes.
    QVERIFY(!w->sender().engine().isIdle());
    pressSend(w.get());
    QTRY_COMPARE_WITH_TIMEOUT(provider().receivedBodies(QStringLiteral("SendSMS")).size(), 6, 10000);
    const QByteArray password =
        "&kennwort=" + SendRequest::encodeSmsText(provider().demoPassword()).toLatin1() + "&";
    // Each of the six bodies must carry the password: the second press must not empty the password
    // the first send's waiting parts still need.
    for (const QByteArray& body : provider().receivedBodies(QStringLiteral("SendSMS")))
        QVERIFY2(body.contains(password), body.left(80).constData());
    // The action password is emptied only after all six requests went out.
    QCOMPARE(w->sender().actionPassword(), QString());
    QTRY_COMPARE(replies.size(), 6);
}

void tst_sendPath::silentGatewayGivesTimeoutNotice() {
    // noanswer leaves every SendSMS request without a reply; a 300 ms send timeout brings the
    // notice quickly.
    QVERIFY(provider().setFault(QStringLiteral("SendSMS"), QStringLiteral("noanswer")));
    SendController::setTimeoutMsForTests(300);
    auto w = m_fx->openMain();
    compose(w.get(), QString(), QStringLiteral("G170"), QStringLiteral("1234567"), QStringLiteral("Hallo"));
    pressSend(w.get());
    // Right after the press the busy pointer shows while the request waits.
    QVERIFY(w->sender().isBusyPointer());
    QTRY_VERIFY(!m_prompter->messages().isEmpty());
    const auto notice = m_prompter->messages().last();
    QCOMPARE(notice.title, QStringLiteral("Velmora"));
    QCOMPARE(notice.icon, Prompter::Icon::Information);
    QCOMPARE(notice.text,
             QStringLiteral("Das SMS Gateway hat auf die Anfrage nicht reagiert.\r\n"
                            "Mit hoher Wahrscheinlichkeit wurde die Nachricht NICHT versendet."));
    // After the notice the pointer is back and the timeout stopped.
    QVERIFY(!w->sender().isBusyPointer());
    QVERIFY(!w->sender().isTimeoutActive());
    QCOMPARE(w->smsText(), QStringLiteral("Hallo")); // nothing cleared
    // Only the notice: no reply box followed it.
    QCOMPARE(m_prompter->messages().size(), 1);
}

void tst_sendPath::lateReplyStillShown() {
    // The reply comes after 900 ms, the timeout after 200 ms: the notice comes first, then the
    // late reply is still shown as an ordinary reply box.
    QVERIFY(provider().setFault(QStringLiteral("SendSMS"), QStringLiteral("delay:900")));
    SendController::setTimeoutMsForTests(200);
    auto w = m_fx->openMain();
    QSignalSpy replies(w.get(), &frmMain::replyShown);
    compose(w.get(), QString(), QStringLiteral("G170"), QStringLiteral("1234567"), QStringLiteral("Spät"));
    pressSend(w.get());
    QTRY_VERIFY(!m_prompter->messages().isEmpty());
    QVERIFY(m_prompter->messages().first().text.startsWith(QStringLiteral("Das SMS Gateway hat")));
    QTRY_COMPARE(replies.size(), 1);
    QCOMPARE(m_prompter->messages().last().title, QStringLiteral("Antwort des SMS Gateways"));
    // The late reply is handled like any success and clears the text.
    QCOMPARE(w->smsText(), QString());
}

void tst_sendPath::scheduledJobGoesToCronEndpoint() {
    auto w = m_fx->openMain();
    QSignalSpy replies(w.get(), &frmMain::replyShown);
    compose(w.get(), QStringLiteral("Anna"), QStringLiteral("G170"), QStringLiteral("1234567"),
            QStringLiteral("Termin"));
    CCronjob job;
    // The job's start time, cron string "0" and end "0" reach the body as term, cronjobstring and
    // enddate, with the space in the start time encoded as %20.
    job.setStartTime(QStringLiteral("2031-05-01 10:00:00"));
    job.setCronString(QStringLiteral("0"));
    job.setEndTime(QStringLiteral("0"));
    w->sendScheduled(job);
    QTRY_COMPARE(replies.size(), 1);
    // A scheduled job goes only to the CronSMS endpoint, never to SendSMS.
    QVERIFY(provider().receivedBodies(QStringLiteral("SendSMS")).isEmpty());
    const QList<QByteArray> bodies = provider().receivedBodies(QStringLiteral("CronSMS"));
    QCOMPARE(bodies.size(), 1);
    QVERIFY(bodies.first().endsWith(
        "&referer=Velmora&term=2031-05-01%2010:00:00&cronjobstring=0&enddate=0&long=false"));
    QVERIFY(replies.first().first().toString().contains(QStringLiteral("wurde angelegt.")));
    // The start time is kept for the next job, while the pending job is cleared from both the
    // window and the controller.
    QCOMPARE(w->lastStartTime(), QStringLiteral("2031-05-01 10:00:00"));
    QVERIFY(!w->scheduledJob().has_value());
    QVERIFY(!w->sender().job().has_value());
}

void tst_sendPath::clockRefreshesBalanceEveryEleventhTick() {
    // 40 ms per tick, so the eleventh tick comes after about 440 ms, well inside QTRY's default
    // wait.
    frmMain::setCreditsClockIntervalForTests(40);
    auto w = m_fx->openMain();
    QCOMPARE(child<QLabel>(w.get(), "lblCredits")->text(), QStringLiteral("1000 Credits"));
    // Balance queries are counted only from here on, so queries made while opening the window are
    // left out.
    provider().clearReceived(QStringLiteral("SmsCount"));
    QVERIFY(provider().setBalance(provider().demoEmail(), 420));
    // The new balance shows only once the eleventh tick has asked for it.
    QTRY_COMPARE(child<QLabel>(w.get(), "lblCredits")->text(), QStringLiteral("420 Credits"));
    // The ten ticks before it asked nothing.
    QCOMPARE(provider().receivedTargets(QStringLiteral("SmsCount")).size(), 1);
    // At 420 credits the buy-credits link is shown and the balance is drawn in red (192, 0, 0).
    QVERIFY(child<QWidget>(w.get(), "lblBuyCredits")->isVisible());
    QCOMPARE(child<QLabel>(w.get(), "lblCredits")->palette().color(QPalette::WindowText), QColor(192, 0, 0));
}

void tst_sendPath::localServerWritesOneDropPerPart() {
    // The drop folder and its files are removed when the QTemporaryDir goes out of scope.
    QTemporaryDir drops;
    cOptionen& o = mOptionen::instance();
    // Local-server mode with a single user: each part is written as an XML file into the folder
    // instead of being sent to the gateway.
    o.setXmlIsServerUsed(true);
    o.setXmlPfad(drops.path());
    o.setXmlSingleUser(true);
    o.setXmlUser(QStringLiteral("praxis"));
    // A 100 ms send timeout lets the send clock strike soon, later in the test.
    SendController::setTimeoutMsForTests(100);
    auto w = m_fx->openMain();
    compose(w.get(), QString(), QStringLiteral("G170"), QStringLiteral("1234567"),
            QString(200, QLatin1Char('q')));
    pressSend(w.get());
    // The files are checked right after the click with no wait, so they are written within the
    // click.
    const QStringList files = QDir(drops.path()).entryList({QStringLiteral("*.xml")}, QDir::Files);
    QCOMPARE(files.size(), 2);
    for (const QString& f : files)
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.xml$"))
                    .match(f)
                    .hasMatch());
    QFile first(QDir(drops.path()).filePath(files.first()));
    QVERIFY(first.open(QIODevice::ReadOnly));
    const QByteArray xml = first.readAll();
    // Latin-1 XML header, the account email as login and the number written with a leading +.
    QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n<SMS>\n"));
    QVERIFY(xml.contains("\t<login>" + provider().demoEmail().toLatin1() + "</login>\n"));
    QVERIFY(xml.contains("\t<to>+491701234567</to>\n"));
    // One confirmation, after the second file; no request, no time-out notice.
    QCOMPARE(m_prompter->messages().size(), 1);
    QCOMPARE(m_prompter->messages().first().icon, Prompter::Icon::NoIcon);
    QCOMPARE(m_prompter->messages().first().text,
             QStringLiteral(
                 "Die SMS wurde unter Berücksichtigung der angegebenen Kontodaten an den Velmora Server "
                 "weitergeleitet."));
    // The send clock runs on in this mode; once it has struck, no time-out notice followed.
    auto* clock = w->sender().findChild<QTimer*>(QStringLiteral("tm"));
    QVERIFY(clock);
    QSignalSpy struck(clock, &QTimer::timeout);
    QVERIFY(struck.wait());
    QCOMPARE(m_prompter->messages().size(), 1);
    QVERIFY(provider().receivedBodies(QStringLiteral("SendSMS")).isEmpty());
    QVERIFY(!w->sender().isBusyPointer());
}

void tst_sendPath::localServerWithoutFolderSaysSo() {
    cOptionen& o = mOptionen::instance();
    o.setXmlIsServerUsed(true);
    // "C:" as folder counts as no folder here: the send stops with one message saying where to
    // choose one.
    o.setXmlPfad(QStringLiteral("C:"));
    o.setXmlSingleUser(true);
    auto w = m_fx->openMain();
    compose(w.get(), QString(), QStringLiteral("G170"), QStringLiteral("1234567"), QStringLiteral("Kurz"));
    pressSend(w.get());
    QCOMPARE(m_prompter->messages().size(), 1);
    QCOMPARE(m_prompter->messages().first().text,
             QStringLiteral("Das Verzeichnis des Velmora Server fehlt. Wählen Sie ein Verzeichnis unter "
                            "Optionen/Velmora Server aus."));
}

void tst_sendPath::unwritableDropFolderEndsTheSend() {
    QTemporaryDir base;
    // A path inside the temporary directory that was never created.
    const QString gone = base.filePath(QStringLiteral("entfernt"));
    cOptionen& o = mOptionen::instance();
    o.setXmlIsServerUsed(true);
    o.setXmlPfad(gone);
    // Group mode this time, with group team, instead of a single user.
    o.setXmlGroupUser(true);
    o.setXmlGroup(QStringLiteral("team"));
    auto w = m_fx->openMain();
    compose(w.get(), QString(), QStringLiteral("G170"), QStringLiteral("1234567"),
            QString(300, QLatin1Char('w')));
    pressSend(w.get());
    // The first part failed: one clear message, no further parts, nothing left behind.
    QCOMPARE(m_prompter->messages().size(), 1);
    QCOMPARE(m_prompter->messages().first().icon, Prompter::Icon::Critical);
    QVERIFY(m_prompter->messages().first().text.startsWith(
        QStringLiteral("Die SMS konnte nicht an den Velmora Server weitergeleitet werden.")));
    // The failed write does not create the missing folder.
    QVERIFY(!QFileInfo::exists(gone));
    QVERIFY(!w->sender().isTimeoutActive());
    QVERIFY(!w->sender().isBusyPointer());
    // The text stays whole for another try.
    QCOMPARE(w->smsText().size(), 300);
}

QTEST_MAIN(tst_sendPath)
#include "tst_sendPath.moc"
