#include "MainFixture.h"
#include "bulk/MultiSmsList.h"
#include "common/ScriptedPrompter.h"
#include "controls/ToolbarButton.h"
#include "gateway/GatewayReply.h"
#include "send/SendEngine.h"
#include "ui/bulk/MultiSmsSide.h"
#include "ui/bulk/frmMultiSMS.h"
#include "ui/bulk/frmMultiSMSLog.h"
#include "ui/main/SendController.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// A gateway that misbehaves, against a single send, a message cut into three parts and a bulk
// run of five: every request reaches the gateway exactly once whatever it does, and the user
// sees the outcome (reply, notice, clear message, or the run going on).
class tst_sendFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachRequestOnceWhateverTheGatewayDoes_data();
    void eachRequestOnceWhateverTheGatewayDoes();
    void silentGatewayThenClearedSendsAgain();

private:
    ProviderProcess& provider() { return MainFixture::provider(); }
    void composeSingle(frmMain* w, const QString& text);
    void startBulk(frmMain* w, int entries);
    static bool hasControlCharacters(const QString& text);

    std::unique_ptr<MainFixture> m_fx;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

namespace {
const QString kNotice = GatewayReply::kTimeoutText;
const QString kTooLarge = QStringLiteral("größer als 64 KB");
} // namespace

void tst_sendFaults::initTestCase() {
    initVelmoraResources();
    provider();
}

void tst_sendFaults::init() {
    provider().clearFaults();
    provider().clearReceived();
    QVERIFY(provider().setBalance(provider().demoEmail(), 100000));
    m_fx = std::make_unique<MainFixture>();
    m_fx->logIn();
    m_prompter = std::make_unique<ScriptedPrompter>();
}

void tst_sendFaults::cleanup() {
    m_prompter.reset();
    m_fx.reset();
    SendController::setTimeoutMsForTests(0);
    SendEngine::setTransferTimeoutMsForTests(0);
    provider().clearFaults();
}

void tst_sendFaults::composeSingle(frmMain* w, const QString& text) {
    auto* prefix = child<QComboBox>(w, "cmbVorwahl");
    prefix->setCurrentIndex(prefix->findData(QStringLiteral("G170")));
    emit prefix->activated(prefix->currentIndex());
    child<QLineEdit>(w, "txtNummer")->setText(QStringLiteral("1234567"));
    w->setSmsText(text);
}

void tst_sendFaults::startBulk(frmMain* w, int entries) {
    w->enterMultiSMS();
    auto* side = static_cast<MultiSmsSide*>(w->bulkSide());
    for (int i = 0; i < entries; ++i)
        side->multiSms()->list().addEntry(QStringLiteral("Kunde %1").arg(i),
                                          QStringLiteral("004917000%1").arg(i), QString(), QString());
    side->multiSms()->recalcMaxSizes();
    w->setSmsText(QStringLiteral("Hallo %name%"));
}

bool tst_sendFaults::hasControlCharacters(const QString& text) {
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control && c != u'\r' && c != u'\n' && c != u'\t')
            return true;
    }
    return false;
}

void tst_sendFaults::eachRequestOnceWhateverTheGatewayDoes_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("shape"); // single, parts, bulk
    QTest::addColumn<bool>("warm");     // an earlier request left a kept-alive connection
    const QStringList shapes = {QStringLiteral("single"), QStringLiteral("parts"), QStringLiteral("bulk")};
    const QList<QPair<QString, bool>> modes = {
        {QStringLiteral("closeafter"), false}, {QStringLiteral("closeafter"), true},
        {QStringLiteral("resetafter"), false}, {QStringLiteral("resetafter"), true},
        {QStringLiteral("noanswer"), false},   {QStringLiteral("huge:5000000"), true},
        {QStringLiteral("garbage"), false}};
    for (const auto& m : modes) {
        for (const QString& shape : shapes) {
            const QString name =
                m.first + (m.second ? QStringLiteral(" kept-alive ") : QStringLiteral(" ")) + shape;
            QTest::newRow(qPrintable(name)) << m.first << shape << m.second;
        }
    }
}

