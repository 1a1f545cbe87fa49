/*
 * Checks how ProxyConfig turns the stored proxy options (access type, address and port text) into
 * the access type, proxy host, port and host:port text for the HTTP client. values calls the forms
 * that take the three texts directly, row by row. fromOptions drives the argument-free forms
 * through the mOptionen singleton, after deleting the settings file and resetting the singleton.
 */
#include "core/ProxyConfig.h"
#include "core/ToolRegistry.h"
#include "core/mOptionen.h"

#include <QFile>
#include <QtTest>

// From the stored proxy options to the HTTP client's access type and proxy address.
class tst_proxyConfig : public QObject {
    Q_OBJECT
private slots:
    void values_data() {
        QTest::addColumn<QString>("accessType");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("portNumber");
        QTest::addColumn<QString>("proxy");
        // Host and port are used only when the access type is 2; otherwise they come back as ""
        // and 0, and httpProxy joins them into ":0".
        QTest::newRow("fresh") << ""
                               << ""
                               << "" << 0 << "" << 0 << ":0";
        QTest::newRow("system") << "0"
                                << "p.local"
                                << "3128" << 0 << "" << 0 << ":0";
        QTest::newRow("own proxy") << "2"
                                   << "p.local"
                                   << "3128" << 2 << "p.local" << 3128 << "p.local:3128";
        // Access type 1 ignores both address and port.
        QTest::newRow("direct ignores address") << "1"
                                                << "p.local"
                                                << "3128" << 1 << "" << 0 << ":0";
        // A port that is not numeric becomes 0 while the host is still used.
        QTest::newRow("port not numeric") << "2"
                                          << "p.local"
                                          << "abc" << 2 << "p.local" << 0 << "p.local:0";
        // 40000 is above the qint16 range yet kept, so the port is not read as a 16-bit signed
        // number; 70000, beyond 65535, gives 0.
        QTest::newRow("port above 16-bit signed") << "2"
                                                  << "p.local"
                                                  << "40000" << 2 << "p.local" << 40000 << "p.local:40000";
        QTest::newRow("port beyond range") << "2"
                                           << "p.local"
                                           << "70000" << 2 << "p.local" << 0 << "p.local:0";
        QTest::newRow("type not numeric") << "x"
                                          << "p.local"
                                          << "3128" << 0 << "" << 0 << ":0";
        // " 2" still parses to access type 2, but host and port need the text to be exactly "2".
        QTest::newRow("own proxy must be exactly 2") << " 2"
                                                     << "p.local"
                                                     << "3128" << 2 << "" << 0 << ":0";
    }
    void values() {
        QFETCH(QString, accessType);
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(int, type);
        QFETCH(QString, host);
        QFETCH(int, portNumber);
        QFETCH(QString, proxy);
        QCOMPARE(ProxyConfig::httpAccessType(accessType), type);
        QCOMPARE(ProxyConfig::httpProxyHost(accessType, address), host);
        QCOMPARE(ProxyConfig::httpProxyPort(accessType, port), portNumber);
        QCOMPARE(ProxyConfig::httpProxy(accessType, address, port), proxy);
    }

    void fromOptions() {
        // The file goes first so that the reset singleton starts without stored proxy values,
        // which the two checks below expect.
        QFile::remove(ToolRegistry::settingsFilePath());
        mOptionen::resetForTests();
        QCOMPARE(ProxyConfig::httpAccessType(), 0);
        QCOMPARE(ProxyConfig::httpProxy(), QString(":0"));
        cOptionen& o = mOptionen::instance();
        // Changing the instance is enough for the argument-free forms; no save is needed.
        o.setProxyAccessType("2");
        o.setProxyAddress("proxy.example");
        o.setProxyPort("8080");
        QCOMPARE(ProxyConfig::httpAccessType(), 2);
        QCOMPARE(ProxyConfig::httpProxyHost(), QString("proxy.example"));
        QCOMPARE(ProxyConfig::httpProxyPort(), 8080);
        QCOMPARE(ProxyConfig::httpProxy(), QString("proxy.example:8080"));
    }
};

QTEST_GUILESS_MAIN(tst_proxyConfig)
#include "tst_proxyConfig.moc"
