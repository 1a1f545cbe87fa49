// Balance query, account check and account application, as plain GET requests whose answers
// the client reads as numbers.
#include "common/ProviderProcess.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

// Starts one provider shared by all slots and seeds two accounts in initTestCase for the data
// rows. applicationThenActivation adds an account, so its email is used nowhere else.
class tst_providerAccounts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void balance_data();
    void balance();
    void checkUser_data();
    void checkUser();
    void applicationRefused_data();
    void applicationRefused();
    void applicationThenActivation();

private:
    // Returns the body only for status 200, otherwise "HTTP <status>", for example "HTTP 404". A
    // wrong status thus shows up in the comparison and can never equal a numeric answer.
    QByteArray get(const QByteArray& target) {
        const ProviderProcess::Response r = m_provider.request("GET", target);
        return r.status == 200 ? r.body : QByteArray("HTTP ") + QByteArray::number(r.status);
    }
    // Builds a complete createUser target. The name and default street carry Windows-1252 escapes
    // ("%FC", "%DF"), strasse may be empty, and extra is appended after the last field for the
    // unknown-field row.
    static QByteArray application(const QByteArray& email, const QByteArray& strasse = "Hauptstra%DFe%201",
                                  const QByteArray& extra = QByteArray()) {
        return "/sms/createUser.php?name=M%FCller&vorname=Eva&firma=&email=" + email +
               "&telefon=&fax=&strasse=" + strasse +
               "&plz=12345&ort=Musterstadt&land=&gutschein=&referer=Velmora" + extra;
    }

    ProviderProcess m_provider;
};

// Runs before every _data function, so the accounts exist and the demo password can be read when
// the rows are built.
void tst_providerAccounts::initTestCase() {
    QVERIFY(m_provider.start());
    // A valid account with a balance of 0, so "0" can be told apart from the "-1" of an unknown
    // account.
    QVERIFY(m_provider.createAccount(QStringLiteral("leer@example.org"), QStringLiteral("x"), 0));
    // Email and password contain non-ASCII letters. The rows send them as single-byte escapes, and
    // the balance of 7 identifies a match.
    QVERIFY(m_provider.createAccount(QStringLiteral("gr\u00fc\u00dfe@example.org"),
                                     QStringLiteral("Gr\u00fc\u00dfe 1"), 7));
}

// A known account answers with its balance and anything else with "-1": an unknown, empty or
// missing email, an extra field, or an email escaped as UTF-8. The demo rows expect its balance of
// 500.
void tst_providerAccounts::balance_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("demo") << QByteArray("/sms/count.php?email=demo@velmora.example") << QByteArray("500");
    // Same address in upper case, which must still find the account.
    QTest::newRow("other case") << QByteArray("/sms/count.php?email=DEMO@velmora.example")
                                << QByteArray("500");
    QTest::newRow("zero") << QByteArray("/sms/count.php?email=leer@example.org") << QByteArray("0");
    QTest::newRow("umlaut in Windows-1252")
        << QByteArray("/sms/count.php?email=gr%FC%DFe@example.org") << QByteArray("7");
    QTest::newRow("unknown") << QByteArray("/sms/count.php?email=niemand@example.org") << QByteArray("-1");
    QTest::newRow("empty") << QByteArray("/sms/count.php?email=") << QByteArray("-1");
    QTest::newRow("no query") << QByteArray("/sms/count.php") << QByteArray("-1");
    // One unknown field is enough to refuse an otherwise valid query.
    QTest::newRow("unknown field") << QByteArray("/sms/count.php?email=demo@velmora.example&x=1")
                                   << QByteArray("-1");
    // The same address as the Windows-1252 row, escaped as UTF-8 bytes, must not match.
    QTest::newRow("UTF-8 escape") << QByteArray("/sms/count.php?email=gr%C3%BC%C3%9Fe@example.org")
                                  << QByteArray("-1");
}

void tst_providerAccounts::balance() {
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, answer);
    QCOMPARE(get(target), answer);
}

