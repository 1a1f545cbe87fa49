/*
 * Checks the recipient logic of the gateway form: the prefix table, building an international
 * number from a prefix key and local number, and validation messages with their field marks. It
 * also covers the per-keystroke number check, the hint for a chosen prefix, and the stored history
 * format. Keys are a letter followed by the prefix digits, e.g. G170 for 0170, or W for a number
 * typed in full. Each slot runs on rows from its *_data partner and calls static functions, so no
 * state is shared.
 */
#include "gateway/PrefixTable.h"
#include "gateway/RecipientCheck.h"
#include "gateway/RecipientHistory.h"
#include "gateway/RecipientNumber.h"

#include <QtTest>

class TestGatewayRecipient : public QObject {
    Q_OBJECT
private slots:
    void prefixList_data();
    void prefixList();
    void internationalNumber_data();
    void internationalNumber();
    void validateInput_data();
    void validateInput();
    void numberChanged_data();
    void numberChanged();
    void prefixChosen();
    void history_data();
    void history();
};

void TestGatewayRecipient::prefixList_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("picture");
    // The order is part of the contract, G177 before G176 included: each row checks the entry at
    // its index and that indexOfKey finds it there.
    const char* rows[][3] = {
        {"G150", "0150", "germany"},   {"G151", "0151", "germany"},   {"G152", "0152", "germany"},
        {"G1520", "01520", "germany"}, {"G155", "0155", "germany"},   {"G156", "0156", "germany"},
        {"G157", "0157", "germany"},   {"G160", "0160", "germany"},   {"G162", "0162", "germany"},
        {"G163", "0163", "germany"},   {"G170", "0170", "germany"},   {"G171", "0171", "germany"},
        {"G172", "0172", "germany"},   {"G173", "0173", "germany"},   {"G174", "0174", "germany"},
        {"G175", "0175", "germany"},   {"G177", "0177", "germany"},   {"G176", "0176", "germany"},
        {"G178", "0178", "germany"},   {"G179", "0179", "germany"},   {"A650", "0650", "austria"},
        {"A660", "0660", "austria"},   {"A664", "0664", "austria"},   {"A676", "0676", "austria"},
        {"A680", "0680", "austria"},   {"A681", "0681", "austria"},   {"A688", "0688", "austria"},
        {"A699", "0699", "austria"},   {"S76", "076", "switzerland"}, {"S78", "078", "switzerland"},
        {"S79", "079", "switzerland"}, {"W", "Weltweit", "world"},
    };
    int i = 0;
    for (auto& r : rows) {
        // Row names carry the 1-based position and the key, e.g. "18 G176".
        QTest::addRow("%d %s", i + 1, r[0])
            << i << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]) << QString::fromLatin1(r[2]);
        ++i;
    }
}

void TestGatewayRecipient::prefixList() {
    QFETCH(int, index);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, picture);
    const auto& list = PrefixTable::entries();
    QCOMPARE(list.size(), 32);
    QCOMPARE(list.at(index).key, key);
    QCOMPARE(list.at(index).text, text);
    QCOMPARE(list.at(index).picture, picture);
    QCOMPARE(PrefixTable::indexOfKey(key), index);
}

void TestGatewayRecipient::internationalNumber_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");
    // The key's prefix digits, without the leading 0, follow the country code: G170 plus 1234567
    // gives 0049 170 1234567.
    QTest::newRow("G170") << "G170"
                          << "1234567" << true << "00491701234567";
    QTest::newRow("G1520") << "G1520"
                           << "9876543" << true << "004915209876543";
    QTest::newRow("A664") << "A664"
                          << "1234567" << true << "00436641234567";
    // S79 plus 1234567 gives 0041 79 1234567.
    QTest::newRow("S79") << "S79"
                         << "1234567" << true << "0041791234567";
    QTest::newRow("W unchanged") << "W"
                                 << "0033612345678" << true << "0033612345678";
    // An unknown letter or an empty key yields an empty string and a false flag.
    QTest::newRow("unknown letter") << "X170"
                                    << "1234567" << false << "";
    QTest::newRow("no key") << ""
                            << "1234567" << false << "";
}

void TestGatewayRecipient::internationalNumber() {
    QFETCH(QString, key);
    QFETCH(QString, number);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    // The flag starts at the opposite of the expected value, which proves the function writes it
    // in both outcomes.
    bool converted = !ok;
    QCOMPARE(RecipientNumber::toInternationalNumber(key, number, &converted), expected);
    QCOMPARE(converted, ok);
}

void TestGatewayRecipient::validateInput_data() {
    QTest::addColumn<bool>("bulk");
    QTest::addColumn<bool>("prefixChosen");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("marks"); // V = cmbVorwahl, N = txtNummer, S = txtSMS

    // Each fault adds a line "  - ...\r\n" after this heading, in the order prefix, number, text.
    const QString head = QStringLiteral("Bitte korrigieren Sie die rot markierten Felder.\r\n\r\n");
    QTest::newRow("all fine") << false << true << "1234567"
                              << "Hallo"
                              << ""
                              << "";
    QTest::newRow("nothing given")
        << false << false << ""
        << ""
        << head +
               QStringLiteral("  - Bitte wählen Sie eine Vorwahl aus.\r\n  - Bitte geben Sie eine Rufnummer "
                              "an.\r\n  - Bitte geben Sie eine Nachricht ein.\r\n")
        << "VNS";
    QTest::newRow("number not numeric")
        << false << true << "12a"
        << "Hallo" << head + QStringLiteral("  - Die Rufnummer darf nur Ziffern enthalten.\r\n") << "N";
    // In bulk mode prefix and number are not checked; only the message text must be present.
    QTest::newRow("bulk skips recipient") << true << false << ""
                                          << "Hallo"
                                          << ""
                                          << "";
    QTest::newRow("bulk still needs text")
        << true << false << ""
        << "" << head + QStringLiteral("  - Bitte geben Sie eine Nachricht ein.\r\n") << "S";
}

