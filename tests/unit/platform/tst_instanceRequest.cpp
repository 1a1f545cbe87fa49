#include "platform/base/InstanceRequest.h"

#include <QtTest>

// What a later start may ask of the running client: come forward, or open one list file.
// Lines from anyone else on the socket open nothing.
class tst_instanceRequest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << QStringLiteral("/home/anna/kunden.msms");
        QTest::newRow("blanks and umlauts") << QStringLiteral("/home/anna/Kunden März 2026.msms");
        QTest::newRow("semicolon and quote") << QStringLiteral("/tmp/a;b\"c.msms");
    }
    void roundTrip() {
        QFETCH(QString, path);
        QString parsed = QStringLiteral("x");
        QVERIFY(InstanceRequest::parse(InstanceRequest::open(path), &parsed));
        QCOMPARE(parsed, path);
        QVERIFY(InstanceRequest::parse(InstanceRequest::raise(), &parsed));
        QCOMPARE(parsed, QString());
    }

    void refused_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unknown word") << QByteArray("quit\n");
        QTest::newRow("raise without line end") << QByteArray("raise");
        QTest::newRow("open without path") << QByteArray("open \n");
        QTest::newRow("not base64") << QByteArray("open ***\n");
        QTest::newRow("relative path") << ("open " + QByteArray("kunden.msms").toBase64() + "\n");
        QTest::newRow("path with line break") << ("open " + QByteArray("/tmp/a\nb").toBase64() + "\n");
        QTest::newRow("path with NUL") << ("open " + QByteArray("/tmp/a\0b", 8).toBase64() + "\n");
        QTest::newRow("too long") << ("open " + QByteArray(InstanceRequest::kMaxLine, 'A') + "\n");
    }
    void refused() {
        QFETCH(QByteArray, line);
        QString path = QStringLiteral("x");
        QVERIFY(!InstanceRequest::parse(line, &path));
        QCOMPARE(path, QString());
    }
};

QTEST_GUILESS_MAIN(tst_instanceRequest)
#include "tst_instanceRequest.moc"
