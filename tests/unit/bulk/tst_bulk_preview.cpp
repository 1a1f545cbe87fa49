/*
 * Tests BulkPreview, which fills the SMS template for each entry and reports the sent text, the
 * number in sending form, its size, parts, credits and a refusal reason. The figures rows fix how
 * size is counted (umlauts once, euro sign and quote twice), where a message splits, and what the
 * long SMS, reply and status options cost. Totals can be built in chunks through computeTotals or
 * in one call through completeTotals; one test checks that both agree, another the German foot
 * line that sets the balance against those totals.
 */
#include "bulk/BulkPreview.h"
#include "gateway/SendOptions.h"

#include <QtTest>

// Registers the refusal enum as a meta type so it can be a test data column and be read with
// QFETCH.
Q_DECLARE_METATYPE(BulkPreview::Refusal)

namespace {

// A sender ID, when on, gets a fixed text, so only the four flags vary between rows.
SendOptions options(bool senderId, bool longSms, bool replies, bool status) {
    SendOptions o;
    o.isAbsenderkennung = senderId;
    o.absenderkennung = senderId ? QStringLiteral("Praxis") : QString();
    o.isLongSmsEnabled = longSms;
    o.isAntwortEnabled = replies;
    o.isStatusberichtEnabled = status;
    return o;
}

} // namespace

class TestBulkPreview : public QObject {
    Q_OBJECT
private slots:
    void figures_data();
    void figures();
    void totalsInStepsEqualTotalsAtOnce();
    void footLine_data();
    void footLine();
};

