/*
 * Checks how a send request for the SMS gateway is built: the escaping of SMS text, the cp1252 URL
 * encodings in mUrlEncode, the form body produced from SendRequestFields, how a long text is split
 * into request texts, and the endpoint choice and the questions put to the user. Rows of body_data
 * start from singleSend and change a few fields, and kHead holds the opening of every body whose
 * account and recipient stay those of singleSend.
 */
#include "gateway/SendRequest.h"
#include "gateway/mUrlEncode.h"

#include <QtTest>

// Lets SendRequestFields be stored in a QTest column and fetched with QFETCH.
Q_DECLARE_METATYPE(SendRequestFields)

namespace {

// The baseline send: replies on, private flag set, no job, not bulk, a ten-character text.
SendRequestFields singleSend() {
    SendRequestFields f;
    f.options.username = QStringLiteral("anna@example.de");
    f.options.isAntwortEnabled = true;
    f.password = QStringLiteral("geheim");
    f.recipientNumber = QStringLiteral("00491701234567");
    f.recipientName = QStringLiteral("Anna Beispiel");
    f.privatChecked = true;
    f.version = QStringLiteral("1.0.1");
    f.text = QStringLiteral("Hallo Welt");
    f.productName = QStringLiteral("Velmora");
    return f;
}

// Builds a CCronjob from Latin-1 start time, cron rule and end value, in the order the setters
// take them.
CCronjob job(const char* start, const char* rule, const char* end) {
    CCronjob j;
    j.setStartTime(QString::fromLatin1(start));
    j.setCronString(QString::fromLatin1(rule));
    j.setEndTime(QString::fromLatin1(end));
    return j;
}

// The company field is sent as one encoded blank in each body here, and the blank in the recipient
// name becomes %20.
const QByteArray kHead = "email=anna@example.de&kennwort=geheim&firma=%20&empfaenger=00491701234567"
                         "&empfaengername=Anna%20Beispiel";

} // namespace

class TestGatewayRequest : public QObject {
    Q_OBJECT
private slots:
    void encodeSmsText_data();
    void encodeSmsText();
    void urlEncode_data();
    void urlEncode();
    void queryValue_data();
    void queryValue();
    void body_data();
    void body();
    void requestTexts_data();
    void requestTexts();
    void endpointAndQuestions();
};

// encodeSmsText escapes only percent, blank, plus and ampersand; the euro sign and the other
// characters in these rows pass unchanged.
void TestGatewayRequest::encodeSmsText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("example") << QStringLiteral("50% + 5 € & mehr")
                             << QStringLiteral("50%25%20%2B%205%20€%20%26%20mehr");
    // "%26" becomes "%2526": the percent sign is escaped and the 26 left alone, so text that
    // already looks escaped is escaped again rather than kept.
    QTest::newRow("percent first") << "%26"
                                   << "%2526";
    // Non-ASCII letters, equals, hash, CR LF, hyphen and dot pass through as they are.
    QTest::newRow("others untouched") << QStringLiteral("ä=#\r\n-.") << QStringLiteral("ä=#\r\n-.");
    QTest::newRow("empty") << ""
                           << "";
}

void TestGatewayRequest::encodeSmsText() {
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(SendRequest::encodeSmsText(text), encoded);
}

// Each character is first mapped to its single cp1252 byte, then, in these rows, everything but
// ASCII letters and digits becomes %XX in capitals; plus chooses '+' instead of %20 for a blank.
void TestGatewayRequest::urlEncode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<QString>("encoded");
    // The euro sign becomes %80, its cp1252 byte, not a UTF-8 sequence.
    QTest::newRow("example") << QStringLiteral("50% + 5 € & mehr") << false
                             << "50%25%20%2B%205%20%80%20%26%20mehr";
    QTest::newRow("example, blank as plus")
        << QStringLiteral("50% + 5 € & mehr") << true << "50%25+%2B+5+%80+%26+mehr";
    // Hyphen and dot are escaped too, unlike in queryValue below.
    QTest::newRow("hyphen, dot") << "a-b.c" << false << "a%2Db%2Ec";
    QTest::newRow("umlaut") << QStringLiteral("ä") << false << "%E4";
    QTest::newRow("CR LF") << "\r\n" << false << "%0D%0A";
    // Values below 16 are padded to two digits, so tab is %09.
    QTest::newRow("tab padded") << "\t" << false << "%09";
    // A character with no cp1252 byte becomes '?', sent as %3F.
    QTest::newRow("no cp1252 code") << QStringLiteral("Ж") << false << "%3F";
    QTest::newRow("typographic quote") << QStringLiteral("\u201C") << false << "%93";
    QTest::newRow("letters digits") << "AZaz09" << false << "AZaz09";
    QTest::newRow("mail") << "a+b@x.de#&" << false << "a%2Bb%40x%2Ede%23%26";
    QTest::newRow("empty") << "" << true << "";
}

