/*
 * Checks that a gateway request that never gets through ends with a one-line cause the user can
 * read, and with nothing written. Each data row sets up one of two targets: a local port whose
 * listener has just closed, or a TLS server holding a fresh self-signed certificate. The test
 * posts to that target through GatewayPoster, then waits on the event loop for the finished
 * signal. Only the start of the error text is compared, so the rest of the message may vary.
 */
#include "net/GatewayPoster.h"

#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

// A request that never reached the gateway says why, in one line the user can act on: the
// address refused the connection, or its certificate is not trusted.
class tst_gatewayPosterCause : public QObject {
    Q_OBJECT
private slots:
    void failedConnectionSaysWhy_data();
    void failedConnectionSaysWhy();
};

// Each row pairs the transport with the fixed start of the expected message; everything after that
// prefix goes unchecked.
void tst_gatewayPosterCause::failedConnectionSaysWhy_data() {
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("cause");
    QTest::newRow("refused") << false
                             << QStringLiteral("Keine Verbindung zum SMS Gateway 127.0.0.1 möglich (");
    QTest::newRow("untrusted certificate")
        << true
        << QStringLiteral(
               "Keine sichere Verbindung zum SMS Gateway möglich. Das Zertifikat des SMS Gateways ");
}

void tst_gatewayPosterCause::failedConnectionSaysWhy() {
    QFETCH(bool, tls);
    QFETCH(QString, cause);
    // The key and certificate files live here for the run and are removed with the directory.
    QTemporaryDir dir;
    QSslServer server;
    quint16 port = 0;
    if (tls) {
        // A self-signed certificate, as a misconfigured or intercepting host presents one.
        QProcess openssl;
        // The openssl binary must be on the PATH. The -nodes flag leaves the key unencrypted, so
        // QSslKey can load it without a passphrase. The certificate signs itself, so the client's
        // default trust store does not accept it.
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=gateway.invalid",
                       "-days", "1", "-keyout", dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
        // Generating a 2048-bit key can take a while, so up to a minute is allowed.
        QVERIFY(openssl.waitForFinished(60000));
        QCOMPARE(openssl.exitCode(), 0);
        QFile key(dir.filePath("key.pem"));
        QFile cert(dir.filePath("cert.pem"));
        QVERIFY(key.open(QIODevice::ReadOnly) && cert.open(QIODevice::ReadOnly));
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
        config.setLocalCertificate(QSslCertificate(cert.readAll()));
        server.setSslConfiguration(config);
        // Listening without a port number lets the system pick a free port, which is read back
        // next.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        port = server.serverPort();
    } else {
        // This server goes out of scope at the end of the block and closes its port, so the post
        // below reaches a port with nothing listening and is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }

    GatewayPoster poster;
    std::optional<GatewayPoster::Result> ended;
    // The lambda captures by reference; ended is filled when the event loop delivers finished
    // while QTRY_VERIFY_WITH_TIMEOUT waits below.
    connect(&poster, &GatewayPoster::finished, this, [&](const GatewayPoster::Result& r) { ended = r; });
    const QString url =
        QStringLiteral("%1://127.0.0.1:%2/smsv3/smsv3.php").arg(tls ? "https" : "http").arg(port);
    // An empty header block is passed, so only the body goes with the request.
    QVERIFY(poster.post(QUrl(url), "text=x", QByteArray()));
    QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 30000);
    const GatewayPoster::Result result = *ended;
    QVERIFY(!result.written); // safe to send again
    QVERIFY2(result.error.startsWith(cause), qPrintable(result.error));
    // A line break anywhere in the error fails the row, even if the prefix matched.
    QVERIFY(!result.error.contains(u'\n'));
}

QTEST_GUILESS_MAIN(tst_gatewayPosterCause)
#include "tst_gatewayPosterCause.moc"