void TestBulkPreview::figures_data() {
    QTest::addColumn<QString>("tmpl");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("frei1");
    QTest::addColumn<QString>("options"); // letters: s sender ID, l long SMS, r replies, t status report
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sentNumber");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("credits");
    QTest::addColumn<BulkPreview::Refusal>("refusal");

    using R = BulkPreview::Refusal;
    const QString n = QStringLiteral("00491701234567");
    const QString a400(400, u'a');
    // Without options one part costs 10 credits; "Hallo Anna" is 10 characters, size 10.
    QTest::newRow("plain") << "Hallo %name%"
                           << "Anna" << n << ""
                           << ""
                           << "Hallo Anna" << n << 10 << 1 << 10 << R::None;
    // "Grüße an Jörg Bäcker" is 20 characters and size 20, so umlauts and ß count one each.
    QTest::newRow("umlauts count once") << "Grüße an %name%"
                                        << "Jörg Bäcker" << n << ""
                                        << ""
                                        << "Grüße an Jörg Bäcker" << n << 20 << 1 << 10 << R::None;
    // Each euro sign counts two, so 80 of them fill exactly 160 and stay one SMS; the next row's
    // one more gives 162, two parts and 20 credits.
    QTest::newRow("80 euro signs: one SMS")
        << QString(80, QChar(0x20AC)) << "" << n << ""
        << "" << QString(80, QChar(0x20AC)) << n << 160 << 1 << 10 << R::None;
    QTest::newRow("81 euro signs: two SMS")
        << QString(81, QChar(0x20AC)) << "" << n << ""
        << "" << QString(81, QChar(0x20AC)) << n << 162 << 2 << 20 << R::None;
    // "Sag \"Hallo\"" has 11 characters, but each quote counts two, giving 13.
    QTest::newRow("quote counts twice") << "Sag \"%frei1%\""
                                        << "" << n << "Hallo"
                                        << ""
                                        << "Sag \"Hallo\"" << n << 13 << 1 << 10 << R::None;
    // The limit applies to the filled text: 150 characters plus a 20-character name make 170, two
    // parts.
    QTest::newRow("placeholder grows past one SMS")
        << QString(150, u'x') + "%name%" << QString(20, u'N') << n << ""
        << "" << QString(150, u'x') + QString(20, u'N') << n << 170 << 2 << 20 << R::None;
    QTest::newRow("400 characters cut into three") << a400 << "" << n << ""
                                                   << "" << a400 << n << 400 << 3 << 30 << R::None;
    // As one long SMS with a sender ID, the same 400 characters still report three parts but cost
    // 42 credits instead of 30.
    QTest::newRow("400 characters as one long SMS") << a400 << "" << n << ""
                                                    << "sl" << a400 << n << 400 << 3 << 42 << R::None;
    // The request's own size decides: the bulk counter's estimate has no 160 threshold, the
    // gateway's charge has.
    QTest::newRow("long SMS: 155 characters are one")
        << QString(155, u'b') << "" << n << ""
        << "sl" << QString(155, u'b') << n << 155 << 1 << 14 << R::None;
    // Replies and a status report raise a one-part SMS from 10 to 12 credits.
    QTest::newRow("replies and status report") << "Hi"
                                               << "" << n << ""
                                               << "rt"
                                               << "Hi" << n << 2 << 1 << 12 << R::None;
    // Only the lower-case placeholder is filled: "%Name%" is left as typed, giving "%Name% Mo",
    // size 9.
    QTest::newRow("capital placeholder stays") << "%Name% %frei1%"
                                               << "Anna" << n << "Mo"
                                               << ""
                                               << "%Name% Mo" << n << 9 << 1 << 10 << R::None;
    // A national number's leading zero is replaced by 0049.
    QTest::newRow("national number converted") << "Hi"
                                               << ""
                                               << "01701234567"
                                               << ""
                                               << ""
                                               << "Hi"
                                               << "00491701234567" << 2 << 1 << 10 << R::None;
    // A refused row still shows its filled text and size, but costs 0 credits.
    QTest::newRow("no number") << "Hi %name%"
                               << "Ohne"
                               << ""
                               << ""
                               << ""
                               << "Hi Ohne"
                               << "" << 7 << 1 << 0 << R::NoNumber;
    // The number is converted before it is checked, so the refused row shows 0049170abc123.
    QTest::newRow("letters in number") << "Hi"
                                       << ""
                                       << "0170abc123"
                                       << ""
                                       << ""
                                       << "Hi"
                                       << "0049170abc123" << 2 << 1 << 0 << R::InvalidNumber;
    // Without any prefix nothing is converted; the number is shown as typed and refused.
    QTest::newRow("no prefix: shown as written, not sent") << "Hi"
                                                           << ""
                                                           << "1701234567"
                                                           << ""
                                                           << ""
                                                           << "Hi"
                                                           << "1701234567" << 2 << 1 << 0 << R::InvalidNumber;
    QTest::newRow("number too short") << "Hi"
                                      << ""
                                      << "0049170"
                                      << ""
                                      << ""
                                      << "Hi"
                                      << "0049170" << 2 << 1 << 0 << R::InvalidNumber;
    QTest::newRow("blank in number") << "Hi"
                                     << ""
                                     << "0049170 1234567"
                                     << ""
                                     << ""
                                     << "Hi"
                                     << "0049170 1234567" << 2 << 1 << 0 << R::InvalidNumber;
    // Placeholders that fill to nothing leave an empty text, which is refused, while parts still
    // reads 1 at size 0.
    QTest::newRow("empty after placeholders") << "%name%%frei1%"
                                              << "" << n << ""
                                              << ""
                                              << "" << n << 0 << 1 << 0 << R::EmptyText;
    // A long SMS over 1500 is refused outright: 1501 characters would take ten parts, and credits
    // drop to 0.
    QTest::newRow("long SMS over 1500") << "%frei1%"
                                        << "" << n << QString(1501, u'c') << "sl" << QString(1501, u'c') << n
                                        << 1501 << 10 << 0 << R::TooLong;
    // Cut into separate SMS, no 1500 limit refuses the row: 1601 characters give 11 parts and 110
    // credits.
    QTest::newRow("cut parts over 1500 are sent")
        << "%frei1%"
        << "" << n << QString(1601, u'c') << "" << QString(1601, u'c') << n << 1601 << 11 << 110 << R::None;
}

void TestBulkPreview::figures() {
    QFETCH(QString, tmpl);
    QFETCH(QString, name);
    QFETCH(QString, number);
    QFETCH(QString, frei1);
    QFETCH(QString, options);
    QFETCH(QString, text);
    QFETCH(QString, sentNumber);
    QFETCH(int, size);
    QFETCH(int, parts);
    QFETCH(int, credits);
    QFETCH(BulkPreview::Refusal, refusal);

    const SendOptions o = ::options(options.contains(u's'), options.contains(u'l'), options.contains(u'r'),
                                    options.contains(u't'));
    const MultiSmsEntry entry{1, name, number, frei1, QString()};
    const BulkPreview::Row r = BulkPreview::figures(entry, tmpl, o);
    QCOMPARE(r.text, text);
    QCOMPARE(r.number, sentNumber);
    QCOMPARE(r.size, size);
    QCOMPARE(r.parts, parts);
    QCOMPARE(r.credits, qint64(credits));
    QCOMPARE(r.refusal, refusal);
    // refusalText is empty exactly when the row is not refused, so each refusal has a message.
    QCOMPARE(BulkPreview::refusalText(r.refusal).isEmpty(), refusal == BulkPreview::Refusal::None);
}

