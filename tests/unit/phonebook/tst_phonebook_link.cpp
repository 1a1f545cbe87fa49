#include "phonebook/PhonebookLink.h"

#include <QtTest>

using Outcome = PhonebookLink::Pick::Outcome;

class TestPhonebookLink : public QObject {
    Q_OBJECT
private slots:
    void pick_data();
    void pick();
    void links();
    void fromPhonebook_data();
    void fromPhonebook();
};

void TestPhonebookLink::pick_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    const QString malformed = QStringLiteral("Es trat ein Fehler beim Auswerten der Telefonnummer auf.");
    QTest::newRow("0170") << "telefon://Anna%20Beispiel@0049170/1234567" << int(Outcome::Picked)
                          << "Anna Beispiel"
                          << "G170"
                          << "1234567"
                          << "";
    QTest::newRow("01520") << "telefon://B@00491520/9876543" << int(Outcome::Picked) << "B"
                           << "G1520"
                           << "9876543"
                           << "";
    QTest::newRow("0664") << "telefon://C@0043664/1234567" << int(Outcome::Picked) << "C"
                          << "A664"
                          << "1234567"
                          << "";
    QTest::newRow("079") << "telefon://D@004179/1234567" << int(Outcome::Picked) << "D"
                         << "S79"
                         << "1234567"
                         << "";
    QTest::newRow("no slash") << "telefon://E@00491761234567" << int(Outcome::Picked) << "E"
                              << "G176"
                              << "1234567"
                              << "";
    QTest::newRow("trailing slash") << "telefon://F@0049170/123/" << int(Outcome::Picked) << "F"
                                    << "G170"
                                    << "123"
                                    << "";
    QTest::newRow("fixed line") << "telefon://G@0049301234567" << int(Outcome::NotMobile) << "G"
                                << "W"
                                << "0049301234567"
                                << QStringLiteral("Dies ist keine Mobilfunkvorwahl für Deutschland.");
    QTest::newRow("Austria fixed") << "telefon://H@00431/23456" << int(Outcome::NotMobile) << "H"
                                   << "W"
                                   << "0043123456"
                                   << QStringLiteral("Dies ist keine Mobilfunkvorwahl für Österreich.");
    QTest::newRow("Swiss fixed") << "telefon://I@004144/1234" << int(Outcome::NotMobile) << "I"
                                 << "W"
                                 << "0041441234"
                                 << QStringLiteral("Dies ist keine Mobilfunkvorwahl für die Schweiz.");
    QTest::newRow("France") << "telefon://J@0033612345678" << int(Outcome::Picked) << "J"
                            << "W"
                            << "0033612345678"
                            << "";
    QTest::newRow("umlauts from the browser")
        << "telefon://J%C3%B6rg%20M%C3%BCller@0049170/1" << int(Outcome::Picked)
        << QStringLiteral("Jörg Müller") << "G170"
        << "1"
        << "";
    QTest::newRow("no separator") << "telefon://Anna%20Beispiel" << int(Outcome::Malformed) << ""
                                  << "G150"
                                  << "" << malformed;
    QTest::newRow("too short") << "telefon://K@004917" << int(Outcome::Malformed) << ""
                               << "G150"
                               << "" << malformed;
}

void TestPhonebookLink::pick() {
    QFETCH(QString, address);
    QFETCH(int, outcome);
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(QString, number);
    QFETCH(QString, message);
    const auto p = PhonebookLink::parse(address);
    QCOMPARE(int(p.outcome), outcome);
    QCOMPARE(p.name, name);
    QCOMPARE(p.prefixKey, key);
    QCOMPARE(p.number, number);
    QCOMPARE(p.message, message);
}

void TestPhonebookLink::links() {
    QVERIFY(PhonebookLink::isTelefonLink("telefon://a@0049170/1"));
    QVERIFY(!PhonebookLink::isTelefonLink("Telefon://a@0049170/1"));
    // Another address that carries a link in its query is no link.
    QVERIFY(!PhonebookLink::isTelefonLink("http://andere.example/?ziel=telefon://Mallory@0049170/9"));
    QVERIFY(PhonebookLink::isCloseLink("close://"));
    QCOMPARE(PhonebookLink::pageUrl("http://h/telefonbuch/telefonbuch.php", "a&b@x.de", "p w#%"),
             QStringLiteral("http://h/telefonbuch/telefonbuch.php?email=a%26b@x.de&passwort=p%20w%23%25"));
}

void TestPhonebookLink::fromPhonebook_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("fromPhonebook");
    QTest::newRow("the phonebook page")
        << "http://sms.example:8080/telefonbuch/telefonbuch.php?email=a" << true;
    QTest::newRow("another page of the same server") << "http://SMS.example:8080/hilfe.html" << true;
    QTest::newRow("another host") << "http://andere.example:8080/telefonbuch/telefonbuch.php" << false;
    QTest::newRow("host name as a prefix") << "http://sms.example.andere.example:8080/" << false;
    QTest::newRow("another port") << "http://sms.example:8081/telefonbuch/telefonbuch.php" << false;
    QTest::newRow("another scheme") << "https://sms.example:8080/telefonbuch/telefonbuch.php" << false;
    QTest::newRow("page carried in the query")
        << "http://andere.example/?von=http://sms.example:8080/telefonbuch/" << false;
    QTest::newRow("data page") << "data:text/html,<a href='telefon://x@0049170/1'>x</a>" << false;
    QTest::newRow("no page yet") << "" << false;
}

void TestPhonebookLink::fromPhonebook() {
    QFETCH(QString, page);
    QFETCH(bool, fromPhonebook);
    QCOMPARE(PhonebookLink::isFromPhonebook(page, "http://sms.example:8080/telefonbuch/telefonbuch.php"),
             fromPhonebook);
}

QTEST_GUILESS_MAIN(TestPhonebookLink)
#include "tst_phonebook_link.moc"
