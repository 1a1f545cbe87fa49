/*
 * Checks the SMS size and cost rules: calcSmsSize counts each character once and some, such as the
 * euro sign and the double quote, twice; recalcSmsSize turns a size into SMS counts with and
 * without long SMS and, given placeholder widths and an entry count, into bulk totals;
 * cutIntoParts splits a text into parts of at most 160 size units; SmsCost prices one SMS and
 * checks a balance. plain and euros build texts of n one-unit or n two-unit characters.
 */
#include "gateway/SmsCost.h"
#include "gateway/SmsSizing.h"

#include <QtTest>

namespace {
// U+20AC, the euro sign, which counts two units.
const QChar kEuro(0x20AC);

QString plain(int n) {
    return QString(n, QLatin1Char('a'));
}
QString euros(int n) {
    return QString(n, kEuro);
}
} // namespace

class TestGatewaySizing : public QObject {
    Q_OBJECT
private slots:
    void size_data();
    void size();
    void bulkCount_data();
    void bulkCount();
    void cutting_data();
    void cutting();
    void costPerSms_data();
    void costPerSms();
    void balanceCheck_data();
    void balanceCheck();
    void settingsCostLine_data();
    void settingsCostLine();
};

void TestGatewaySizing::size_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("smsPlain");
    QTest::addColumn<int>("smsLong");
    QTest::addColumn<bool>("tooLong");
    // Columns: size in units, SMS count without and with long SMS, and whether the 1500-unit limit
    // is passed; even an empty text counts as one SMS.
    QTest::newRow("empty") << QString() << 0 << 1 << 1 << false;
    QTest::newRow("160") << plain(160) << 160 << 1 << 1 << false;
    // Without long SMS each SMS holds 160 units: 161 to 320 need two, 321 needs three.
    QTest::newRow("161") << plain(161) << 161 << 2 << 2 << false;
    QTest::newRow("306") << plain(306) << 306 << 2 << 2 << false;
    // With long SMS each part holds 153 units: 306 = 2 × 153 still fits two, 307 needs three.
    QTest::newRow("307") << plain(307) << 307 << 2 << 3 << false;
    QTest::newRow("320") << plain(320) << 320 << 2 << 3 << false;
    QTest::newRow("321") << plain(321) << 321 << 3 << 3 << false;
    // 80 euro signs make 160 units, one SMS; 81 make 162, two.
    QTest::newRow("80 euro") << euros(80) << 160 << 1 << 1 << false;
    QTest::newRow("81 euro") << euros(81) << 162 << 2 << 2 << false;
    // CR and LF are two characters of one unit each, so "a\r\nb" is 4.
    QTest::newRow("CR LF counts twice") << QStringLiteral("a\r\nb") << 4 << 1 << 1 << false;
    // The limit is 1500 units: 1498 letters and one quote of 2 make 1500 and pass, 1497 and two
    // quotes make 1501 and are too long; both count 10 SMS.
    QTest::newRow("1499 + one quote") << plain(1498) + '"' << 1500 << 10 << 10 << false;
    QTest::newRow("1499 + two quotes") << plain(1497) + "\"\"" << 1501 << 10 << 10 << true;
}

void TestGatewaySizing::size() {
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(int, smsPlain);
    QFETCH(int, smsLong);
    QFETCH(bool, tooLong);
    QCOMPARE(SmsSizing::calcSmsSize(text), size);
    // Each doubled character adds exactly one unit, so size minus length equals countDoubleChars.
    QCOMPARE(SmsSizing::calcSmsSize(text) - int(text.size()), SmsSizing::countDoubleChars(text));
    const auto plainCounters = SmsSizing::recalcSmsSize(text, false);
    QCOMPARE(plainCounters.size, size);
    QCOMPARE(plainCounters.smsCount, smsPlain);
    QCOMPARE(plainCounters.tooLong, tooLong);
    QCOMPARE(SmsSizing::recalcSmsSize(text, true).smsCount, smsLong);
}