void TestGatewayRecipient::validateInput() {
    QFETCH(bool, bulk);
    QFETCH(bool, prefixChosen);
    QFETCH(QString, number);
    QFETCH(QString, message);
    QFETCH(QString, boxText);
    QFETCH(QString, marks);
    const auto r = RecipientCheck::validateInput(bulk, prefixChosen, number, message);
    // A row with no box text must pass; otherwise the heading's first sentence doubles as the
    // header warning.
    QCOMPARE(r.ok, boxText.isEmpty());
    QCOMPARE(r.messageText, boxText);
    QCOMPARE(r.headerWarning, boxText.isEmpty()
                                  ? QString()
                                  : QStringLiteral("Bitte korrigieren Sie die rot markierten Felder."));
    QCOMPARE(r.markVorwahl, marks.contains('V'));
    QCOMPARE(r.markNummer, marks.contains('N'));
    QCOMPARE(r.markSms, marks.contains('S'));
}

void TestGatewayRecipient::numberChanged_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("warning");
    const QString need00 = QStringLiteral("Die Nummer muss mit der internationalen Vorwahl '00' beginnen.");
    const QString digits = QStringLiteral("Die Rufnummer darf nur aus Ziffern bestehen.");
    // A single character gives no warning yet. From two characters on, a W number must start with
    // 00, so "01" warns.
    QTest::newRow("W one char") << "W"
                                << "0"
                                << "";
    QTest::newRow("W 01") << "W"
                          << "01" << need00;
    QTest::newRow("W full number") << "W"
                                   << "0033612345678"
                                   << "";
    // Letters take precedence: "1a" gets the digits warning, not the 00 one.
    QTest::newRow("W letters replace 00 text") << "W"
                                               << "1a" << digits;
    QTest::newRow("0170 letters") << "G170"
                                  << "12a" << digits;
    // An emptied field counts as not being only digits.
    QTest::newRow("emptied") << "G170"
                             << "" << digits;
    // With no prefix chosen, "01" passes without a warning.
    QTest::newRow("no prefix, digits") << ""
                                       << "01"
                                       << "";
}

void TestGatewayRecipient::numberChanged() {
    QFETCH(QString, key);
    QFETCH(QString, number);
    QFETCH(QString, warning);
    const auto r = RecipientCheck::numberChanged(key, number);
    QCOMPARE(r.headerWarning, warning);
    QCOMPARE(r.markNummer, !warning.isEmpty());
    // keepFocusInNumber depends on the number alone and is true exactly in the rows with the
    // digits warning: "1a", "12a" and the empty field.
    QCOMPARE(RecipientCheck::keepFocusInNumber(number), warning.endsWith(QStringLiteral("bestehen.")));
}

void TestGatewayRecipient::prefixChosen() {
    // For W the same hint appears in the header and as the number field's tooltip.
    const auto world = RecipientCheck::prefixChosen(QStringLiteral("W"));
    QVERIFY(world.world);
    QCOMPARE(world.headerInfo,
             QStringLiteral("Bitte geben sie die Rufnummer inklusive der internationalen Vorwahl ein."));
    QCOMPARE(world.numberTooltip, world.headerInfo);
    const auto german = RecipientCheck::prefixChosen(QStringLiteral("G170"));
    QVERIFY(!german.world);
    QVERIFY(german.headerInfo.isEmpty());
    QCOMPARE(german.numberTooltip, QStringLiteral("Geben Sie die Rufnummer ohne Vorwahl ein."));
}

void TestGatewayRecipient::history_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("number");
    // An entry is name;KEY-number, where the name is everything before the last ';', so a name may
    // itself contain ';'.
    QTest::newRow("written form") << "Anna Beispiel;G170-1234567"
                                  << "Anna Beispiel" << true << "G170"
                                  << "1234567";
    // The letter V is read as G, so V172 selects G172.
    QTest::newRow("V read as G") << "Max;V172-5551234"
                                 << "Max" << true << "G172"
                                 << "5551234";
    QTest::newRow("name with ;") << "A;B;A664-1234567"
                                 << "A;B" << true << "A664"
                                 << "1234567";
    QTest::newRow("empty name") << ";W-0033612345678"
                                << "" << true << "W"
                                << "0033612345678";
    // An unknown key still yields its key and number, but ok is false.
    QTest::newRow("unknown key") << "Max;G301-1234567"
                                 << "Max" << false << "G301"
                                 << "1234567";
    // Without a dash, neither key nor number is returned.
    QTest::newRow("no dash") << "Max;G170"
                             << "Max" << false << ""
                             << "";
}

void TestGatewayRecipient::history() {
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, key);
    QFETCH(QString, number);
    // itemFor splits the entry into display text and a value that parseValue then reads.
    const auto item = RecipientHistory::itemFor(entry);
    QCOMPARE(item.text, text);
    const auto sel = RecipientHistory::parseValue(item.value);
    QCOMPARE(sel.ok, ok);
    QCOMPARE(sel.key, key);
    QCOMPARE(sel.number, number);
    // Rows with V are left out of the round trip: the parsed key is already G172, so rebuilding
    // cannot give back the V form.
    if (ok && !entry.contains('V'))
        QCOMPARE(RecipientHistory::makeEntry(text, key, number), entry);
}

QTEST_GUILESS_MAIN(TestGatewayRecipient)
#include "tst_gateway_recipient.moc"
