// The provider's pages: their login from the address, the link forms the client catches
// ("telefon://", "gruppe://" in both spellings, "close://"), the group files behind the links,
// and the forms of the shop, the job list and the phonebook.
#include "common/ProviderProcess.h"

#include <QRegularExpression>
#include <QtTest>

class tst_providerPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pageContent_data();
    void pageContent();
    void loginRefused_data();
    void loginRefused();
    void groupFile();
    void shopAddsCredits_data();
    void shopAddsCredits();
    void jobListDeletesOwnJobsOnly();
    void phonebookForm();

private:
    // Sends a GET and returns the body decoded as UTF-8. The status goes through the optional
    // out-pointer; pass nullptr when only the body matters.
    QString page(const QByteArray& target, int* status = nullptr) {
        const ProviderProcess::Response r = m_provider.request("GET", target);
        if (status)
            *status = r.status;
        return QString::fromUtf8(r.body);
    }
    // The status is dropped here, so callers judge the outcome from the returned HTML or from the
    // provider's stored state.
    QString postForm(const QByteArray& path, const QByteArray& body) {
        return QString::fromUtf8(
            m_provider.request("POST", path, body, {{"Content-Type", "application/x-www-form-urlencoded"}})
                .body);
    }
    // Returns the hex value of the hidden "sitzung" field. It returns an empty array when the page
    // has none, as after a refused login.
    static QByteArray session(const QString& html) {
        return QRegularExpression(QStringLiteral("name=\"sitzung\" value=\"([0-9a-f]+)\""))
            .match(html)
            .captured(1)
            .toLatin1();
    }
    QByteArray login(const char* passwordName) const {
        return "?email=demo@velmora.example&" + QByteArray(passwordName) + '=' +
               ProviderProcess::enc(m_provider.demoPassword());
    }

    ProviderProcess m_provider;
    // Set from addGroup in initTestCase, which QtTest runs before any data function, so
    // pageContent_data and groupFile can build their targets from it.
    QString m_groupFile;
};

void tst_providerPages::initTestCase() {
    QVERIFY(m_provider.start());
    const QString demo = m_provider.demoEmail();
    // The number is stored unbroken, and the phonebook row expects it rendered as
    // "00491520/9876543", split after the area code.
    QVERIFY(m_provider.addContact(demo, QStringLiteral("Lena 1520"), QStringLiteral("004915209876543")));
    // The neighbour's password "n" is reused by jobListDeletesOwnJobsOnly to log in as a second
    // user.
    QVERIFY(m_provider.createAccount(QStringLiteral("nachbar@example.org"), QStringLiteral("n"), 100));
    // Otto is added with the last flag true and Paula with it false. The phonebook row expects
    // Otto on the demo user's page and Paula absent, so the flag decides whether other users see
    // the contact.
    QVERIFY(m_provider.addContact(QStringLiteral("nachbar@example.org"),
                                  QStringLiteral("Otto \u00d6ffentlich"), QStringLiteral("00491511111111"),
                                  true));
    QVERIFY(m_provider.addContact(QStringLiteral("nachbar@example.org"), QStringLiteral("Paula Privat"),
                                  QStringLiteral("00491512222222"), false));
    // Two full records, then a short line "ab" and an empty string. groupFile expects only the two
    // full records in the served file.
    m_groupFile =
        m_provider.addGroup(demo, QStringLiteral("Verein"),
                            {QStringLiteral("J\u00fcrgen Wei\u00df;00491701111111;Montag;\u20ac 5;"),
                             QStringLiteral("Ida;01702222222;;;"), QStringLiteral("ab"), QString()});
    QVERIFY(!m_groupFile.isEmpty());
}