// Answers: "0" for a correct login, "1" for a wrong password or an unknown account, "2" when the
// password field is absent.
void tst_providerAccounts::checkUser_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("answer");
    const QByteArray demo = "/sms/checkUser.php?email=demo@velmora.example&password=";
    // The demo password comes from the running provider and is escaped with enc() before it goes
    // into the query.
    QTest::newRow("right") << demo + ProviderProcess::enc(m_provider.demoPassword()) << QByteArray("0");
    QTest::newRow("wrong password") << demo + "falsch" << QByteArray("1");
    QTest::newRow("unknown account") << QByteArray("/sms/checkUser.php?email=niemand@example.org&password=x")
                                     << QByteArray("1");
    // The account's password arrives as Windows-1252 escapes with "%20" for the blank, and must
    // match.
    QTest::newRow("Windows-1252 password")
        << QByteArray("/sms/checkUser.php?email=gr%FC%DFe@example.org&password=Gr%FC%DFe%201")
        << QByteArray("0");
    QTest::newRow("no password field")
        << QByteArray("/sms/checkUser.php?email=demo@velmora.example") << QByteArray("2");
}

void tst_providerAccounts::checkUser() {
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, answer);
    QCOMPARE(get(target), answer);
}

// Refusal codes: "2" for an existing account, "1" for an empty street, "3" for an address without
// "@", and "4" for an extra, missing or UTF-8-escaped field.
void tst_providerAccounts::applicationRefused_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("existing account") << application("demo@velmora.example") << QByteArray("2");
    QTest::newRow("empty street") << application("neu1@example.org", "") << QByteArray("1");
    QTest::newRow("not an address") << application("kein-at-zeichen") << QByteArray("3");
    QTest::newRow("unknown field") << application("neu2@example.org", "Weg%201", "&hobby=x")
                                   << QByteArray("4");
    // Only three fields, so the request fails on the missing ones, not on content.
    QTest::newRow("missing field") << QByteArray(
                                          "/sms/createUser.php?name=A&vorname=B&email=neu3@example.org")
                                   << QByteArray("4");
    QTest::newRow("UTF-8 escapes") << application("neu4@example.org", "Hauptstra%C3%9Fe") << QByteArray("4");
}

void tst_providerAccounts::applicationRefused() {
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, answer);
    QCOMPARE(get(target), answer);
}

// Applying twice shows the pending application already blocks a second one with "2". The account
// has no balance until its mailed password has been used. After a successful check, its balance
// query answers 50.
void tst_providerAccounts::applicationThenActivation() {
    QCOMPARE(get(application("eva@example.org")), QByteArray("0"));
    QCOMPARE(get(application("eva@example.org")), QByteArray("2"));

    // Pending: no balance yet, nothing can be sent.
    QCOMPARE(get("/sms/count.php?email=eva@example.org"), QByteArray("-1"));
    // The admin list must hold exactly this one pending application, with its fields decoded from
    // Windows-1252.
    const QJsonArray pending =
        QJsonDocument::fromJson(m_provider.adminRequest("GET", "/admin/applications").body).array();
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending[0][QStringLiteral("name")].toString(), QStringLiteral("M\u00fcller"));
    QCOMPARE(pending[0][QStringLiteral("strasse")].toString(), QStringLiteral("Hauptstra\u00dfe 1"));

    const QString mail = m_provider.mailFor(QStringLiteral("eva@example.org"));
    // Captures the run of non-blank characters after the mail's password sentence.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Kennwort f\u00fcr Velmora lautet: (\\S+)")).match(mail);
    QVERIFY2(m.hasMatch(), qPrintable(mail));
    QCOMPARE(get("/sms/checkUser.php?email=eva@example.org&password=falsch"), QByteArray("1"));
    // The captured password is sent as is, without percent-encoding.
    QCOMPARE(get("/sms/checkUser.php?email=eva@example.org&password=" + m.captured(1).toLatin1()),
             QByteArray("0"));
    // The same query that gave "-1" before the login now answers with the new balance.
    QCOMPARE(get("/sms/count.php?email=eva@example.org"), QByteArray("50"));
}

// Same GUI-less main and .moc include as the other test files.
QTEST_GUILESS_MAIN(tst_providerAccounts)
#include "tst_providerAccounts.moc"
