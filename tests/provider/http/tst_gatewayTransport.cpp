// The gateway's POST over HTTPS and through proxies, end to end: the stand-in serves TLS with
// certificates from an authority made for this run (trusted as the test's default CA), tinyproxy
// tunnels with CONNECT and asks for a login, microsocks is the SOCKS5 proxy of the system.
#include "TlsTerminator.h"
#include "common/ProviderProcess.h"
#include "common/TinyProxy.h"
#include "send/SendEngine.h"

#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Shares one certificate directory, one provider started with the "good" certificate, two
// tinyproxy instances and a microsocks process across all test slots. initTestCase builds them in
// a fixed order, and init and cleanup reset the received bodies and the proxy variables between
// tests.
class tst_gatewayTransport : public QObject {
    Q_OBJECT
private:
    // Filled by the certificate script with ca.pem and a "<name>-cert.pem"/"<name>-key.pem" pair
    // for each name the tests use ("good", "expired", "wronghost", "stranger").
    QTemporaryDir m_certs;
    // Shared by every slot except certificates(), which starts a provider of its own for each row.
    // Other tests only count what it got after init() cleared it.
    ProviderProcess m_provider; // a valid certificate
    // The CONNECT-tunnelling proxy without a login, started with no arguments in initTestCase.
    TinyProxy m_openProxy;
    TinyProxy m_loginProxy;
    // Started by startSocks and stopped only in cleanupTestCase, so it serves every row of
    // proxies().
    QProcess m_socks;
    // Stays 0 until startSocks picks a free port; it then fills the "%socks" placeholder.
    quint16 m_socksPort = 0;

    // Turns a certificate name into the provider's TLS options: "good" gives --tls-cert
    // <dir>/good-cert.pem and --tls-key <dir>/good-key.pem. This needs the script in initTestCase
    // to have run.
    QStringList tlsArgs(const QString& name) const {
        return {QStringLiteral("--tls-cert"), m_certs.filePath(name + QStringLiteral("-cert.pem")),
                QStringLiteral("--tls-key"), m_certs.filePath(name + QStringLiteral("-key.pem"))};
    }

    // Keeps the SendSMS path and only exchanges the plain base for the TLS base. For example, a
    // URL under baseUrl() becomes the same path under tlsBaseUrl().
    static QString sendUrl(const ProviderProcess& p, bool tls) {
        QString url = p.url(QStringLiteral("SendSMS"));
        if (tls)
            url.replace(p.baseUrl(), p.tlsBaseUrl());
        return url;
    }

    // Posts count requests the way a bulk run does and collects how each ended.
    static void sendAll(SendEngine& engine, const QString& url, int count,
                        QList<GatewayPoster::Result>* out) {
        // Connected before anything is queued so that no finished signal can be missed. Results
        // are appended as they arrive, and the engine as context object drops the lambda together
        // with the engine.
        QObject::connect(
            &engine, &SendEngine::requestFinished, &engine,
            [out](quint64, SendEngine::Kind, const GatewayPoster::Result& r) { out->append(r); });
        // Called with the target URL before the first enqueue. proxies() sets its environment
        // variable before it creates the engine, so the variable is already in place here.
        engine.resolveProxyFor(url);
        // Each body ends in the loop index ("Nr%200", "Nr%201", …), so the bodies differ; "%40"
        // and "%20" are the encoded "@" and blank.
        for (int i = 0; i < count; ++i)
            engine.enqueue(url, "email=demo%40velmora.example&text=Nr%20" + QByteArray::number(i), "",
                           SendEngine::Kind::Bulk);
        // Spins the event loop for up to 30 s. On timeout the comparison fails and returns only
        // from sendAll, which is why every caller checks QTest::currentTestFailed() before
        // touching the results.
        QTRY_COMPARE_WITH_TIMEOUT(out->size(), count, 30000);
    }

    // Returns false when microsocks is not on the PATH, so initTestCase can fail with the install
    // hint instead of a later time-out.
    bool startSocks() {
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("microsocks"));
        if (exe.isEmpty())
            return false;
        // Chosen before the process starts, because the port must be passed on its command line.
        m_socksPort = TinyProxy::freePort();
        // Its outgoing connections come from 127.0.0.2, so the stand-in's log shows the way taken.
        m_socks.setProcessChannelMode(QProcess::MergedChannels);
        m_socks.start(exe, {QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                            QString::number(m_socksPort), QStringLiteral("-b"), QStringLiteral("127.0.0.2")});
        // Both conditions must hold: the process started within 5 s, and awaitListening, given the
        // merged output set above, sees the port listening.
        return m_socks.waitForStarted(5000) && TinyProxy::awaitListening(m_socks, m_socksPort);
    }

