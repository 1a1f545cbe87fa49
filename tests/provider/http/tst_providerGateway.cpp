// The send gateway as the client sees it: the form body it reads, the credits it takes and the
// ";"-separated answers it gives, for immediate and scheduled sends.
#include "common/ProviderProcess.h"

#include <QJsonObject>
#include <QtTest>

namespace {
using Fields = QList<QPair<QByteArray, QByteArray>>;

// A send body in the client's field order; values are given already encoded, as they go on the wire.
class SendForm {
public:
    // Sixteen fields in a fixed order with "long" last, which apply() relies on when it inserts
    // new fields. "firma" is a single encoded blank that decodes to " ".
    SendForm(const QString& email, const QString& password) {
        m_fields = {{"email", email.toLatin1()},
                    {"kennwort", password.toLatin1()},
                    {"firma", "%20"},
                    {"empfaenger", "00491701234567"},
                    {"empfaengername", "Anna%20Beispiel"},
                    {"private", "false"},
                    {"public", "false"},
                    {"version", "1.0.1"},
                    {"text", "Hallo%20Welt"},
                    {"absenderkennung", "false"},
                    {"absender", ""},
                    {"statusmeldung", "false"},
                    {"antwort", "false"},
                    {"einlieferung", "false"},
                    {"referer", "Velmora"},
                    {"long", "false"}};
    }
    // Applies changes in order. "<drop>" removes the named field, an existing name gets its value
    // replaced in place, and a new name goes before the current last field. Adding term,
    // cronjobstring and enddate thus gives …, referer, term, cronjobstring, enddate, long.
    SendForm& apply(const Fields& changes) {
        for (const auto& c : changes) {
            if (c.second == "<drop>") {
                m_fields.removeIf([&](const auto& f) { return f.first == c.first; });
                continue;
            }
            auto it = std::find_if(m_fields.begin(), m_fields.end(),
                                   [&](const auto& f) { return f.first == c.first; });
            if (it != m_fields.end())
                it->second = c.second;
            else
                m_fields.insert(m_fields.size() - 1, c); // schedule fields go before "long"
        }
        return *this;
    }
    // Joins name=value pairs with '&' and adds no encoding. A raw '&' in a value would split it,
    // which is why the tests write it as %26.
    QByteArray body() const {
        QByteArrayList parts;
        for (const auto& f : m_fields)
            parts.append(f.first + '=' + f.second);
        return parts.join('&');
    }

private:
    Fields m_fields;
};

// Every byte keeps its Latin-1 code point (0xFC gives "ü"), and only 0x80 becomes the euro sign.
QString cp1252(const QByteArray& bytes) {
    // Only the two non-Latin-1 signs the tests use.
    QString s = QString::fromLatin1(bytes);
    s.replace(QChar(0x80), QChar(0x20AC));
    return s;
}

// Default Content-Type for post(); sendRefused_data uses it for every row except one.
const QByteArray kForm = "application/x-www-form-urlencoded";
} // namespace

// One provider for all slots. Each row gets a new account from freshAccount, so its balance,
// messages and jobs start clean.
class tst_providerGateway : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sendCharges_data();
    void sendCharges();
    void sendRefused_data();
    void sendRefused();
    void valueDecoding_data();
    void valueDecoding();
    void phonebookFlagCreatesContactOnce();
    void scheduled_data();
    void scheduled();
    void scheduledNeedsCredit();

private:
    ProviderProcess::Response post(const QByteArray& path, const QByteArray& body,
                                   const QByteArray& type = kForm) {
        return m_provider.request("POST", path, body, {{"Content-Type", type}});
    }
    // Numbers addresses from a counter that runs across all tests and rows (kunde1@…, kunde2@…),
    // so none is reused. qFatal ends the whole run, since QVERIFY cannot be used in a function
    // that returns a value.
    QString freshAccount(int balance) {
        const QString email = QStringLiteral("kunde%1@example.org").arg(++m_accounts);
        if (!m_provider.createAccount(email, m_password, balance))
            qFatal("cannot create account");
        return email;
    }

    ProviderProcess m_provider;
    // The same password for every account; its characters go on the wire without escaping.
    QString m_password = QStringLiteral("Geheim7");
    int m_accounts = 0;
};

void tst_providerGateway::initTestCase() {
    QVERIFY(m_provider.start());
}