void tst_providerPages::pageContent_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QStringList>("present");
    // Strings that must not occur anywhere in the page.
    QTest::addColumn<QStringList>("absent");
    // The phonebook must not echo a password field, and Otto's Ö must appear percent-encoded as
    // UTF-8 (%C3%96).
    QTest::newRow("phonebook") << "/telefonbuch/telefonbuch.php" + login("passwort")
                               << QStringList{"href=\"telefon://Anna%20Beispiel@0049170/1234567\"",
                                              "href=\"telefon://Lena%201520@00491520/9876543\"",
                                              "href=\"telefon://Clara%20Probe@0043664/1234567\"",
                                              "href=\"telefon://Dieter%20Schweizer@004179/1234567\"",
                                              "href=\"telefon://Emma%20Weltweit@0033612345678\"",
                                              "href=\"telefon://Otto%20%C3%96ffentlich@0049151/1111111\"",
                                              "href=\"close://\"",
                                              "<!DOCTYPE html>"}
                               << QStringList{"Paula", "name=\"passwort\""};
    QTest::newRow("groups") << "/sms/gruppenv2/gruppenv2.php" + login("passwort")
                            << QStringList{"href=\"http://gruppe//kunden-", "href=\"http://gruppe://kunden-",
                                           "href=\"http://gruppe//" + m_groupFile + "\"",
                                           "href=\"http://gruppe://" + m_groupFile + "\"",
                                           "href=\"close://\""}
                            << QStringList{};
    QTest::newRow("shop with the dialog colour")
        << "/sms/buyCredits.php" + login("passwort") + "&backcolor=D4D0C8"
        << QStringList{"background:#D4D0C8", "500 Credits", "href=\"close://\""} << QStringList{};
    // A colour that is not plain hex falls back to FFFFFF, and the raw value must never be echoed
    // into the page.
    QTest::newRow("shop with a bad colour") << "/sms/buyCredits.php" + login("passwort") + "&backcolor=red;x"
                                            << QStringList{"background:#FFFFFF"} << QStringList{"red;x"};
    // Unlike the other pages, the job list offers no close link.
    QTest::newRow("job list") << "/terminversand/deleteSMS.php" + login("kennwort") + "&backcolor=FFFFFF"
                              << QStringList{"Es sind keine Aufträge vorhanden."} << QStringList{"close://"};
    QTest::newRow("news") << QByteArray("/news.htm") << QStringList{"href=\"close://\"", "Ausgabe Nr. 1"}
                          << QStringList{};
    QTest::newRow("terms") << QByteArray("/sms_agb/sms_agb.htm")
                           << QStringList{"Allgemeine Geschäftsbedingungen"} << QStringList{};
    QTest::newRow("help") << QByteArray("/hilfe/") << QStringList{"Online Hilfe"} << QStringList{};
    QTest::newRow("home") << QByteArray("/") << QStringList{"href=\"/hilfe/\""} << QStringList{};
}

void tst_providerPages::pageContent() {
    QFETCH(QByteArray, target);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    int status = 0;
    const QString html = page(target, &status);
    QCOMPARE(status, 200);
    // Each missing string is named in its own failure message.
    for (const QString& p : present)
        QVERIFY2(html.contains(p), qPrintable(p));
    for (const QString& a : absent)
        QVERIFY2(!html.contains(a), qPrintable(a));
}

void tst_providerPages::loginRefused_data() {
    QTest::addColumn<QByteArray>("target");
    // Whether the refusal page still offers the close link; the job list's refusals do not.
    QTest::addColumn<bool>("closeLink");
    QTest::newRow("phonebook") << QByteArray(
                                      "/telefonbuch/telefonbuch.php?email=demo@velmora.example&passwort=x")
                               << true;
    QTest::newRow("groups") << QByteArray("/sms/gruppenv2/gruppenv2.php?email=demo@velmora.example&passwort=")
                            << true;
    QTest::newRow("shop") << QByteArray(
                                 "/sms/buyCredits.php?email=niemand@example.org&passwort=x&backcolor=FFFFFF")
                          << true;
    QTest::newRow("job list") << QByteArray(
                                     "/terminversand/deleteSMS.php?email=demo@velmora.example&kennwort=x")
                              << false;
    // The job list refuses the correct password when it is sent under "passwort" instead of
    // "kennwort".
    QTest::newRow("password under the other name")
        << "/terminversand/deleteSMS.php" + login("passwort") << false;
}

void tst_providerPages::loginRefused() {
    QFETCH(QByteArray, target);
    QFETCH(bool, closeLink);
    const QString html = page(target);
    QVERIFY(html.contains(QStringLiteral("Anmeldung fehlgeschlagen")));
    QCOMPARE(html.contains(QStringLiteral("href=\"close://\"")), closeLink);
    // A refused login must not leak any phonebook link.
    QVERIFY(!html.contains(QStringLiteral("telefon://")));
}

void tst_providerPages::groupFile() {
    const ProviderProcess::Response r = m_provider.request("GET", "/sms/gruppenv2/" + m_groupFile.toLatin1());
    QCOMPARE(r.status, 200);
    QVERIFY(r.head.contains("charset=windows-1252"));
    // In windows-1252 ü is FC, ß is DF and € is 80. Each record ends in CRLF, and neither "ab" nor
    // the empty line is served.
    QCOMPARE(r.body, QByteArray("J\xFCrgen Wei\xDF;00491701111111;Montag;\x80 5;\r\nIda;01702222222;;;\r\n"));

    // An unknown name, an encoded slash and a plain "../" path must each answer 404.
    for (const QByteArray& bad :
         {QByteArray("/sms/gruppenv2/unbekannt.msms"), QByteArray("/sms/gruppenv2/..%2Fprovider.sqlite"),
          QByteArray("/sms/gruppenv2/../../provider.sqlite")})
        QCOMPARE(m_provider.request("GET", bad).status, 404);
}

void tst_providerPages::shopAddsCredits_data() {
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<int>("added");
    // A forged session is 48 'a's, the same length as a real token, so only its value is wrong.
    QTest::addColumn<bool>("validSession");
    QTest::newRow("500") << QByteArray("500") << 500 << true;
    QTest::newRow("not offered") << QByteArray("123") << 0 << true;
    QTest::newRow("forged session") << QByteArray("500") << 0 << false;
}