private slots:
    // The order matters. The certificates must exist before the provider opens TLS with them. The
    // CA must be in the default configuration before any TLS connection is made. Any failed check
    // here aborts the whole test case.
    void initTestCase() {
        QVERIFY(m_certs.isValid());
        QProcess make;
        make.setProcessChannelMode(QProcess::ForwardedChannels);
        // The script path is built at compile time from VELMORA_SOURCE_DIR. The script gets the
        // temporary directory as its only argument, and its output is forwarded into the test log.
        make.start(QStringLiteral("bash"),
                   {QStringLiteral(VELMORA_SOURCE_DIR "/tests/common/make-test-certs.sh"), m_certs.path()});
        // The wait returns false after 60 s, so a hanging script fails here rather than blocking.
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);
        // The test's own trust store, as a system administrator would add a company CA; the
        // product checks certificates as always.
        QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
        // Reads every certificate in the PEM file and adds it to this copy of the configuration.
        trust.addCaCertificates(m_certs.filePath(QStringLiteral("ca.pem")));
        // defaultConfiguration() returned a copy, so the CA only takes effect once the copy is set
        // back as the default for connections made afterwards.
        QSslConfiguration::setDefaultConfiguration(trust);

        QVERIFY(m_provider.start(tlsArgs(QStringLiteral("good"))));
        // The TLS tests depend on this base URL, because sendUrl swaps it in.
        QVERIFY(!m_provider.tlsBaseUrl().isEmpty());
        QVERIFY2(m_openProxy.start(), "tinyproxy must be installed (scripts/install-deps)");
        // The proxies() rows that should pass use this exact user and password; the refused row
        // changes only the password.
        QVERIFY(m_loginProxy.start(QStringLiteral("vmproxy"), QStringLiteral("Geheim7")));
        QVERIFY2(startSocks(), "microsocks must be installed (scripts/install-deps)");
    }

    // Only microsocks is stopped here. terminate() sends SIGTERM and the wait is bounded at 5 s.
    void cleanupTestCase() {
        if (m_socks.state() != QProcess::NotRunning) {
            m_socks.terminate();
            m_socks.waitForFinished(5000);
        }
    }

    // Clears bodies left by earlier tests, so counts such as 25 in bulkRunOneHandshake refer to
    // the current test alone.
    void init() { m_provider.clearReceived(); }
    // proxies() may set either variable for a row; unsetting both keeps later rows and tests from
    // inheriting a system proxy.
    void cleanup() {
        qunsetenv("http_proxy");
        qunsetenv("https_proxy");
    }

    // Sent once with a certificate the system trusts; otherwise nothing reaches the stand-in,
    // and the message names the cause.
    void certificates_data() {
        // "cert" names the certificate pair to serve. "cause" is the part the error must contain,
        // and an empty cause means the send must succeed.
        QTest::addColumn<QString>("cert");
        QTest::addColumn<QString>("cause");
        QTest::newRow("valid") << QStringLiteral("good") << QString();
        QTest::newRow("expired") << QStringLiteral("expired") << QStringLiteral("abgelaufen");
        QTest::newRow("wrong host name")
            << QStringLiteral("wronghost") << QStringLiteral("gilt nicht für die Adresse „127.0.0.1“");
        QTest::newRow("unknown authority")
            << QStringLiteral("stranger") << QStringLiteral("keiner vertrauenswürdigen");
    }
    // Each row needs its own certificate, so it starts a fresh provider and leaves the shared
    // "good" one untouched.
    void certificates() {
        QFETCH(QString, cert);
        QFETCH(QString, cause);
        // Local, so it ends with the row; its handshake count starts at zero.
        ProviderProcess provider;
        QVERIFY(provider.start(tlsArgs(cert)));
        SendEngine engine;
        // Same access settings as the other TLS tests: type 1 with no proxy name.
        engine.setAccess(1, QString());
        QList<GatewayPoster::Result> results;
        sendAll(engine, sendUrl(provider, true), 1, &results);
        // After a timed-out sendAll the result list may be empty, and first() must not be reached.
        if (QTest::currentTestFailed())
            return;
        const GatewayPoster::Result& r = results.first();
        // Exactly one handshake in every row, whether it succeeds or not: the client attempts it
        // once and does not retry after a failure.
        QCOMPARE(provider.tlsHandshakes(), 1);
        if (cause.isEmpty()) {
            QVERIFY2(r.complete && r.status == 200, qPrintable(r.error));
            QCOMPARE(provider.receivedBodies(QStringLiteral("SendSMS")).size(), 1);
            return;
        }
        // A refused certificate must leave the result neither complete nor written. The provider
        // must have received no body, and the error must be the fixed sentence followed by the
        // row's cause.
        QVERIFY(!r.complete);
        QVERIFY(!r.written);
        QVERIFY2(r.error.startsWith(QStringLiteral("Keine sichere Verbindung zum SMS Gateway möglich.")),
                 qPrintable(r.error));
        QVERIFY2(r.error.contains(cause), qPrintable(r.error));
        QVERIFY(provider.receivedBodies(QStringLiteral("SendSMS")).isEmpty());
    }

    // A bulk run keeps its connection: one TLS handshake for all its messages.
    void bulkRunOneHandshake() {
        // The shared provider keeps counting handshakes across tests, so only the difference from
        // this snapshot is checked.
        const int before = m_provider.tlsHandshakes();
        SendEngine engine;
        engine.setAccess(1, QString());
        QList<GatewayPoster::Result> results;
        sendAll(engine, sendUrl(m_provider, true), 25, &results);
        if (QTest::currentTestFailed())
            return;
        for (const GatewayPoster::Result& r : results)
            QVERIFY2(r.complete && r.status == 200, qPrintable(r.error));
        QCOMPARE(m_provider.receivedBodies(QStringLiteral("SendSMS")).size(), 25);
        // All 25 queued requests must travel over a single client connection.
        QCOMPARE(engine.poster().connectionsOpened(), 1);
        // The provider must also have seen just one handshake for the 25 requests.
        QCOMPARE(m_provider.tlsHandshakes() - before, 1);
    }

    // A gateway front end that closes each connection after its answer: every further request
    // needs a connection of its own, which resumes the TLS session instead of a full handshake.
    void newConnectionResumesSession() {
        // A TLS front end with the "good" certificate, forwarding to the shared provider's plain
        // port; the message shows its error if it cannot start.
        TlsTerminator frontEnd;
        QVERIFY2(frontEnd.start(m_certs.filePath(QStringLiteral("good-cert.pem")),
                                m_certs.filePath(QStringLiteral("good-key.pem")), m_provider.port()),
                 qPrintable(frontEnd.error()));
        SendEngine engine;
        engine.setAccess(1, QString());
        QList<GatewayPoster::Result> results;
        QString url = m_provider.url(QStringLiteral("SendSMS"));
        url.replace(m_provider.baseUrl(), QStringLiteral("https://127.0.0.1:%1").arg(frontEnd.port()));
        sendAll(engine, url, 4, &results);
        if (QTest::currentTestFailed())
            return;
        for (const GatewayPoster::Result& r : results)
            QVERIFY2(r.complete && r.status == 200, qPrintable(r.error));
        QCOMPARE(m_provider.receivedBodies(QStringLiteral("SendSMS")).size(), 4);
        // Four requests give four connections, because the front end closes each one after its
        // answer.
        QCOMPARE(engine.poster().connectionsOpened(), 4);
        // One entry per connection in order: "." for the first and "r" for each of the three later
        // ones. The retrying comparison allows for the front end recording them late.
        QTRY_COMPARE(frontEnd.sessionsReused(), (QStringList{QStringLiteral("."), QStringLiteral("r"),
                                                             QStringLiteral("r"), QStringLiteral("r")}));
    }

    // Named and system proxies, HTTP and HTTPS: the request goes through the proxy or not at
    // all, never around it.
    void proxies_data() {
        // 2 for rows with a named proxy and 0 for rows that rely on a system proxy variable.
        QTest::addColumn<int>("accessType");
        QTest::addColumn<QString>("named");   // "%open", "%login" stand for the proxies' addresses
        QTest::addColumn<QString>("envName"); // a system proxy variable, "%socks" for microsocks' port
        QTest::addColumn<QString>("envValue");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<int>("received");    // requests the stand-in got
        QTest::addColumn<QString>("through"); // what shows the way taken: "open", "login", "socks"

        // tls is true, so the open proxy must be asked for a CONNECT tunnel, which its log then
        // shows.
        QTest::newRow("CONNECT through tinyproxy")
            << 2 << QStringLiteral("%open") << QString() << QString() << true << 1 << QStringLiteral("open");
        // Credentials go in user:password@host:port form. The target is plain HTTP, so the proxy
        // forwards the request instead of tunnelling it.
        QTest::newRow("plain HTTP, proxy with login")
            << 2 << QStringLiteral("vmproxy:Geheim7@%login") << QString() << QString() << false << 1
            << QStringLiteral("login");
        QTest::newRow("CONNECT, proxy with login")
            << 2 << QStringLiteral("vmproxy:Geheim7@%login") << QString() << QString() << true << 1
            << QStringLiteral("login");
        // A wrong password gets nothing through: the provider receives 0 requests, the result is
        // not ok, and no path is checked.
        QTest::newRow("proxy login refused") << 2 << QStringLiteral("vmproxy:falsch@%login") << QString()
                                             << QString() << false << 0 << QString();
        QTest::newRow("system proxy with login")
            << 0 << QString() << QStringLiteral("https_proxy")
            << QStringLiteral("http://vmproxy:Geheim7@%login") << true << 1 << QStringLiteral("login");
        // The variable matches the target's scheme: https_proxy for TLS here, http_proxy in the
        // next row for plain HTTP.
        QTest::newRow("system SOCKS5, HTTPS")
            << 0 << QString() << QStringLiteral("https_proxy") << QStringLiteral("socks5://127.0.0.1:%socks")
            << true << 1 << QStringLiteral("socks");
        QTest::newRow("system SOCKS5, HTTP")
            << 0 << QString() << QStringLiteral("http_proxy") << QStringLiteral("socks5://127.0.0.1:%socks")
            << false << 1 << QStringLiteral("socks");
        // "%dead" becomes a freshly chosen free port that nothing listens on, so the request must
        // fail instead of going direct.
        QTest::newRow("system SOCKS5 down")
            << 0 << QString() << QStringLiteral("https_proxy") << QStringLiteral("socks5://127.0.0.1:%dead")
            << true << 0 << QString();
    }
    // Sets the row's proxy variable before the engine exists and snapshots the shared logs. It
    // then sends one request and judges the path taken only from log growth after the snapshot.
    void proxies() {
        QFETCH(int, accessType);
        QFETCH(QString, named);
        QFETCH(QString, envName);
        QFETCH(QString, envValue);
        QFETCH(bool, tls);
        QFETCH(int, received);
        QFETCH(QString, through);
        const auto fill = [this](QString s) {
            return s.replace(QLatin1String("%open"), m_openProxy.address())
                .replace(QLatin1String("%login"), m_loginProxy.address())
                .replace(QLatin1String("%socks"), QString::number(m_socksPort))
                .replace(QLatin1String("%dead"), QString::number(TinyProxy::freePort()));
        };
        // Set before the engine is created; cleanup() removes it after the row.
        if (!envName.isEmpty())
            qputenv(envName.toLatin1().constData(), fill(envValue).toUtf8());
        // The proxies and the provider are shared across rows, so later checks look only at what
        // was added after these snapshots.
        const QByteArray openLog = m_openProxy.log();
        const QByteArray loginLog = m_loginProxy.log();
        const QString standInLog = m_provider.logText();

        SendEngine engine;
        engine.setAccess(accessType, fill(named));
        QList<GatewayPoster::Result> results;
        sendAll(engine, sendUrl(m_provider, tls), 1, &results);
        if (QTest::currentTestFailed())
            return;
        const GatewayPoster::Result& r = results.first();
        // The count decides the verdict: one received body must come with a complete 200 answer,
        // and none with a result that is not ok.
        QCOMPARE(m_provider.receivedBodies(QStringLiteral("SendSMS")).size(), received);
        if (received == 1)
            QVERIFY2(r.complete && r.status == 200, qPrintable(r.error));
        else
            QVERIFY(!r.ok());
        // mid() skips the bytes logged by earlier rows, so an old CONNECT cannot satisfy this row.
        if (through == QLatin1String("open"))
            QVERIFY(m_openProxy.log().mid(openLog.size()).contains("CONNECT"));
        // For the login proxy, any growth of its log shows the request passed through it.
        if (through == QLatin1String("login"))
            QVERIFY(m_loginProxy.log().size() > loginLog.size());
        if (through == QLatin1String("socks"))
            QTRY_VERIFY(m_provider.logText().mid(standInLog.size()).contains(QLatin1String("127.0.0.2:")));
    }
};

// Runs the tests under a QCoreApplication without a GUI. The .moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_GUILESS_MAIN(tst_gatewayTransport)
#include "tst_gatewayTransport.moc"