// A base send costs 10 credits: +1 for replies, +1 for a status report, +4 for a sender id, so all
// three give 16. A long message costs its parts × 14. 306 characters are two parts and 307 three,
// so a part holds 153. Each euro sign counts as two characters.
void tst_providerGateway::sendCharges_data() {
    QTest::addColumn<Fields>("changes");
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("cost");
    const QByteArray t160(160, 'a');
    const QByteArray t170(170, 'b');
    const QByteArray t306(306, 'c');
    const QByteArray t307(307, 'd');
    QTest::newRow("plain") << Fields{} << 1 << 10;
    QTest::newRow("replies") << Fields{{"antwort", "true"}} << 1 << 11;
    QTest::newRow("status report") << Fields{{"statusmeldung", "true"}} << 1 << 11;
    QTest::newRow("sender id") << Fields{{"absenderkennung", "true"}, {"absender", "Firma"}} << 1 << 14;
    QTest::newRow("all surcharges") << Fields{{"absenderkennung", "true"},
                                              {"antwort", "true"},
                                              {"statusmeldung", "true"}}
                                    << 1 << 16;
    QTest::newRow("160 characters") << Fields{{"text", t160}} << 1 << 10;
    QTest::newRow("80 euro signs are 160") << Fields{{"text", QByteArray(80, '\x80')}} << 1 << 10;
    // 170 characters over 153 per part need two parts: 2 × (10 + 4) = 28.
    QTest::newRow("long 170") << Fields{{"text", t170}, {"absenderkennung", "true"}, {"long", "true"}} << 2
                              << 28;
    QTest::newRow("long 306") << Fields{{"text", t306}, {"absenderkennung", "true"}, {"long", "true"}} << 2
                              << 28;
    QTest::newRow("long 307") << Fields{{"text", t307}, {"absenderkennung", "true"}, {"long", "true"}} << 3
                              << 42;
}

// Charges a fresh 500-credit account. The reply must be Windows-1252 with the success message
// first and the new balance named. For example, all surcharges leave 484, and that must match the
// stored balance and the single stored message.
void tst_providerGateway::sendCharges() {
    QFETCH(Fields, changes);
    QFETCH(int, parts);
    QFETCH(int, cost);
    const QString email = freshAccount(500);
    const QByteArray body = SendForm(email, m_password).apply(changes).body();
    // Clears earlier rows' bodies, so the final comparison sees exactly this row's body.
    m_provider.clearReceived(QStringLiteral("SendSMS"));

    const ProviderProcess::Response r = post("/smsv3/smsv3.php", body);
    QCOMPARE(r.status, 200);
    QVERIFY(r.head.contains("charset=windows-1252"));
    const QString reply = cp1252(r.body);
    const QStringList messages = reply.split(QLatin1Char(';'));
    QCOMPARE(messages.first(),
             QStringLiteral("Die SMS an 00491701234567 wurde erfolgreich an das Gateway übermittelt."));
    QVERIFY2(reply.contains(QStringLiteral("jetzt %1 Credits").arg(500 - cost)), qPrintable(reply));
    QCOMPARE(m_provider.balance(email), 500 - cost);

    const QJsonArray sent = m_provider.messages(email);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0][QStringLiteral("parts")].toInt(), parts);
    QCOMPARE(sent[0][QStringLiteral("cost")].toInt(), cost);
    QCOMPARE(sent[0][QStringLiteral("recipient")].toString(), QStringLiteral("00491701234567"));
    // The stored message's fields must not include the password.
    QVERIFY(!sent[0][QStringLiteral("fields")].toObject().contains(QStringLiteral("kennwort")));
    QCOMPARE(m_provider.receivedBodies(QStringLiteral("SendSMS")), QList<QByteArray>{body});
}