void tst_providerPages::shopAddsCredits() {
    QFETCH(QByteArray, package);
    QFETCH(int, added);
    QFETCH(bool, validSession);
    // The expected balance afterwards is before + added. For example, package "123" is not
    // offered, so the balance stays at before.
    const int before = m_provider.balance(m_provider.demoEmail());
    // Each valid row fetches a fresh session from a logged-in GET of the shop.
    const QByteArray token =
        validSession ? session(page("/sms/buyCredits.php" + login("passwort"))) : QByteArray(48, 'a');
    QVERIFY(!token.isEmpty());
    const QString html =
        postForm("/sms/buyCredits.php", "sitzung=" + token + "&backcolor=D4D0C8&paket=" + package);
    QCOMPARE(m_provider.balance(m_provider.demoEmail()), before + added);
    // The message is fixed at 500 because the "500" row is the only one that adds credits.
    if (added > 0)
        QVERIFY(html.contains(QStringLiteral("Es wurden 500 Credits gutgeschrieben.")));
    if (!validSession)
        QVERIFY(html.contains(QStringLiteral("Sitzung ist abgelaufen")));
    QVERIFY(html.contains(QStringLiteral("href=\"close://\"")));
}

void tst_providerPages::jobListDeletesOwnJobsOnly() {
    // Posts a repeating job as the given user. The reply is ignored, and the outcome is checked
    // through jobs(). The list page later shows cronjobstring "00 08 * * 1" and enddate 3 as "nach
    // 3 Sendungen".
    auto schedule = [this](const QByteArray& email, const QByteArray& password) {
        const QByteArray body =
            "email=" + email + "&kennwort=" + ProviderProcess::enc(QString::fromLatin1(password)) +
            "&firma=%20&empfaenger=00491701234567&empfaengername=Anna&private=false&public=false"
            "&version=1.0.1&text=Termin%20morgen&absenderkennung=false&absender=&statusmeldung=false"
            "&antwort=false&einlieferung=false&referer=Velmora&term=2030-01-02%2008:00:00"
            "&cronjobstring=00%2008%20*%20*%201&enddate=3&long=false";
        m_provider.request("POST", "/cronjob/send_repeat.php", body,
                           {{"Content-Type", "application/x-www-form-urlencoded"}});
    };
    schedule("demo@velmora.example", m_provider.demoPassword().toLatin1());
    schedule("nachbar@example.org", "n");
    // The neighbour's job is filed under the other account, so the demo user has exactly one.
    const QJsonArray jobs = m_provider.jobs(m_provider.demoEmail());
    QCOMPARE(jobs.size(), 1);
    const QByteArray id = QByteArray::number(jobs[0][QStringLiteral("id")].toInteger());

    const QString list = page("/terminversand/deleteSMS.php" + login("kennwort") + "&backcolor=FFFFFF");
    QVERIFY(list.contains(QStringLiteral("Termin morgen")));
    QVERIFY(list.contains(QStringLiteral("00 08 * * 1")));
    QVERIFY(list.contains(QStringLiteral("nach 3 Sendungen")));

    // The neighbour's own session tries to delete the demo user's job; the page must say it is not
    // found, and the count stays at 1.
    const QString other = page("/terminversand/deleteSMS.php?email=nachbar@example.org&kennwort=n");
    const QString refused =
        postForm("/terminversand/deleteSMS.php", "sitzung=" + session(other) + "&auftrag=" + id);
    QVERIFY(refused.contains(QStringLiteral("Der Auftrag wurde nicht gefunden.")));
    QCOMPARE(m_provider.jobs(m_provider.demoEmail()).size(), 1);

    // The session handed out with the demo user's list deletes the job, and the reply already
    // shows the emptied list.
    const QString done =
        postForm("/terminversand/deleteSMS.php", "sitzung=" + session(list) + "&auftrag=" + id);
    QVERIFY(done.contains(QStringLiteral("Der Auftrag Nr. %1 wurde gelöscht.").arg(QString::fromLatin1(id))));
    QVERIFY(done.contains(QStringLiteral("Es sind keine Aufträge vorhanden.")));
    QCOMPARE(m_provider.jobs(m_provider.demoEmail()).size(), 0);
}

void tst_providerPages::phonebookForm() {
    const QString html = page("/telefonbuch/telefonbuch.php" + login("passwort"));
    const QByteArray token = session(html);
    // In the form body "+" decodes to a space, and the page must render the number as
    // "0049171/5555555".
    QString after = postForm("/telefonbuch/telefonbuch.php",
                             "sitzung=" + token +
                                 "&aktion=neu&name=Neu+Kontakt&nummer=0049+171+5555555&sichtbarkeit=privat");
    QVERIFY(after.contains(QStringLiteral("href=\"telefon://Neu%20Kontakt@0049171/5555555\"")));
    // A number without the international prefix is refused, and no contact link is made for it.
    after = postForm("/telefonbuch/telefonbuch.php",
                     "sitzung=" + token + "&aktion=neu&name=Falsch&nummer=0171555");
    QVERIFY(after.contains(QStringLiteral("internationaler Vorwahl")));
    QVERIFY(!after.contains(QStringLiteral("Falsch@")));
}

QTEST_GUILESS_MAIN(tst_providerPages)
#include "tst_providerPages.moc"
