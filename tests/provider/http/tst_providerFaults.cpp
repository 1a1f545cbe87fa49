// Faults the tests of the client inject (late answer, no answer, reset, error status, chosen
// reply), and bad input at the HTTP level, which must get an answer and never stop the stand-in.
#include "common/ProviderProcess.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {
// The demo account's balance query; unfaulted, it answers "500".
const QByteArray kBalance = "/sms/count.php?email=demo@velmora.example";

// Sends raw bytes and collects what comes back until the stand-in closes or the time is up.
QByteArray exchange(quint16 port, const QByteArray& bytes, int waitMs, bool* closed = nullptr) {
    // Returns the text "no connection" when the connect takes longer than 5 s; status() maps that
    // to 0.
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForConnected(5000))
        return "no connection";
    s.write(bytes);
    s.waitForBytesWritten(5000);
    QByteArray in;
    QDeadlineTimer deadline(waitMs);
    // Reads until the deadline passes or waitForReadyRead returns false on close or timeout. qMax
    // keeps the timeout at least 1 ms, since 0 or -1 would mean no wait or an endless one.
    while (!deadline.hasExpired() && s.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
        in += s.readAll();
    in += s.readAll();
    // True once the peer has closed, for example after a request with "Connection: close".
    if (closed)
        *closed = s.state() != QAbstractSocket::ConnectedState;
    return in;
}

// The errno of a plain recv() after a request: ECONNRESET tells a reset from an orderly end.
int recvErrorAfter(quint16 port, const QByteArray& request) {
    // Plain BSD sockets, so the errno of recv() is visible; QTcpSocket would not expose it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        // -1 means the connection itself failed.
        return -1;
    }
    // Without this 5 s receive timeout, a server that neither answers nor closes would block
    // recv() forever; with it, recv fails with EAGAIN.
    timeval tv = {5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::send(fd, request.constData(), size_t(request.size()), 0);
    char buf[256];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    const int err = n < 0 ? errno : 0;
    ::close(fd);
    // -2 when data came back, 0 for an orderly close (recv returned 0), otherwise the errno, such
    // as ECONNRESET for a reset.
    return n > 0 ? -2 : err;
}

// Reads the three digits after "HTTP/1.1 ": "HTTP/1.1 413 …" gives 413. An empty reply or "no
// connection" gives 0.
int status(const QByteArray& response) {
    return response.startsWith("HTTP/1.1 ") ? response.mid(9, 3).toInt() : 0;
}
} // namespace

// One provider with a 300 ms read timeout serves every slot. cleanup() after each test clears the
// faults and checks that the process still runs and answers a version request, so each fault test
// also proves the provider survived it.
class tst_providerFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void answerFaults_data();
    void answerFaults();
    void noAnswerKeepsConnectionOpen();
    void resetSendsReset();
    void faultCountRunsOut();
    void delayedSendIsProcessed();
    void badInput_data();
    void badInput();
    void truncatedBodyGetsAnswer();
    void keepAliveAndPipelining();
    void logLinesCarryNoPassword();

private:
    ProviderProcess m_provider;
};

void tst_providerFaults::initTestCase() {
    // The short read timeout lets the truncated-input checks get their 408 well within exchange's
    // 5 s wait.
    QVERIFY(m_provider.start({QStringLiteral("--read-timeout-ms"), QStringLiteral("300")}));
}

void tst_providerFaults::cleanup() {
    m_provider.clearFaults();
    QVERIFY(m_provider.isRunning());
    // The version request must succeed again once the faults are cleared.
    QCOMPARE(m_provider.request("GET", "/update/version").status, 200);
}

// A fault is set on an endpoint name such as "SmsCount" or "CheckVersion", and the request then
// goes to a target. "status:N" forces a status and "reply:…" a body, and a fault on one endpoint
// must leave the others alone.
void tst_providerFaults::answerFaults_data() {
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // The body is written here in UTF-8; answerFaults converts it to the single-byte form the
    // provider sends.
    QTest::newRow("status 500") << "SmsCount"
                                << "status:500" << kBalance << 500
                                << QByteArray(
                                       "Fehler 500: Der Dienst steht vorübergehend nicht zur Verfügung.");
    // The expected body is empty and the status is not 200, so only the status is compared.
    QTest::newRow("status 503 on the version")
        << "CheckVersion"
        << "status:503" << QByteArray("/update/version") << 503 << QByteArray();
    // The reply is given as Unicode and must come back as Windows-1252 bytes. "\x65" is "e"
    // written as an escape, because a plain "e" after "\xDF" would be read as a further hex digit.
    QTest::newRow("chosen reply") << "SmsCount" << QString::fromUtf8("reply:abc;Grüße") << kBalance << 200
                                  << QByteArray("abc;Gr\xFC\xDF\x65");
    // An empty chosen reply at status 200 is still compared and must be empty.
    QTest::newRow("empty reply") << "CheckVersion"
                                 << "reply:" << QByteArray("/update/version") << 200 << QByteArray();
    // The 500 fault sits on CheckVersion, so the balance query answers normally with 200 and
    // "500".
    QTest::newRow("other endpoint untouched") << "CheckVersion"
                                              << "status:500" << kBalance << 200 << QByteArray("500");
}