// Every refusal is an answer of status 200 whose body is exactly one "Fehler:" line; no credits
// are taken and no message is stored. The credit row needs 10 + 1 for replies against 10 present,
// and the over-1500 row has 5000 credits, so only the length refuses it.
void tst_providerGateway::sendRefused_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<Fields>("changes");
    QTest::addColumn<int>("balance");
    QTest::addColumn<QString>("answer");
    const QByteArray post = "POST";
    const QByteArray t161(161, 'x');
    QTest::newRow("wrong password") << post << kForm << Fields{{"kennwort", "falsch"}} << 500
                                    << "Fehler: Die Kombination aus eMail und Kennwort ist ungültig.";
    QTest::newRow("unknown account") << post << kForm << Fields{{"email", "niemand@example.org"}} << 500
                                     << "Fehler: Die Kombination aus eMail und Kennwort ist ungültig.";
    QTest::newRow("too little credit")
        << post << kForm << Fields{{"antwort", "true"}} << 10
        << "Fehler: Ihr Guthaben reicht für diese Nachricht nicht aus. Benötigt: 11 "
           "Credits, vorhanden: 10 Credits.";
    QTest::newRow("missing field") << post << kForm << Fields{{"long", "<drop>"}} << 500
                                   << "Fehler: Das Feld \"long\" fehlt in der Anfrage.";
    QTest::newRow("unknown field") << post << kForm << Fields{{"gruss", "1"}} << 500
                                   << "Fehler: Unbekanntes Feld \"gruss\" in der Anfrage.";
    // Schedule fields are known only on the schedule path, so here "term" counts as unknown.
    QTest::newRow("schedule field on the send address")
        << post << kForm << Fields{{"term", "2024-03-05%2014:30:00%20"}} << 500
        << "Fehler: Unbekanntes Feld \"term\" in der Anfrage.";
    QTest::newRow("flag not true or false") << post << kForm << Fields{{"antwort", "ja"}} << 500
                                            << "Fehler: Das Feld \"antwort\" muss true oder false sein.";
    QTest::newRow("empty recipient") << post << kForm << Fields{{"empfaenger", ""}} << 500
                                     << "Fehler: Es wurde kein Empfänger angegeben.";
    QTest::newRow("national number") << post << kForm << Fields{{"empfaenger", "01701234567"}} << 500
                                     << "Fehler: Die Empfängernummer \"01701234567\" ist ungültig. Die "
                                        "Nummer muss mit der internationalen "
                                        "Vorwahl \"00\" beginnen.";
    QTest::newRow("empty text") << post << kForm << Fields{{"text", ""}} << 500
                                << "Fehler: Die Nachricht ist leer.";
    QTest::newRow("161 characters without long SMS")
        << post << kForm << Fields{{"text", t161}} << 500
        << "Fehler: Die Nachricht ist mit 161 Zeichen zu lang für eine SMS (höchstens 160 Zeichen).";
    QTest::newRow("long SMS without sender id")
        << post << kForm << Fields{{"text", t161}, {"long", "true"}} << 500
        << "Fehler: Lange SMS können nur mit Absenderkennung versendet werden.";
    QTest::newRow("over 1500") << post << kForm
                               << Fields{{"text", QByteArray(1501, 'y')},
                                         {"absenderkennung", "true"},
                                         {"long", "true"}}
                               << 5000
                               << "Fehler: Die Nachricht ist mit 1501 Zeichen länger als 1500 Zeichen.";
    // The literal is split before "e" because "\x9Fe" would be read as one hex escape.
    QTest::newRow("UTF-8 instead of Windows-1252")
        << post << kForm
        << Fields{{"text", "Gr\xC3\xBC\xC3\x9F"
                           "e"}}
        << 500 << "Fehler: Das Feld \"text\" ist nicht im Zeichensatz Windows-1252 kodiert.";
    QTest::newRow("byte without a character")
        << post << kForm << Fields{{"text", "a\x81"}} << 500
        << "Fehler: Das Feld \"text\" ist nicht im Zeichensatz Windows-1252 kodiert.";
    QTest::newRow("broken escape") << post << kForm << Fields{{"text", "50%G5"}} << 500
                                   << "Fehler: Das Feld \"text\" enthält eine ungültige %-Kodierung.";
    // The value ends in a "%" with only one hex digit after it.
    QTest::newRow("cut escape at the end") << post << kForm << Fields{{"long", "false%2"}} << 500
                                           << "Fehler: Das Feld \"long\" enthält eine ungültige %-Kodierung.";
    QTest::newRow("bad version") << post << kForm << Fields{{"version", "1.0"}} << 500
                                 << "Fehler: Die Programmversion \"1.0\" ist ungültig.";
    QTest::newRow("wrong content type")
        << post << QByteArray("text/plain") << Fields{} << 500
        << "Fehler: Die Anfrage muss als application/x-www-form-urlencoded gesendet werden.";
    QTest::newRow("GET") << QByteArray("GET") << kForm << Fields{} << 500
                         << "Fehler: Nachrichten werden nur per POST angenommen.";
}

// Besides the exact answer, the balance must be unchanged and no message stored.
void tst_providerGateway::sendRefused() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, contentType);
    QFETCH(Fields, changes);
    QFETCH(int, balance);
    QFETCH(QString, answer);
    const QString email = freshAccount(balance);
    const QByteArray body = SendForm(email, m_password).apply(changes).body();
    const ProviderProcess::Response r =
        m_provider.request(method, "/smsv3/smsv3.php", body, {{"Content-Type", contentType}});
    QCOMPARE(r.status, 200);
    QCOMPARE(cp1252(r.body), answer);
    QVERIFY(!cp1252(r.body).contains(QStringLiteral("übermittelt")));
    QCOMPARE(m_provider.balance(email), balance);
    QCOMPARE(m_provider.messages(email).size(), 0);
}

