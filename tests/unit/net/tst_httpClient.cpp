/*
 * Runs GatewayPoster and HttpClient against local endpoints: QHttpServer routes, a TCP server that
 * never replies, one that cuts its reply short, and a tinyproxy. initTestCase starts all of them
 * once for the whole class. init empties m_seen, the list each route appends to, so a test only
 * sees its own requests. Each test sends, waits for the end signal, then checks two things: the
 * client's result, and what the server recorded. The recorded Via header shows whether a request
 * passed through the proxy.
 */
#include "common/FetchWait.h"
#include "common/TinyProxy.h"
#include "core/Cp1252.h"
#include "net/FetchRequest.h"
#include "net/GatewayPoster.h"
#include "net/HttpClient.h"

#include <QElapsedTimer>
#include <QHttpServer>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

// The HTTP client over 127.0.0.1: against a QHttpServer directly and through a real
// tinyproxy.
class tst_httpClient : public QObject {
    Q_OBJECT
private:
    // What a route received: the encoded path and query, the raw body, and three headers; an
    // absent header is stored as an empty array.
    struct Seen {
        QByteArray path;
        QByteArray body;
        QByteArray via;
        QByteArray contentType;
        QByteArray extra;
    };

    QHttpServer m_server;
    quint16 m_port = 0;
    // Appended to by record in each route and cleared by init, which QtTest runs before every test
    // function and every data row.
    QList<Seen> m_seen;
    QTcpServer m_silent; // accepts and never answers
    QTcpServer m_cutOff; // announces 100 bytes, sends 10, hangs up
    TinyProxy m_proxy;

    // The path is appended unchanged, so a query string or non-ASCII characters pass to the client
    // as given.
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }
    QString proxyAddress() const { return m_proxy.address(); }

    void record(const QHttpServerRequest& request) {
        Seen s;
        // Removing the scheme and authority leaves the path and query still percent-encoded, as
        // the client sent them, which lets fetch check the encoding.
        s.path = request.url().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
        s.body = request.body();
        s.via = request.value("Via");
        s.contentType = request.value("Content-Type");
        s.extra = request.value("X-Velmora-Test");
        m_seen.append(s);
    }

    // Appends numbered lines until the reply reaches at least 2600 bytes; each line is short, so
    // the result stays below 2700 bytes. That is too long for a single read yet under the
    // 4096-byte cap postFailures sets, so its follow-up /echo post still succeeds. The bytes above
    // 0x7F make a byte-for-byte comparison catch any re-encoding of the body.
    static QByteArray longReply() {
        QByteArray reply;
        for (int i = 0; reply.size() < 2600; ++i)
            reply += "Nachricht " + QByteArray::number(i) +
                     " wurde erfolgreich an das Gateway \xfc"
                     "bermittelt. \x80;";
        return reply;
    }

    // Used wherever a port with nothing listening is needed: a refused connection or an
    // unreachable proxy.
    static quint16 freePort() { return TinyProxy::freePort(); }

    QByteArray proxyLog() const { return m_proxy.log(); }