void tst_sendFaults::eachRequestOnceWhateverTheGatewayDoes() {
    QFETCH(QString, mode);
    QFETCH(QString, shape);
    QFETCH(bool, warm);
    const bool noReply = mode == QLatin1String("closeafter") || mode == QLatin1String("resetafter") ||
                         mode == QLatin1String("noanswer");
    if (noReply)
        SendController::setTimeoutMsForTests(300);
    if (mode == QLatin1String("noanswer"))
        SendEngine::setTransferTimeoutMsForTests(1500);

    auto w = m_fx->openMain();
    QSignalSpy replies(w.get(), &frmMain::replyShown);
    if (warm) {
        composeSingle(w.get(), QStringLiteral("Vorweg"));
        w->sendAction();
        QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 1, 15000);
        QTRY_VERIFY(w->sender().engine().isIdle());
        replies.clear();
        m_prompter.reset();
        m_prompter = std::make_unique<ScriptedPrompter>();
    }
    provider().clearReceived();
    QVERIFY(provider().setFault(QStringLiteral("SendSMS"), mode));

    int requests = 1;
    if (shape == QLatin1String("bulk")) {
        requests = 5;
        startBulk(w.get(), requests);
        m_prompter->queueButton(QMessageBox::Yes);
        m_prompter->queuePress(QStringLiteral("cmdSend"));
    } else {
        requests = shape == QLatin1String("parts") ? 3 : 1;
        QString text;
        for (int i = 0; i < (requests == 3 ? 400 : 20); ++i)
            text += QChar(u'a' + i % 26);
        composeSingle(w.get(), text);
    }
    const QString textBefore = w->smsText();
    w->sendAction();

    // Every request reaches the gateway, and once: no layer sends anything again.
    QTRY_COMPARE_WITH_TIMEOUT(provider().receivedBodies(QStringLiteral("SendSMS")).size(), requests, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(w->sender().engine().isIdle(), 20000);
    const QList<QByteArray> bodies = provider().receivedBodies(QStringLiteral("SendSMS"));
    QCOMPARE(bodies.size(), requests);
    QCOMPARE(QSet<QByteArray>(bodies.begin(), bodies.end()).size(), requests);

    if (shape == QLatin1String("bulk")) {
        frmMultiSMSLog* log = static_cast<MultiSmsSide*>(w->bulkSide())->progressWindow();
        QTRY_COMPARE(log->findChild<QLabel*>("lblSend")->text(), QStringLiteral("Vorgang abgeschlossen"));
        log->refreshNow();
        const QString text = log->logText();
        if (noReply)
            QCOMPARE(log->logLineCount(), 0);
        else if (mode.startsWith(QLatin1String("huge")))
            QCOMPARE(text.count(kTooLarge), requests);
        else
            QCOMPARE(text.count(QStringLiteral("wurde erfolgreich an das Gateway übermittelt.")), requests);
        QVERIFY(!hasControlCharacters(text));
        QVERIFY(replies.isEmpty());
        return;
    }

    if (noReply) {
        QTRY_COMPARE(m_prompter->messages().size(), 1);
        QCOMPARE(m_prompter->messages().first().text, kNotice);
        QVERIFY(replies.isEmpty());
        QCOMPARE(w->smsText(), textBefore); // nothing cleared
    } else if (mode.startsWith(QLatin1String("huge"))) {
        QTRY_COMPARE(m_prompter->messages().size(), requests);
        for (const auto& m : m_prompter->messages()) {
            QVERIFY2(m.text.contains(kTooLarge), qPrintable(m.text));
            QCOMPARE(m.icon, Prompter::Icon::Critical);
        }
        QVERIFY(replies.isEmpty());
        QVERIFY(!w->sender().isTimeoutActive());
        QCOMPARE(w->smsText(), textBefore);
    } else {
        QTRY_COMPARE(replies.size(), requests);
        for (const QList<QVariant>& r : replies) {
            const QString text = r.at(0).toString();
            QVERIFY2(!hasControlCharacters(text), qPrintable(text));
            QVERIFY(text.startsWith(
                QStringLiteral("Ihre SMS wurde erfolgreich an das Gateway übermittelt.\r\n")));
        }
        // The reuse link gives back what was sent, also after the later parts' replies.
        QCOMPARE(w->lastSmsText(), textBefore);
    }
}

// After a gateway that swallowed a request, the client is free again: the next "Senden" sends.
void tst_sendFaults::silentGatewayThenClearedSendsAgain() {
    SendController::setTimeoutMsForTests(300);
    SendEngine::setTransferTimeoutMsForTests(1500);
    auto w = m_fx->openMain();
    QSignalSpy replies(w.get(), &frmMain::replyShown);
    QVERIFY(provider().setFault(QStringLiteral("SendSMS"), QStringLiteral("noanswer")));
    composeSingle(w.get(), QStringLiteral("Erster Versuch"));
    w->sendAction();
    QTRY_COMPARE(m_prompter->messages().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(w->sender().engine().isIdle(), 15000);

    provider().clearFaults();
    composeSingle(w.get(), QStringLiteral("Zweiter Versuch"));
    w->sendAction();
    QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 1, 15000);
    const QList<QByteArray> bodies = provider().receivedBodies(QStringLiteral("SendSMS"));
    QCOMPARE(bodies.size(), 2);
    QVERIFY(bodies.last().contains("Zweiter%20Versuch"));
    QCOMPARE(w->smsText(), QString());
}

QTEST_MAIN(tst_sendFaults)
#include "tst_sendFaults.moc"