void tst_providerFaults::answerFaults() {
    QFETCH(QString, endpoint);
    QFETCH(QString, mode);
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // setFault returns false for an unknown endpoint or mode, as faultCountRunsOut shows.
    QVERIFY(m_provider.setFault(endpoint, mode));
    const ProviderProcess::Response r = m_provider.request("GET", target);
    QCOMPARE(r.status, status);
    // Skips only the case of an empty expected body with a non-200 status, as in the 503 row.
    if (!body.isEmpty() || status == 200) {
        QByteArray expected = body;
        // Status bodies are UTF-8 literals here, but arrive with one byte per letter; Latin-1 and
        // Windows-1252 agree for "ü" and "ä".
        if (mode.startsWith(QLatin1String("status:")))
            expected = QString::fromUtf8(body).toLatin1();
        QCOMPARE(r.body, expected);
    }
}

// With "noanswer", nothing must arrive within 400 ms and the connection must still be open.
void tst_providerFaults::noAnswerKeepsConnectionOpen() {
    QVERIFY(m_provider.setFault(QStringLiteral("SmsCount"), QStringLiteral("noanswer")));
    // Starts as true, so the check can only pass if exchange reports the socket still connected.
    bool closed = true;
    const QByteArray in =
        exchange(m_provider.port(), "GET " + kBalance + " HTTP/1.1\r\nHost: x\r\n\r\n", 400, &closed);
    QVERIFY(in.isEmpty());
    QVERIFY(!closed);
}

// The provider must reset the connection, so recv() sees ECONNRESET rather than an orderly end.
void tst_providerFaults::resetSendsReset() {
    QVERIFY(m_provider.setFault(QStringLiteral("SendSMS"), QStringLiteral("reset")));
    QCOMPARE(recvErrorAfter(m_provider.port(),
                            "POST /smsv3/smsv3.php HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\na=b"),
             ECONNRESET);
}

// A reply set with a count of 1 applies once: the first version request gets the empty reply and
// the second the normal "1.0.1". setFault must refuse the mode "slow" and the unknown endpoint.
void tst_providerFaults::faultCountRunsOut() {
    QVERIFY(m_provider.setReply(QStringLiteral("CheckVersion"), QString(), 1));
    QCOMPARE(m_provider.request("GET", "/update/version").body, QByteArray());
    QCOMPARE(m_provider.request("GET", "/update/version").body, QByteArray("1.0.1"));
    QVERIFY(!m_provider.setFault(QStringLiteral("CheckVersion"), QStringLiteral("slow")));
    QVERIFY(!m_provider.setFault(QStringLiteral("NoSuchEndpoint"), QStringLiteral("noanswer")));
}

// A plain send costs 10 credits. The 100 ms request gives up with status 0 yet is still charged,
// and so is the later one: 100 − 10 − 10 = 80. With "noanswer", the balance stays at 80.
void tst_providerFaults::delayedSendIsProcessed() {
    QVERIFY(m_provider.createAccount(QStringLiteral("spaet@example.org"), QStringLiteral("pw"), 100));
    QVERIFY(m_provider.setFault(QStringLiteral("SendSMS"), QStringLiteral("delay:600")));
    // A complete send form in the client's field order, so only the fault decides the outcome.
    const QByteArray body =
        "email=spaet@example.org&kennwort=pw&firma=%20&empfaenger=00491701234567"
        "&empfaengername=A&private=false&public=false&version=1.0.1&text=x&absenderkennung=false"
        "&absender=&statusmeldung=false&antwort=false&einlieferung=false&referer=V&long=false";
    const QList<QPair<QByteArray, QByteArray>> form = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // Not within 100 ms, but in full later; the SMS is sent (and charged) as the request arrives.
    QCOMPARE(m_provider.request("POST", "/smsv3/smsv3.php", body, form, 100).status, 0);
    // A 10 s limit comfortably covers the 600 ms delay.
    const ProviderProcess::Response late = m_provider.request("POST", "/smsv3/smsv3.php", body, form, 10000);
    QCOMPARE(late.status, 200);
    QVERIFY(late.body.contains("erfolgreich an das Gateway"));
    QCOMPARE(m_provider.balance(QStringLiteral("spaet@example.org")), 80);

    // Without an answer, nothing is sent or charged.
    QVERIFY(m_provider.setFault(QStringLiteral("SendSMS"), QStringLiteral("noanswer")));
    // Status 0 after 300 ms: no answer, and the balance check that follows shows nothing was
    // charged.
    QCOMPARE(m_provider.request("POST", "/smsv3/smsv3.php", body, form, 300).status, 0);
    QCOMPARE(m_provider.balance(QStringLiteral("spaet@example.org")), 80);
}