private slots:
    void initTestCase() {
        m_server.route("/echo", [this](const QHttpServerRequest& request) {
            record(request);
            return QHttpServerResponse("text/plain", longReply());
        });
        m_server.route("/text", [this](const QHttpServerRequest& request) {
            record(request);
            return QHttpServerResponse("text/plain", QByteArray("M\xfcller 12 \x80"));
        });
        m_server.route("/missing", [this](const QHttpServerRequest& request) {
            record(request);
            return QHttpServerResponse("text/plain", QByteArray("weg"),
                                       QHttpServerResponder::StatusCode::NotFound);
        });
        m_server.route("/big", [this](const QHttpServerRequest& request) {
            record(request);
            return QHttpServerResponse("text/plain", QByteArray(5000, 'x'));
        });
        // Replies 401 unless the Basic credentials match. The success body is 100000 bytes, so the
        // maxBytes rows in fetchWithAuth fall on both sides of it.
        m_server.route("/download", [this](const QHttpServerRequest& request) {
            record(request);
            const QByteArray expected = "Basic " + QByteArray("vmup:Ladeweg").toBase64();
            if (request.value("Authorization") != expected)
                return QHttpServerResponse("text/plain", QByteArray("nein"),
                                           QHttpServerResponder::StatusCode::Unauthorized);
            return QHttpServerResponse("application/octet-stream", QByteArray(100000, '\x7f'));
        });
        // Port 0 asks for any free port, and listen returns 0 on failure, hence the check.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port != 0);
        QVERIFY(m_silent.listen(QHostAddress::LocalHost, 0));
        QVERIFY(m_cutOff.listen(QHostAddress::LocalHost, 0));
        // The request is read and discarded. The header then promises 100 bytes but only 10 follow
        // before the close, so the client sees the connection end mid-body after a 200 status.
        connect(&m_cutOff, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_cutOff.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
                socket->flush();
                socket->disconnectFromHost();
            });
        });
        // Every test function needs the proxy, so a missing tinyproxy stops the whole class here.
        QVERIFY2(m_proxy.start(), "tinyproxy must be installed (scripts/install-deps)");
    }

    void init() { m_seen.clear(); }

    // Points a GatewayPoster at the local tinyproxy or at no proxy, to match the data row.
    QNetworkProxy proxyFor(bool viaProxy) const {
        return viaProxy ? QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_proxy.port())
                        : QNetworkProxy(QNetworkProxy::NoProxy);
    }

    // The gateway's POST path: exact body and header, through the proxy as well, the reply read
    // in full (more than one network read), and the connection kept for the next request.
    void post_data() {
        QTest::addColumn<bool>("viaProxy");
        QTest::newRow("direct") << false;
        QTest::newRow("named proxy") << true;
    }
    void post() {
        QFETCH(bool, viaProxy);
        GatewayPoster client;
        client.setProxy(proxyFor(viaProxy));
        QSignalSpy finished(&client, &GatewayPoster::finished);
        QSignalSpy states(&client, &GatewayPoster::stateChanged);
        // The body is encoded to single bytes before sending and must reach the route exactly as
        // encoded, percent escapes included.
        const QByteArray body =
            Cp1252::encode(QString::fromUtf8("text=Gr%FC%DFe&absender=M\u00fcller \u20ac"));
        // Extra headers are passed as raw lines separated by CRLF; the route checks that both
        // Content-Type and the test header arrive.
        QVERIFY(client.post(HttpClient::toUrl(url("/echo")), body,
                            "Content-Type: application/x-www-form-urlencoded\r\nX-Velmora-Test: eins"));
        QVERIFY(client.isBusy());
        // A second post while one is running returns false and sends nothing, which the single
        // entry in m_seen confirms.
        QVERIFY(!client.post(HttpClient::toUrl(url("/echo")), "zweite", ""));
        QVERIFY(finished.wait(10000));
        QVERIFY(!client.isBusy());
        QCOMPARE(states.size(), 1);
        QCOMPARE(states.at(0).at(0).toInt(), 12);

        QCOMPARE(m_seen.size(), 1);
        QCOMPARE(m_seen[0].body, body);
        QCOMPARE(m_seen[0].contentType, QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(m_seen[0].extra, QByteArray("eins"));
        // Via names tinyproxy only when the request went through the proxy.
        QCOMPARE(m_seen[0].via.contains("tinyproxy"), viaProxy);
        const auto result = finished.at(0).at(0).value<GatewayPoster::Result>();
        QVERIFY(result.ok());
        QCOMPARE(result.body, longReply());

        // Sent on the same client: without the proxy, the count of one opened connection shows the
        // first connection was kept alive and reused.
        QVERIFY(client.post(HttpClient::toUrl(url("/echo")), "a=b", ""));
        QVERIFY(finished.wait(10000));
        QCOMPARE(m_seen.size(), 2);
        if (!viaProxy)
            QCOMPARE(client.connectionsOpened(), 1);
    }

    // Each failure ends the request once, frees the client, and nothing is written twice.
    void postFailures_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("viaProxy");
        QTest::addColumn<bool>("complete");
        QTest::newRow("http error status") << "/missing" << false << true;
        QTest::newRow("refused connection") << "refused" << false << false;
        QTest::newRow("proxy unreachable") << "/echo" << true << false;
        QTest::newRow("silent server, time-out") << "silent" << false << false;
        QTest::newRow("cut off mid-body") << "cutoff" << false << false;
        QTest::newRow("reply over the cap") << "/big" << false << false;
    }
    void postFailures() {
        QFETCH(QString, target);
        QFETCH(bool, viaProxy);
        QFETCH(bool, complete);
        GatewayPoster client;
        // A 400 ms timeout lets the silent row expire well inside the 10-second wait, and the
        // 4096-byte cap sits below the 5000 bytes /big returns.
        client.setTimeoutMs(400);
        client.setMaxReplyBytes(4096);
        // The proxy port comes from freePort, so nothing answers there and the proxy row fails to
        // connect.
        client.setProxy(viaProxy
                            ? QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), freePort())
                            : QNetworkProxy(QNetworkProxy::NoProxy));
        QSignalSpy finished(&client, &GatewayPoster::finished);
        QString address = url(target);
        if (target == "refused")
            address = QStringLiteral("http://127.0.0.1:%1/x").arg(freePort());
        else if (target == "silent")
            address = QStringLiteral("http://127.0.0.1:%1/x").arg(m_silent.serverPort());
        else if (target == "cutoff")
            address = QStringLiteral("http://127.0.0.1:%1/x").arg(m_cutOff.serverPort());
        QVERIFY(client.post(HttpClient::toUrl(address), "a=b", ""));
        QVERIFY(finished.wait(10000));
        const auto result = finished.at(0).at(0).value<GatewayPoster::Result>();
        QVERIFY(!result.ok());
        // Only the 404 row has complete set: its whole reply arrived, yet ok() is still false
        // because of the error status.
        QCOMPARE(result.complete, complete);
        QCOMPARE(result.timedOut, target == "silent");
        QCOMPARE(result.tooLarge, target == "/big");
        QVERIFY(!client.isBusy());
        QCOMPARE(finished.size(), 1);
        // Free again for the next request.
        client.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        QVERIFY(client.post(HttpClient::toUrl(url("/echo")), "a=b", ""));
        QVERIFY(finished.wait(10000));
        QVERIFY(finished.at(1).at(0).value<GatewayPoster::Result>().ok());
    }

    void fetch_data() {
        QTest::addColumn<int>("accessType");
        QTest::addColumn<bool>("viaProxy");
        QTest::newRow("direct") << int(HttpClient::Direct) << false;
        QTest::newRow("named proxy") << int(HttpClient::NamedProxy) << true;
    }
    void fetch() {
        QFETCH(int, accessType);
        QFETCH(bool, viaProxy);
        HttpClient client;
        // The proxy address is set in both rows; the Via check shows it takes effect only under
        // NamedProxy.
        client.setAccessType(accessType);
        client.setProxy(proxyAddress());
        const FetchResult r =
            waitForFetch(client.get(url(QString::fromUtf8("/text?email=m\u00fcller@example.org"))));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.status, 200);
        // text() decodes the body. The route sends lone bytes above 0x7F, which are not valid
        // UTF-8, so only the client's own decoding yields this string.
        QCOMPARE(r.text(), QString::fromUtf8("Müller 12 €"));
        QCOMPARE(m_seen.size(), 1);
        // The non-ASCII character in the query travels as one percent-encoded byte, %FC, and not
        // in its two-byte UTF-8 form.
        QCOMPARE(m_seen[0].path, QByteArray("/text?email=m%FCller@example.org"));
        QCOMPARE(m_seen[0].via.contains("tinyproxy"), viaProxy);
    }

    void proxyLogShowsTheRequest() {
        HttpClient client;
        client.setAccessType(HttpClient::NamedProxy);
        client.setProxy(proxyAddress());
        QVERIFY(waitForFetch(client.get(url("/text?marke=log"))).ok);
        // QTRY_VERIFY polls, because the proxy may write its log line after the client already has
        // the reply.
        QTRY_VERIFY(proxyLog().contains("/text?marke=log"));
    }

    void systemProxyFromEnvironment() {
        // Set before the client is created, so the SystemProxy lookup sees it.
        qputenv("http_proxy", "http://" + proxyAddress().toLatin1());
        HttpClient client;
        client.setAccessType(HttpClient::SystemProxy);
        const FetchResult r = waitForFetch(client.get(url("/text")));
        // Unset before any check, so a failing QVERIFY, which returns at once, cannot leave later
        // tests routed through the proxy.
        qunsetenv("http_proxy");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(m_seen.size(), 1);
        QVERIFY(m_seen[0].via.contains("tinyproxy"));
    }

    void fetchFailures_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("status");
        QTest::newRow("http error status") << "/missing" << 404;
        QTest::newRow("refused connection") << "refused" << 0;
        QTest::newRow("silent server") << "silent" << 0;
        // The cut-off server has already sent a 200 status line, so the status is kept even though
        // the request fails.
        QTest::newRow("connection dropped mid-body") << "cutoff" << 200;
    }
    void fetchFailures() {
        QFETCH(QString, address);
        QFETCH(int, status);
        HttpClient client;
        client.setAccessType(HttpClient::Direct);
        QString target = url(address);
        if (address == "refused")
            target = QStringLiteral("http://127.0.0.1:%1/").arg(freePort());
        else if (address == "silent")
            target = QStringLiteral("http://127.0.0.1:%1/").arg(m_silent.serverPort());
        else if (address == "cutoff")
            target = QStringLiteral("http://127.0.0.1:%1/").arg(m_cutOff.serverPort());
        QElapsedTimer t;
        t.start();
        // A 500 ms timeout lets the silent server row end quickly; the elapsed check below bounds
        // every row at 10 seconds.
        const FetchResult r = waitForFetch(client.get(target, 500));
        QVERIFY(!r.ok);
        QCOMPARE(r.status, status);
        QVERIFY(!r.error.isEmpty());
        QVERIFY(t.elapsed() < 10000);
    }

    void timeoutCapForTests() {
        // A process-wide default used by get calls that pass no timeout, as the one below does.
        HttpClient::setDefaultTimeoutForTests(300);
        HttpClient client;
        client.setAccessType(HttpClient::Direct);
        QElapsedTimer t;
        t.start();
        QVERIFY(
            !waitForFetch(client.get(QStringLiteral("http://127.0.0.1:%1/").arg(m_silent.serverPort()))).ok);
        QVERIFY(t.elapsed() < 10000);
        HttpClient::setDefaultTimeoutForTests(0);
    }

    void fetchWithAuth_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("size");
        QTest::newRow("right credentials") << "vmup"
                                           << "Ladeweg" << qint64(0) << true << 100000;
        QTest::newRow("within limit") << "vmup"
                                      << "Ladeweg" << qint64(100000) << true << 100000;
        QTest::newRow("wrong password") << "vmup"
                                        << "falsch" << qint64(0) << false << 0;
        QTest::newRow("over the limit") << "vmup"
                                        << "Ladeweg" << qint64(4096) << false << 0;
    }
    // The data rows show that maxBytes 0 accepts the 100000-byte body, and that a limit of exactly
    // 100000 also passes, so a body equal to the limit is allowed, while 4096 fails.
    void fetchWithAuth() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(qint64, maxBytes);
        QFETCH(bool, ok);
        QFETCH(int, size);
        HttpClient client;
        client.setAccessType(HttpClient::Direct);
        FetchOptions options;
        options.maxBytes = maxBytes;
        options.timeoutMs = 10000;
        const FetchResult r = waitForFetch(client.getWithAuth(url("/download"), user, password, options));
        QCOMPARE(r.ok, ok);
        if (ok)
            QCOMPARE(r.body.size(), size);
    }

    // A request ends once, whatever ends it; one whose client has gone ends without a word.
    void requestEndsOnce_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("stalled") << "stall";
        QTest::newRow("client deleted") << "delete";
    }
    // The silent server never answers, and the 20-second timeout lies beyond the 10-second wait.
    // As a result, each row can only end through cancel, a 200 ms stall, or the client's deletion.
    void requestEndsOnce() {
        QFETCH(QString, how);
        auto client = std::make_unique<HttpClient>();
        client->setAccessType(HttpClient::Direct);
        FetchOptions options;
        options.timeoutMs = 20000;
        options.stallMs = how == "stall" ? 200 : 0;
        QPointer<FetchRequest> request = client->getWithAuth(
            QStringLiteral("http://127.0.0.1:%1/").arg(m_silent.serverPort()), QString(), QString(), options);
        QSignalSpy finished(request.data(), &FetchRequest::finished);
        if (how == "cancel") {
            request->cancel();
            // The second cancel must not report again; finished.size() is checked to be 1 at the
            // end.
            request->cancel();
        } else if (how == "delete") {
            // Destroying the client removes its request too: the QPointer becomes null and no
            // finished signal is emitted.
            client.reset();
            QVERIFY(!request);
            QVERIFY(finished.isEmpty());
            return;
        }
        // A cancel may report before control returns here, so the spy is checked before waiting.
        QVERIFY(!finished.isEmpty() || finished.wait(10000));
        const FetchResult r = finished.first().first().value<FetchResult>();
        QVERIFY(!r.ok);
        QCOMPARE(r.cancelled, how == "cancel");
        QCOMPARE(r.stalled, how == "stall");
        // The request deletes itself after reporting, which the QPointer shows once the event loop
        // has run.
        QTRY_VERIFY(!request); // gone by itself once it has reported
        QCOMPARE(finished.size(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_httpClient)
#include "tst_httpClient.moc"