// "%25", "%2B", "%26" and "%20" decode to "%", "+", "&" and blank, and the raw byte 0x80 gives
// "€". A raw "=", "#" and CRLF pass unchanged, and a raw "+" stays a plus rather than becoming a
// blank.
void tst_providerGateway::valueDecoding_data() {
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("text");
    QTest::newRow("blank as %20") << QByteArray("Hallo%20Welt") << QStringLiteral("Hallo Welt");
    QTest::newRow("percent, ampersand, plus")
        << QByteArray("50%25%20%2B%205%20\x80%20%26%20mehr") << QStringLiteral("50% + 5 € & mehr");
    QTest::newRow("raw = and #") << QByteArray("a=b#c==") << QStringLiteral("a=b#c==");
    QTest::newRow("raw umlauts and line break")
        << QByteArray("Gr\xFC\xDF\x65\r\nTsch\xFC\xDF") << QStringLiteral("Grüße\r\nTschüß");
    QTest::newRow("raw plus stays a plus") << QByteArray("1+1") << QStringLiteral("1+1");
}

// Also checks that "A%26B" becomes "A&B" and the "%20" in firma a single blank. The fresh account
// makes at(0) this row's message.
void tst_providerGateway::valueDecoding() {
    QFETCH(QByteArray, wire);
    QFETCH(QString, text);
    const QString email = freshAccount(100);
    const ProviderProcess::Response r =
        post("/smsv3/smsv3.php",
             SendForm(email, m_password).apply({{"text", wire}, {"empfaengername", "A%26B"}}).body());
    QVERIFY2(cp1252(r.body).contains(QStringLiteral("übermittelt")), r.body.constData());
    const QJsonObject fields = m_provider.messages(email).at(0)[QStringLiteral("fields")].toObject();
    QCOMPARE(fields[QStringLiteral("text")].toString(), text);
    QCOMPARE(fields[QStringLiteral("empfaengername")].toString(), QStringLiteral("A&B"));
    QCOMPARE(fields[QStringLiteral("firma")].toString(), QStringLiteral(" "));
}

// The same body with private=true is sent twice to one account. Only the first reply reports the
// new phonebook entry, and the second is a plain success.
void tst_providerGateway::phonebookFlagCreatesContactOnce() {
    const QString email = freshAccount(100);
    const QByteArray body = SendForm(email, m_password).apply({{"private", "true"}}).body();
    const QStringList first = cp1252(post("/smsv3/smsv3.php", body).body).split(QLatin1Char(';'));
    QVERIFY(first.contains(QStringLiteral("Der Telefonbucheintrag wurde angelegt.")));
    const QStringList second = cp1252(post("/smsv3/smsv3.php", body).body).split(QLatin1Char(';'));
    QVERIFY(second.first().endsWith(QStringLiteral("wurde erfolgreich an das Gateway übermittelt.")));
    QVERIFY(!second.join(QLatin1Char(';')).contains(QStringLiteral("angelegt")));
}

// Rules have five fields as in cron: minute, hour, day, month, weekday. The end is a count or a
// date. A one-off has rule "0" and end "0". An empty error means the job must be accepted.
void tst_providerGateway::scheduled_data() {
    QTest::addColumn<QByteArray>("term");
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::newRow("one-off") << QByteArray("2024-03-05%2014:30:00%20") << QByteArray("0") << QByteArray("0")
                             << "";
    QTest::newRow("daily, 10 times") << QByteArray("2024-03-05%2014:30:00")
                                     << QByteArray("30%2014%20*%20*%20*") << QByteArray("10") << "";
    QTest::newRow("workdays until a date")
        << QByteArray("2024-03-05%2009:05:00") << QByteArray("05%2009%20*%20*%201,2,3,4,5")
        << QByteArray("2024-12-31%2018:00:00") << "";
    QTest::newRow("second Tuesday") << QByteArray("2024-03-05%2014:30:00")
                                    << QByteArray("30%2014%208-14%20*%202") << QByteArray("5") << "";
    QTest::newRow("first Sunday in May") << QByteArray("2024-03-05%2014:30:00")
                                         << QByteArray("30%2014%201-7%205%200") << QByteArray("1") << "";
    // Two blanks in a row leave the day field empty; the error quotes the decoded rule.
    QTest::newRow("empty range field")
        << QByteArray("2024-03-05%2014:30:00") << QByteArray("30%2014%20%20*%202") << QByteArray("1")
        << "Fehler: Die Wiederholungsregel \"30 14  * 2\" ist ungültig.";
    QTest::newRow("minute out of range")
        << QByteArray("2024-03-05%2014:30:00") << QByteArray("75%2014%20*%20*%20*") << QByteArray("1")
        << "Fehler: Die Wiederholungsregel \"75 14 * * *\" ist ungültig.";
    // Month 13; the trailing "%20" is kept as a blank in the quoted start.
    QTest::newRow("no such date") << QByteArray("2024-13-05%2014:30:00%20") << QByteArray("0")
                                  << QByteArray("0")
                                  << "Fehler: Der Startzeitpunkt \"2024-13-05 14:30:00 \" ist ungültig.";
    QTest::newRow("end before start")
        << QByteArray("2024-03-05%2014:30:00") << QByteArray("30%2014%20*%20*%20*")
        << QByteArray("2024-03-01%2000:00:00") << "Fehler: Das Serienende liegt vor dem Start.";
    QTest::newRow("one-off with an end")
        << QByteArray("2024-03-05%2014:30:00%20") << QByteArray("0") << QByteArray("10")
        << "Fehler: Ein einmaliger Auftrag darf kein Serienende haben.";
    QTest::newRow("zero sendings") << QByteArray("2024-03-05%2014:30:00") << QByteArray("30%2014%20*%20*%20*")
                                   << QByteArray("0")
                                   << "Fehler: Die Anzahl der Sendungen muss mindestens 1 sein.";
}