// Each malformed input must get a status line: 413 for a body too large (sent or only announced),
// 400 for bad syntax, 501 for chunked transfer, 431 for an oversized header block, 404 for an
// unknown path, 403 for admin access without a token.
void tst_providerFaults::badInput_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::newRow("body over 1 MB") << "POST /smsv3/smsv3.php HTTP/1.1\r\nContent-Type: "
                                       "application/x-www-form-urlencoded\r\nContent-Length: 1100000"
                                       "\r\n\r\n" +
                                           QByteArray(1100000, 'a')
                                    << 413;
    // No body follows; the announced length alone must be refused.
    QTest::newRow("huge announced body")
        << QByteArray("POST /smsv3/smsv3.php HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n") << 413;
    QTest::newRow("bad request line") << QByteArray("HELLO\r\n\r\n") << 400;
    QTest::newRow("bad protocol") << QByteArray("GET / SMTP/1.0\r\n\r\n") << 400;
    QTest::newRow("bad header") << QByteArray("GET / HTTP/1.1\r\nno colon here\r\n\r\n") << 400;
    QTest::newRow("bad length") << QByteArray(
                                       "POST /smsv3/smsv3.php HTTP/1.1\r\nContent-Length: zwei\r\n\r\n")
                                << 400;
    QTest::newRow("chunked")
        << QByteArray("POST /smsv3/smsv3.php HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n") << 501;
    // The header block never ends with a blank line, so the size limit must answer before the head
    // is complete.
    QTest::newRow("header block too big") << "GET / HTTP/1.1\r\nX: " + QByteArray(70000, 'h') << 431;
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\x13\x10\r\n\r\n", 8) << 400;
    QTest::newRow("unknown path") << QByteArray("GET /etc/passwd HTTP/1.1\r\nConnection: close\r\n\r\n")
                                  << 404;
    QTest::newRow("admin without its token")
        << QByteArray("GET /admin/nothing HTTP/1.1\r\nConnection: close\r\n\r\n") << 403;
}

// Waits up to 5 s for the provider to answer and close; a 0 here means no status line came back.
void tst_providerFaults::badInput() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    const QByteArray in = exchange(m_provider.port(), bytes, 5000);
    QCOMPARE(::status(in), status);
}

// 200 bytes are announced but fewer are sent, so the 300 ms read timeout answers with 408 and the
// fixed message in its single-byte encoding. The partial body is still recorded for SendSMS.
void tst_providerFaults::truncatedBodyGetsAnswer() {
    // The body stops short of its announced length and the client waits: the read time-out answers.
    const QByteArray in =
        exchange(m_provider.port(),
                 "POST /smsv3/smsv3.php HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                 "Content-Length: 200\r\n\r\nemail=demo@velmora.example&kennw",
                 5000);
    QCOMPARE(status(in), 408);
    QVERIFY(in.contains("Fehler: Die Anfrage ist unvollst\xE4ndig angekommen."));
    QVERIFY(
        m_provider.receivedBodies(QStringLiteral("SendSMS")).contains("email=demo@velmora.example&kennw"));

    // A head that never ends is answered the same way.
    QCOMPARE(status(exchange(m_provider.port(), "GET /update/version HTTP/1.1\r\nHost:", 5000)), 408);
}

// Both requests go out in one write. The answers must come in order, with the first body "1.0.1"
// directly followed by the second status line. "Connection: close" on the second request must end
// the connection after its "500".
void tst_providerFaults::keepAliveAndPipelining() {
    const QByteArray one = "GET /update/version HTTP/1.1\r\nHost: x\r\n\r\n";
    const QByteArray two = "GET " + kBalance + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    bool closed = false;
    const QByteArray in = exchange(m_provider.port(), one + two, 5000, &closed);
    QCOMPARE(in.count("HTTP/1.1 200 OK"), 2);
    QVERIFY(in.contains("\r\n\r\n1.0.1HTTP/1.1 200 OK"));
    QVERIFY(in.endsWith("\r\n\r\n500"));
    QVERIFY(closed);
}

// The password goes out three ways: in a query, percent-encoded under another field name, and in a
// form body. No log line may contain it in any form. The query line shows the value as "***", and
// the POST line shows only path, endpoint name and status.
void tst_providerFaults::logLinesCarryNoPassword() {
    QVERIFY(
        m_provider.createAccount(QStringLiteral("log@example.org"), QStringLiteral("Sehr-Geheim-42"), 100));
    m_provider.request("GET", "/sms/checkUser.php?email=log@example.org&password=Sehr-Geheim-42");
    m_provider.request("GET",
                       "/telefonbuch/telefonbuch.php?email=log@example.org&passwort=Sehr%2DGeheim%2D42");
    m_provider.request("POST", "/smsv3/smsv3.php", "email=log@example.org&kennwort=Sehr-Geheim-42",
                       {{"Content-Type", "application/x-www-form-urlencoded"}});
    const QString log = m_provider.logText();
    QVERIFY(!log.contains(QStringLiteral("Geheim")));
    QVERIFY(log.contains(
        QStringLiteral("GET /sms/checkUser.php?email=log@example.org&password=*** CheckUser 200")));
    QVERIFY(log.contains(QStringLiteral("POST /smsv3/smsv3.php SendSMS 200")));
}

// Same GUI-less main and .moc include as the other test files.
QTEST_GUILESS_MAIN(tst_providerFaults)
#include "tst_providerFaults.moc"