void TestGatewaySizing::bulkCount_data() {
    QTest::addColumn<QString>("tmpl");
    QTest::addColumn<bool>("longSms");
    QTest::addColumn<int>("maxName");
    QTest::addColumn<int>("maxFrei1");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("expanded");
    QTest::addColumn<int>("perMessage");
    QTest::addColumn<int>("total");
    // With long SMS on, 155 and even 154 units count two per message; 4 entries of two give 8.
    QTest::newRow("long, 155 plain") << plain(155) << true << 0 << 0 << 4 << 155 << 2 << 8;
    QTest::newRow("no threshold at 154") << plain(154) << true << 0 << 0 << 1 << 154 << 2 << 2;
    QTest::newRow("160 without long") << plain(160) << false << 0 << 0 << 3 << 160 << 1 << 3;
    // Each %name% is replaced by the longest name: 12 − 6 + 20 = 26 units, one SMS.
    QTest::newRow("Hallo %name%") << "Hallo %name%" << false << 20 << 0 << 2 << 26 << 1 << 2;
    // Only lowercase %name% is matched, so %Name% leaves 12.
    QTest::newRow("exact case only") << "Hallo %Name%" << false << 20 << 0 << 1 << 12 << 1 << 1;
    // All 19 characters are placeholders: 100 + 30 + 100 = 230 units, two SMS.
    QTest::newRow("two placeholders") << "%name%%frei1%%name%" << false << 100 << 30 << 1 << 230 << 2 << 2;
    // No entries give a total of 0, while one message still counts one SMS.
    QTest::newRow("empty list") << "%name%" << false << 0 << 0 << 0 << 0 << 1 << 0;
}

void TestGatewaySizing::bulkCount() {
    QFETCH(QString, tmpl);
    QFETCH(bool, longSms);
    QFETCH(int, maxName);
    QFETCH(int, maxFrei1);
    QFETCH(int, entries);
    QFETCH(int, expanded);
    QFETCH(int, perMessage);
    QFETCH(int, total);
    // The third field of the bulk input stays 0 in every row.
    const auto c = SmsSizing::recalcSmsSize(tmpl, longSms, {maxName, maxFrei1, 0, entries});
    QCOMPARE(c.expandedSize, qint64(expanded));
    QCOMPARE(c.smsPerMessage, qint64(perMessage));
    QCOMPARE(c.bulkSmsTotal, qint64(total));
    // size stays the template's own size, not the expanded one.
    QCOMPARE(c.size, SmsSizing::calcSmsSize(tmpl));
}

void TestGatewaySizing::cutting_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("fits") << plain(160) << QStringList{plain(160)};
    QTest::newRow("200 plain") << plain(200) << QStringList{plain(160), plain(40)};
    // Parts are measured in units: 150 letters and 5 euro signs make 160, so the other 5 start the
    // second part; cuts fall at the limit, words are not kept whole.
    QTest::newRow("150 + 10 euro") << plain(150) + euros(10) << QStringList{plain(150) + euros(5), euros(5)};
    QTest::newRow("81 euro") << euros(81) << QStringList{euros(80), euros(1)};
    QTest::newRow("cut mid word, 400") << plain(400) << QStringList{plain(160), plain(160), plain(80)};
}

void TestGatewaySizing::cutting() {
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    QCOMPARE(SmsSizing::cutIntoParts(text), parts);
    // When the text is cut, maxPartLength gives the first part's length in characters, 155 for the
    // euro row.
    if (parts.size() > 1)
        QCOMPARE(SmsSizing::maxPartLength(text), int(parts.first().size()));
}