// Replies add 1 credit, so each sending costs 11. An accepted job is stored with its fields
// decoded: only "%20" occurs in the data, so replacing it by a blank gives the expected values,
// trailing blanks included.
void tst_providerGateway::scheduled() {
    QFETCH(QByteArray, term);
    QFETCH(QByteArray, rule);
    QFETCH(QByteArray, end);
    QFETCH(QString, error);
    const QString email = freshAccount(100);
    const QByteArray body =
        SendForm(email, m_password)
            .apply({{"antwort", "true"}, {"term", term}, {"cronjobstring", rule}, {"enddate", end}})
            .body();
    const QString reply = cp1252(post("/cronjob/send_repeat.php", body).body);
    QCOMPARE(m_provider.balance(email), 100); // charged when the job runs, not when it is made
    if (!error.isEmpty()) {
        QCOMPARE(reply, error);
        QCOMPARE(m_provider.jobs(email).size(), 0);
        return;
    }
    const QStringList messages = reply.split(QLatin1Char(';'));
    QVERIFY2(messages.first().endsWith(QStringLiteral(" an 00491701234567 wurde angelegt.")),
             qPrintable(reply));
    QVERIFY(messages.contains(QStringLiteral("Kosten je Sendung: 11 Credits")));
    const QJsonArray jobs = m_provider.jobs(email);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0][QStringLiteral("term")].toString(),
             QString::fromLatin1(term).replace(QStringLiteral("%20"), QStringLiteral(" ")));
    QCOMPARE(jobs[0][QStringLiteral("cronjobstring")].toString(),
             QString::fromLatin1(rule).replace(QStringLiteral("%20"), QStringLiteral(" ")));
    QCOMPARE(jobs[0][QStringLiteral("enddate")].toString(),
             QString::fromLatin1(end).replace(QStringLiteral("%20"), QStringLiteral(" ")));
    QCOMPARE(jobs[0][QStringLiteral("text")].toString(), QStringLiteral("Hallo Welt"));
}

// 9 credits are below the 10 a single plain sending costs, so even a one-off job is refused. The
// form without apply() lacks the schedule fields and gets the missing "term" error; neither
// request stores a job.
void tst_providerGateway::scheduledNeedsCredit() {
    const QString email = freshAccount(9);
    const QByteArray body =
        SendForm(email, m_password)
            .apply({{"term", "2024-03-05%2014:30:00%20"}, {"cronjobstring", "0"}, {"enddate", "0"}})
            .body();
    QCOMPARE(cp1252(post("/cronjob/send_repeat.php", body).body),
             QStringLiteral(
                 "Fehler: Ihr Guthaben reicht für diesen Auftrag nicht aus. Benötigt je Sendung: 10 Credits, "
                 "vorhanden: 9 Credits."));
    QCOMPARE(cp1252(post("/cronjob/send_repeat.php", SendForm(email, m_password).body()).body),
             QStringLiteral("Fehler: Das Feld \"term\" fehlt in der Anfrage."));
    QCOMPARE(m_provider.jobs(email).size(), 0);
}

QTEST_GUILESS_MAIN(tst_providerGateway)
#include "tst_providerGateway.moc"
