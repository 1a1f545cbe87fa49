#include "platform/base/LogCategories.h"
#include "platform/base/LogSetup.h"

#include <QTest>
#include <QUrl>

// Log lines stay quiet unless debugging is asked for, and an address in a log line never
// carries what the gateway's queries hold (e-mail, password, message).
class tst_logging : public QObject {
    Q_OBJECT
private slots:
    void addressHidesSecrets_data();
    void addressHidesSecrets();
    void switchTurnsOnOwnCategoriesOnly();
    void environmentSwitch_data();
    void environmentSwitch();
};

void tst_logging::addressHidesSecrets_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("shown");
    QTest::newRow("balance query")
        << QStringLiteral("https://sms.velmora.example/sms/count.php?email=anna@example.de&pw=Geheim1")
        << QStringLiteral("https://sms.velmora.example/sms/count.php?…");
    QTest::newRow("user info") << QStringLiteral("http://vmup:Ladeweg@127.0.0.1:8080/update/velmora")
                               << QStringLiteral("http://127.0.0.1:8080/update/velmora");
    QTest::newRow("fragment") << QStringLiteral("http://127.0.0.1/hilfe/#pw=Geheim1")
                              << QStringLiteral("http://127.0.0.1/hilfe/");
    QTest::newRow("plain") << QStringLiteral("http://127.0.0.1:4711/smsv3/smsv3.php")
                           << QStringLiteral("http://127.0.0.1:4711/smsv3/smsv3.php");
}

void tst_logging::addressHidesSecrets() {
    QFETCH(QString, url);
    QFETCH(QString, shown);
    const QString text = LogCategories::address(QUrl(url));
    QCOMPARE(text, shown);
    QVERIFY(!text.contains(QStringLiteral("Geheim1")));
    QVERIFY(!text.contains(QStringLiteral("Ladeweg")));
}

void tst_logging::switchTurnsOnOwnCategoriesOnly() {
    QLoggingCategory qtInfo("qt.webenginecontext");
    LogSetup::apply(false);
    QVERIFY(!lcNet().isDebugEnabled());
    QVERIFY(!lcSend().isInfoEnabled());
    QVERIFY(lcSend().isWarningEnabled());
    QVERIFY(!qtInfo.isInfoEnabled());
    QVERIFY(qtInfo.isWarningEnabled());

    LogSetup::apply(true);
    for (const QLoggingCategory* c :
         {&lcStart(), &lcInstance(), &lcNet(), &lcSend(), &lcUpdate(), &lcWeb()}) {
        QVERIFY2(c->isDebugEnabled(), c->categoryName());
        QVERIFY(QByteArray(c->categoryName()).startsWith("velmora."));
    }
    QVERIFY(!qtInfo.isInfoEnabled());
    QVERIFY(!qtInfo.isDebugEnabled());
    LogSetup::apply(false);
}

void tst_logging::environmentSwitch_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("debug");
    QTest::newRow("unset") << QByteArray() << false;
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("yes") << QByteArray("ja") << true;
}

void tst_logging::environmentSwitch() {
    QFETCH(QByteArray, value);
    QFETCH(bool, debug);
    if (value.isNull())
        qunsetenv("VELMORA_DEBUG");
    else
        qputenv("VELMORA_DEBUG", value);
    QCOMPARE(LogSetup::debugRequestedByEnvironment(), debug);
    qunsetenv("VELMORA_DEBUG");
}

QTEST_GUILESS_MAIN(tst_logging)
#include "tst_logging.moc"