void TestGatewayRequest::urlEncode() {
    QFETCH(QString, text);
    QFETCH(bool, plus);
    QFETCH(QString, encoded);
    QCOMPARE(mUrlEncode::urlEncode(text, plus), encoded);
}

// queryValue escapes less: letters, digits and the marks of the next row stay, while &, #, +, %, =
// and ;, blanks and control characters are escaped, and non-ASCII again goes as cp1252 bytes.
void TestGatewayRequest::queryValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("plain address") << "anna@example.de"
                                   << "anna@example.de";
    QTest::newRow("marks that change nothing") << "a-b_c.d~e!f$g'h(i)j*k,l:m/n?o"
                                               << "a-b_c.d~e!f$g'h(i)j*k,l:m/n?o";
    QTest::newRow("separators and plus") << "a&b#c+d%e=f;g"
                                         << "a%26b%23c%2Bd%25e%3Df%3Bg";
    QTest::newRow("blank") << "p w"
                           << "p%20w";
    QTest::newRow("non-ASCII") << QStringLiteral("jörg@bäcker.de") << "j%F6rg@b%E4cker.de";
    // QChar(0) is appended separately because a NUL inside the literal would end it.
    QTest::newRow("control characters") << QStringLiteral("a\r\n\tb") + QChar(0) << "a%0D%0A%09b%00";
    QTest::newRow("no cp1252 code") << QStringLiteral("Ж") << "%3F";
    QTest::newRow("empty") << ""
                           << "";
}

void TestGatewayRequest::queryValue() {
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(mUrlEncode::queryValue(text), encoded);
}

void TestGatewayRequest::body_data() {
    QTest::addColumn<SendRequestFields>("fields");
    QTest::addColumn<QByteArray>("expected");

    // With no job the fields run from private through referer and end with long, which is false
    // for this short text.
    QTest::newRow("single, replies on")
        << singleSend()
        << kHead +
               "&private=true&public=false&version=1.0.1&text=Hallo%20Welt&absenderkennung=false&absender="
               "&statusmeldung=false&antwort=true&einlieferung=false&referer=Velmora&long=false";

    SendRequestFields daily = singleSend();
    // A job adds term, cronjobstring and enddate between referer and long; blanks become %20 while
    // colons and asterisks stay.
    daily.job = job("2024-03-05 14:30:00", "30 14 * * *", "10");
    QTest::newRow("daily job")
        << daily
        << kHead +
               "&private=true&public=false&version=1.0.1&text=Hallo%20Welt&absenderkennung=false&absender="
               "&statusmeldung=false&antwort=true&einlieferung=false&referer=Velmora"
               "&term=2024-03-05%2014:30:00&cronjobstring=30%2014%20*%20*%20*&enddate=10&long=false";

    SendRequestFields once = singleSend();
    // The trailing blank of the start time is sent as %20, so the start time is not trimmed.
    once.job = job("2024-03-05 14:30:00 ", "0", "0");
    QTest::newRow("one-off job")
        << once
        << kHead +
               "&private=true&public=false&version=1.0.1&text=Hallo%20Welt&absenderkennung=false&absender="
               "&statusmeldung=false&antwort=true&einlieferung=false&referer=Velmora"
               "&term=2024-03-05%2014:30:00%20&cronjobstring=0&enddate=0&long=false";

    // Umlauts, euro, line breaks, "=" and "#" go out as single bytes; "&" stays in its value.
    SendRequestFields raw = singleSend();
    // Options are reset first so only the flags set below differ from the defaults.
    raw.options = {};
    raw.options.username = QStringLiteral("a+b@x.de");
    raw.options.isAbsenderkennung = true;
    raw.options.absenderkennung = QStringLiteral("Müller & Co");
    raw.options.isStatusberichtEnabled = true;
    raw.options.isControlEmail = true;
    raw.password = QStringLiteral("50%+&");
    raw.recipientName = QStringLiteral("A&B");
    raw.privatChecked = false;
    raw.publicChecked = true;
    raw.text = QStringLiteral("Grüße 5 €\r\n=#Ж");
    raw.productName = QStringLiteral("Mein SMS");
    // The text does not pass through URL encoding: ü, ß and € go out as the raw cp1252 bytes FC,
    // DF and 80, Ж as '?', and CR LF, = and # unchanged; the sender name is treated the same way,
    // while password, name and email use %-escapes for &, % and +. Status report sets
    // statusmeldung and the control email sets einlieferung.
    QTest::newRow("byte forms")
        << raw
        << QByteArray("email=a%2Bb@x.de&kennwort=50%25%2B%26&firma=%20&empfaenger=00491701234567&"
                      "empfaengername=A%26B"
                      "&private=false&public=true&version=1.0.1&text=Gr\xFC\xDF"
                      "e%205%20\x80\r\n=#?"
                      "&absenderkennung=true&absender=M\xFCller%20%26%20Co&statusmeldung=true&antwort=false"
                      "&einlieferung=true&referer=Mein%20SMS&long=false");

    SendRequestFields bulk = singleSend();
    // In bulk mode private and public are both sent false, even with publicChecked set.
    bulk.bulkMode = true;
    bulk.publicChecked = true;
    QTest::newRow("bulk: phonebook flags false")
        << bulk
        << kHead +
               "&private=false&public=false&version=1.0.1&text=Hallo%20Welt&absenderkennung=false&absender="
               "&statusmeldung=false&antwort=true&einlieferung=false&referer=Velmora&long=false";

    SendRequestFields longOn = singleSend();
    longOn.options.isAntwortEnabled = false;
    longOn.options.isAbsenderkennung = true;
    longOn.options.isLongSmsEnabled = true;
    longOn.options.absenderkennung = QStringLiteral("Praxis");
    // 161 characters with both the long SMS service and sender ID on give long=true.
    longOn.text = QString(161, QLatin1Char('x'));
    QTest::newRow("long true")
        << longOn
        << kHead + "&private=true&public=false&version=1.0.1&text=" + QByteArray(161, 'x') +
               "&absenderkennung=true&absender=Praxis&statusmeldung=false&antwort=false&einlieferung=false"
               "&referer=Velmora&long=true";

    SendRequestFields longAt160 = longOn;
    // At exactly 160 characters long stays false.
    longAt160.text = QString(160, QLatin1Char('x'));
    QTest::newRow("long false at 160")
        << longAt160
        << kHead + "&private=true&public=false&version=1.0.1&text=" + QByteArray(160, 'x') +
               "&absenderkennung=true&absender=Praxis&statusmeldung=false&antwort=false&einlieferung=false"
               "&referer=Velmora&long=false";

    SendRequestFields longOff = longOn;
    // Without the long SMS service long stays false even at 161 characters.
    longOff.options.isLongSmsEnabled = false;
    QTest::newRow("long needs the service")
        << longOff
        << kHead + "&private=true&public=false&version=1.0.1&text=" + QByteArray(161, 'x') +
               "&absenderkennung=true&absender=Praxis&statusmeldung=false&antwort=false&einlieferung=false"
               "&referer=Velmora&long=false";
}