void TestBulkPreview::totalsInStepsEqualTotalsAtOnce() {
    QList<MultiSmsEntry> entries;
    // The entries with i % 10 == 3 have no number, 100 of the 1003; frei1 grows in steps of 40 up
    // to 240 characters so the rows differ in parts.
    for (int i = 0; i < 1003; ++i) {
        const QString number = i % 10 == 3 ? QString() : QStringLiteral("0049170%1").arg(1000000 + i);
        entries.append(
            {i + 1, QStringLiteral("Kunde %1").arg(i), number, QString(i % 7 * 40, u'x'), QString()});
    }
    const SendOptions o = options(false, false, false, false);
    BulkPreview stepwise(entries, QStringLiteral("Hallo %name%, %frei1%"), o);
    int steps = 0;
    // computeTotals(100) handles up to 100 rows per call and returns true once all are done: 1003
    // rows need 11 calls, so 10 return false.
    while (!stepwise.computeTotals(100))
        ++steps;
    QCOMPARE(steps, 10);
    BulkPreview atOnce(entries, QStringLiteral("Hallo %name%, %frei1%"), o);
    const BulkPreview::Totals& all = atOnce.completeTotals();
    QCOMPARE(stepwise.totals().credits, all.credits);
    QCOMPARE(stepwise.totals().parts, all.parts);
    QCOMPARE(all.refused, 100);
    QCOMPARE(all.entries, 1003);
    // The totals' credits must equal the sum over the rows, with refused rows adding 0.
    qint64 credits = 0;
    for (int i = 0; i < atOnce.count(); ++i)
        credits += atOnce.row(i).credits;
    QCOMPARE(all.credits, credits);
}

void TestBulkPreview::footLine_data() {
    QTest::addColumn<int>("balance");
    QTest::addColumn<QString>("expected");
    QTest::newRow("enough")
        << 100000
        << "Gesamt: 1.010 Credits für 101 SMS an 100 Empfänger, 1 Eintrag wird abgewiesen - "
           "Guthaben: 100.000 Credits";
    QTest::newRow("exactly enough") << 1010
                                    << "Gesamt: 1.010 Credits für 101 SMS an 100 Empfänger, 1 Eintrag wird "
                                       "abgewiesen - Guthaben: 1.010 Credits";
    QTest::newRow("short")
        << 1009
        << "Gesamt: 1.010 Credits für 101 SMS an 100 Empfänger, 1 Eintrag wird abgewiesen - "
           "Guthaben: 1.009 Credits - das Guthaben reicht nicht aus";
    // A negative balance stands for an unknown one and drops the comparison with the cost.
    QTest::newRow("unknown")
        << -1
        << "Gesamt: 1.010 Credits für 101 SMS an 100 Empfänger, 1 Eintrag wird abgewiesen - "
           "Guthaben unbekannt";
}

void TestBulkPreview::footLine() {
    QFETCH(int, balance);
    QFETCH(QString, expected);
    QList<MultiSmsEntry> entries;
    for (int i = 0; i < 100; ++i)
        entries.append(
            {i + 1, QString(), QStringLiteral("0049170%1").arg(1000000 + i), QString(), QString()});
    entries[5].frei1 = QString(200, u'z'); // two SMS
    // This entry without a number is the one refused; with entry 5 taking two parts the totals
    // become 99 + 2 = 101 SMS and 1010 credits for 100 recipients.
    entries.append({101, QString(), QString(), QString(), QString()});
    BulkPreview p(entries, QStringLiteral("Termin %frei1%"), options(false, false, false, false));
    // Before completeTotals no row has been counted, so the text reports progress, 0 of 101.
    QCOMPARE(BulkPreview::totalsText(p.totals(), balance),
             QStringLiteral("Wird berechnet ... 0 von 101 Einträgen"));
    QCOMPARE(BulkPreview::totalsText(p.completeTotals(), balance), expected);
    // The balance is short only when it is known and below the 1010 credits needed; exactly 1010
    // is enough.
    QCOMPARE(BulkPreview::balanceShort(p.totals(), balance), balance >= 0 && balance < 1010);
}

QTEST_GUILESS_MAIN(TestBulkPreview)
#include "tst_bulk_preview.moc"
