/*
 * Checks the gateway reply helpers against fixed inputs: a reply body split at semicolons into
 * messages, those messages turned into CRLF-ended display text and searched for the first success
 * phrase, bulk log lines put above an existing log, the log timestamp, the credit balance reply
 * turned into display state, the balance query URL, and the credits clock. Each slot ending in
 * _data fills rows through QTest::newRow, and its partner slot runs once per row, reading the
 * columns back with QFETCH by name and type.
 */
#include "gateway/CreditBalance.h"
#include "gateway/CreditsClock.h"
#include "gateway/GatewayReply.h"

#include <QtTest>

class TestGatewayReply : public QObject {
    Q_OBJECT
private slots:
    void reply_data();
    void reply();
    void bulkLog();
    void timestamp();
    void balance_data();
    void balance();
    void balanceQueryUrl();
    void clock();
};

// Each row gives a raw body, the display text expected from its messages, and the index of the
// first message judged a success, with -1 when none is.
void TestGatewayReply::reply_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("firstSuccess");
    QTest::newRow("one success") << QStringLiteral("Die SMS wurde erfolgreich an das Gateway übermittelt.")
                                 << QStringLiteral(
                                        "Die SMS wurde erfolgreich an das Gateway übermittelt.\r\n")
                                 << 0;
    QTest::newRow("two successes")
        << QStringLiteral("SMS wurde erfolgreich an das Gateway übermittelt.; Der Auftrag wurde angelegt.")
        << QStringLiteral(
               "SMS wurde erfolgreich an das Gateway übermittelt.\r\nDer Auftrag wurde angelegt.\r\n")
        << 0;
    // Blanks around each piece are dropped, yet the empty piece after the trailing semicolon is
    // kept as a message of its own, so the text ends in two CRLFs.
    QTest::newRow("failure, trailing ; and blanks")
        << QStringLiteral("  Falsches Kennwort  ;   ") << QStringLiteral("Falsches Kennwort\r\n\r\n") << -1;
    // An all-capitals success phrase still gives index 0, so the matching ignores case.
    QTest::newRow("capitals count") << QStringLiteral("SMS WURDE ERFOLGREICH AN DAS GATEWAY ÜBERMITTELT.")
                                    << QStringLiteral("SMS WURDE ERFOLGREICH AN DAS GATEWAY ÜBERMITTELT.\r\n")
                                    << 0;
    // Only LF is removed, so "a\nb" becomes "ab" and the second message keeps its CR, which then
    // stands before the appended CRLF.
    QTest::newRow("LF removed, CR kept")
        << QStringLiteral("a\nb; c\r\n") << QStringLiteral("ab\r\nc\r\r\n") << -1;
    // ESC, U+0085 and DEL are removed while tab, zero-width space and no-break space stay; only
    // the escape character itself goes, so "[31m" remains as text.
    QTest::newRow("controls removed, tab and format characters kept")
        << QStringLiteral("a\x1b[31mb\u0085c\x7f\td\u200be\u00a0")
        << QStringLiteral("a[31mbc\td\u200be\u00a0\r\n") << -1;
    // Index 1 shows the search goes on past a first message that is not a success.
    QTest::newRow("success second") << QStringLiteral("Hinweis;Termin wurde angelegt.")
                                    << QStringLiteral("Hinweis\r\nTermin wurde angelegt.\r\n") << 1;
}

void TestGatewayReply::reply() {
    QFETCH(QString, body);
    QFETCH(QString, text);
    QFETCH(int, firstSuccess);
    // One split feeds both checks, so text and index are judged on the same message list.
    const QStringList messages = GatewayReply::splitMessages(body);
    QCOMPARE(GatewayReply::replyText(messages), text);
    QCOMPARE(GatewayReply::firstSuccess(messages), firstSuccess);
}

// The messages are put above the old log in reverse order, each as "timestamp - message" plus
// CRLF, so "eins;zwei" gives the zwei line first, then eins, then the old line.
void TestGatewayReply::bulkLog() {
    const QString ts = QStringLiteral("05.03.2024 14:30:12");
    QString log = QStringLiteral("!!!! Abbruch durch User\r\n");
    log = GatewayReply::prependBulkLines(log, GatewayReply::splitMessages(QStringLiteral("eins;zwei")), ts);
    QCOMPARE(log,
             QStringLiteral(
                 "05.03.2024 14:30:12 - zwei\r\n05.03.2024 14:30:12 - eins\r\n!!!! Abbruch durch User\r\n"));
}