void TestGatewayRequest::body() {
    QFETCH(SendRequestFields, fields);
    QFETCH(QByteArray, expected);
    QCOMPARE(SendRequest::body(fields), expected);
}

void TestGatewayRequest::requestTexts_data() {
    QTest::addColumn<bool>("senderId");
    QTest::addColumn<bool>("longSms");
    QTest::addColumn<QStringList>("texts");
    // A 170-character text is sent whole only when sender ID and long SMS are both on; with either
    // off it is cut after 160 characters into 160 and 10.
    const QString text170 = QString(170, QLatin1Char('t'));
    QTest::newRow("long service: one request") << true << true << QStringList{text170};
    QTest::newRow("sender ID only: cut")
        << true << false << QStringList{QString(160, QLatin1Char('t')), QString(10, QLatin1Char('t'))};
    QTest::newRow("long without sender ID: cut")
        << false << true << QStringList{QString(160, QLatin1Char('t')), QString(10, QLatin1Char('t'))};
}

void TestGatewayRequest::requestTexts() {
    QFETCH(bool, senderId);
    QFETCH(bool, longSms);
    QFETCH(QStringList, texts);
    SendOptions o;
    o.isAbsenderkennung = senderId;
    o.isLongSmsEnabled = longSms;
    QCOMPARE(SendRequest::requestTexts(QString(170, QLatin1Char('t')), o), texts);
}

void TestGatewayRequest::endpointAndQuestions() {
    // The third argument picks the second URL when true and the first when false.
    QCOMPARE(SendRequest::endpoint("S", "C", false), QStringLiteral("S"));
    QCOMPARE(SendRequest::endpoint("S", "C", true), QStringLiteral("C"));
    SendOptions o;
    // The sender question is asked only while sender ID is on and its text is still empty.
    QVERIFY(!SendRequest::needsSenderQuestion(o));
    o.isAbsenderkennung = true;
    QVERIFY(SendRequest::needsSenderQuestion(o));
    o.absenderkennung = QStringLiteral("Praxis");
    QVERIFY(!SendRequest::needsSenderQuestion(o));
    QCOMPARE(
        SendRequest::massSendQuestion(3),
        QStringLiteral(
            "Achtung! Sie versenden eine MassenSMS!\r\nWollen Sie die 3 Nachrichten wirklich versenden?"));
    // The version text has exactly two dots, so three dotted parts.
    QCOMPARE(SendRequest::clientVersionText().count('.'), 2);
}

QTEST_GUILESS_MAIN(TestGatewayRequest)
#include "tst_gateway_request.moc"