void TestGatewaySizing::costPerSms_data() {
    QTest::addColumn<bool>("senderId");
    QTest::addColumn<bool>("replies");
    QTest::addColumn<bool>("status");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("checked");
    // Base price 10; sender ID adds 4 and replies 1, while status adds 1 to the shown cost only,
    // not to the cost the balance check uses.
    QTest::newRow("no options") << false << false << false << "G170"
                                << "123" << 10 << 10;
    QTest::newRow("sender ID") << true << false << false << "G170"
                               << "123" << 14 << 14;
    QTest::newRow("replies") << false << true << false << "G170"
                             << "123" << 11 << 11;
    QTest::newRow("replies + status") << false << true << true << "G170"
                                      << "123" << 12 << 11;
    // Empty key and number price like G170: 10 + 4 + 1 shown, 14 checked.
    QTest::newRow("sender ID + status") << true << false << true << ""
                                        << "" << 15 << 14;
    // Key W with a 0049 number shows 19 here while the balance check stays at 14; the same key
    // with a foreign number is back to 10.
    QTest::newRow("W 0049 any options") << true << false << true << "W"
                                        << "00491701234567" << 19 << 14;
    QTest::newRow("W abroad") << false << false << false << "W"
                              << "0033612345678" << 10 << 10;
}

void TestGatewaySizing::costPerSms() {
    QFETCH(bool, senderId);
    QFETCH(bool, replies);
    QFETCH(bool, status);
    QFETCH(QString, key);
    QFETCH(QString, number);
    QFETCH(int, shown);
    QFETCH(int, checked);
    SendOptions o;
    o.isAbsenderkennung = senderId;
    o.isAntwortEnabled = replies;
    o.isStatusberichtEnabled = status;
    QCOMPARE(SmsCost::updateCostPerSms(o, key, number), shown);
    QCOMPARE(SmsCost::balanceCheckCost(o), checked);
}

void TestGatewaySizing::balanceCheck_data() {
    QTest::addColumn<int>("balance");
    QTest::addColumn<int>("needed");
    QTest::addColumn<bool>("tooLow");
    // Too low only when a known balance is below the need; equal passes and -1 never blocks.
    QTest::newRow("100 for 28") << 100 << 28 << false;
    QTest::newRow("27 for 28") << 27 << 28 << true;
    QTest::newRow("equal") << 28 << 28 << false;
    QTest::newRow("0 for 10") << 0 << 10 << true;
    QTest::newRow("unknown never blocks") << -1 << 1000 << false;
}

void TestGatewaySizing::balanceCheck() {
    QFETCH(int, balance);
    QFETCH(int, needed);
    QFETCH(bool, tooLow);
    QCOMPARE(SmsCost::balanceTooLow(balance, needed), tooLow);
}

void TestGatewaySizing::settingsCostLine_data() {
    QTest::addColumn<bool>("senderId");
    QTest::addColumn<bool>("replies");
    QTest::addColumn<bool>("longSms");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    const QString normal = QStringLiteral("Kosten der SMS mit den gewählten Optionen:");
    QTest::newRow("none") << false << false << false << normal << "10 Credits";
    QTest::newRow("replies") << false << true << false << normal << "11 Credits";
    QTest::newRow("sender ID") << true << false << false << normal << "14 Credits";
    // Only sender ID and long SMS together change the caption to cost per 153 characters; long
    // alone keeps the normal caption and 10 credits.
    QTest::newRow("sender ID + long") << true << false << true << "Kosten je 153 Zeichen:"
                                      << "14 Credits";
    QTest::newRow("long without sender ID") << false << false << true << normal << "10 Credits";
}

void TestGatewaySizing::settingsCostLine() {
    QFETCH(bool, senderId);
    QFETCH(bool, replies);
    QFETCH(bool, longSms);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    const auto line = SmsCost::settingsCostLine(senderId, replies, longSms);
    QCOMPARE(line.caption, caption);
    QCOMPARE(line.text, text);
}

QTEST_GUILESS_MAIN(TestGatewaySizing)
#include "tst_gateway_sizing.moc"
