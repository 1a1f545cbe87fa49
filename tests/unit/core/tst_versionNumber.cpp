/*
 * Checks VersionNumber, which packs major, minor and revision into one qint32 as major·1,000,000 +
 * minor·1,000 + revision, and parses that form from update-server text. The compare slot parses
 * two strings and compares the packed numbers, while parseServerText pins down which texts are
 * accepted. ownNumberFromBuild ties the program's own number to the build constants.
 */
#include "core/VelmoraVersion.h"
#include "core/VersionNumber.h"

#include <QtTest>

// Version numbers as the update check and the updater compare them.
class tst_versionNumber : public QObject {
    Q_OBJECT
private slots:
    void fromParts_data() {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        QTest::addColumn<qint32>("number");
        // 2·1,000,000 + 4·1,000 + 92 = 2004092.
        QTest::newRow("2.4.92") << 2 << 4 << 92 << qint32(2004092);
        QTest::newRow("minor 33 does not overflow") << 1 << 33 << 0 << qint32(1033000);
        // Parts are not range-checked here: 1,000,000 + 2,000 + 1,500 = 1003500, the same number
        // as 1.3.500.
        QTest::newRow("revision carries") << 1 << 2 << 1500 << qint32(1003500);
    }
    void fromParts() {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, revision);
        QFETCH(qint32, number);
        QCOMPARE(VersionNumber::fromParts(major, minor, revision), number);
    }

    void compare_data() {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("order"); // sign of server - local
        QTest::newRow("3.1.0.27 vs 3.1.27") << "3.1.27"
                                            << "3.1.27" << 0;
        QTest::newRow("3.1.28 newer") << "3.1.27"
                                      << "3.1.28" << 1;
        QTest::newRow("3.2.0 vs 3.1.0.999") << "3.1.999"
                                            << "3.2.0" << 1;
        // 1.2.1500 packs to 1003500, above 1.3.0 at 1003000, so the server version counts as newer
        // despite its lower minor.
        QTest::newRow("1.2.1500 newer than 1.3.0") << "1.3.0"
                                                   << "1.2.1500" << 1;
        QTest::newRow("minor 33") << "1.33.0"
                                  << "1.32.999" << -1;
    }
    void compare() {
        QFETCH(QString, local);
        QFETCH(QString, server);
        QFETCH(int, order);
        qint32 l = 0;
        qint32 s = 0;
        QVERIFY(VersionNumber::parseServerText(local, &l));
        QVERIFY(VersionNumber::parseServerText(server, &s));
        // (s > l) - (s < l) yields -1, 0 or 1.
        QCOMPARE((s > l) - (s < l), order);
    }

    void parseServerText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint32>("number");
        QTest::newRow("three parts") << "1.0.2" << true << qint32(1000002);
        // Only the first three parts count; the fourth is dropped.
        QTest::newRow("more parts ignored") << "1.0.2.7" << true << qint32(1000002);
        QTest::newRow("trailing line break") << "2.4.92\r\n" << true << qint32(2004092);
        QTest::newRow("two parts") << "1.0" << false << qint32(0);
        QTest::newRow("empty") << "" << false << qint32(0);
        QTest::newRow("letters") << "1.a.2" << false << qint32(0);
        QTest::newRow("empty part") << "1..2" << false << qint32(0);
        // 40000 is above 32767, the largest signed 16-bit value, so a part that large is rejected.
        QTest::newRow("beyond 16 bits") << "1.0.40000" << false << qint32(0);
        // 2147·1,000,000 + 483·1,000 + 647 = 2147483647, the qint32 maximum; one more would
        // overflow and is refused.
        QTest::newRow("largest that fits") << "2147.483.647" << true << qint32(2147483647);
        QTest::newRow("one past 32 bits") << "2147.483.648" << false << qint32(0);
        // 3000·1,000,000 = 3,000,000,000, which exceeds the qint32 maximum of 2147483647.
        QTest::newRow("3000.0.0 does not fit") << "3000.0.0" << false << qint32(0);
        QTest::newRow("html page") << "<html>1.0.2</html>" << false << qint32(0);
    }
    void parseServerText() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint32, number);
        // n starts at 0, and every failing row expects 0 afterwards.
        qint32 n = 0;
        QCOMPARE(VersionNumber::parseServerText(text, &n), ok);
        QCOMPARE(n, number);
    }

    void ownNumberFromBuild() {
        QCOMPARE(
            VersionNumber::ownNumber(),
            VersionNumber::fromParts(VelmoraVersion::Major, VelmoraVersion::Minor, VelmoraVersion::Revision));
    }
};

QTEST_GUILESS_MAIN(tst_versionNumber)
#include "tst_versionNumber.moc"