// With a German locale the stamp is day.month.year and 24-hour time, day and month padded to two
// digits.
void TestGatewayReply::timestamp() {
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 30, 12));
    QCOMPARE(GatewayReply::logTimestamp(when, QLocale(QLocale::German, QLocale::Germany)),
             QStringLiteral("05.03.2024 14:30:12"));
}

void TestGatewayReply::balance_data() {
    using S = CreditBalance::State;
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("balance");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("enabled"); // -1: unchanged
    QTest::addColumn<bool>("buyLink");
    QTest::newRow("1234") << "1234" << int(S::Normal) << 1234 << "1234 Credits" << 1 << false;
    QTest::newRow("blanks around") << "  1234 \r\n" << int(S::Normal) << 1234 << "1234 Credits" << 1 << false;
    QTest::newRow("501") << "501" << int(S::Normal) << 501 << "501 Credits" << 1 << false;
    // A balance of 500 or less is Low, shows the buy link and turns dark red, while 501 stays
    // Normal; 0 is Low as well.
    QTest::newRow("500") << "500" << int(S::Low) << 500 << "500 Credits" << 1 << true;
    QTest::newRow("0") << "0" << int(S::Low) << 0 << "0 Credits" << 1 << true;
    // The gateway's -1, blanks around it allowed, means NotLoggedIn and sets enabled to false.
    QTest::newRow("-1") << " -1 " << int(S::NotLoggedIn) << -1 << "nicht angemeldet" << 0 << false;
    // An empty or non-numeric body is Failed with balance -1 and caption "kein Internet", but
    // still sets enabled to true.
    QTest::newRow("empty") << "" << int(S::Failed) << -1 << "kein Internet" << 1 << false;
    QTest::newRow("not a number") << "<html>" << int(S::Failed) << -1 << "kein Internet" << 1 << false;
}

void TestGatewayReply::balance() {
    QFETCH(QString, body);
    QFETCH(int, state);
    QFETCH(int, balance);
    QFETCH(QString, caption);
    QFETCH(int, enabled);
    QFETCH(bool, buyLink);
    const auto d = CreditBalance::fromReply(body);
    QCOMPARE(int(d.state), state);
    QCOMPARE(d.balance, balance);
    QCOMPARE(d.caption, caption);
    // An unset enabled maps to -1 so the optional fits the int column.
    QCOMPARE(d.enabled.has_value() ? int(*d.enabled) : -1, enabled);
    QCOMPARE(d.buyLinkVisible, buyLink);
    // Every row expects darkRed to match buyLinkVisible.
    QCOMPARE(d.darkRed, buyLink);
}

void TestGatewayReply::balanceQueryUrl() {
    // Unlike a Failed result from fromReply, failed() leaves enabled unset.
    const auto f = CreditBalance::failed();
    QCOMPARE(f.caption, QStringLiteral("kein Internet"));
    QVERIFY(!f.enabled.has_value());
    QVERIFY(!f.buyLinkVisible);
    QCOMPARE(f.balance, -1);
    // The address is appended to the base as it is, except that & and # become %26 and %23; @ and
    // dots stay.
    QCOMPARE(CreditBalance::queryUrl(QStringLiteral("http://h/sms/count.php?email="),
                                     QStringLiteral("a&b#c@x.de")),
             QStringLiteral("http://h/sms/count.php?email=a%26b%23c@x.de"));
}

// After reset the clock returns true only on every eleventh tick, and counting starts over after
// each true.
void TestGatewayReply::clock() {
    CreditsClock c;
    c.reset();
    for (int i = 1; i <= 10; ++i)
        QVERIFY(!c.tick());
    QVERIFY(c.tick()); // eleventh
    for (int i = 1; i <= 10; ++i)
        QVERIFY(!c.tick());
    QVERIFY(c.tick());
}

QTEST_GUILESS_MAIN(TestGatewayReply)
#include "tst_gateway_reply.moc"
