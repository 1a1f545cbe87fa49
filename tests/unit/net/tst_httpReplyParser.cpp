/*
 * Runs one table of raw HTTP replies through two consumers: HttpReplyParser directly, and
 * GatewayPoster over a socket. Each row gives the expected outcome, status, body, whether the
 * connection can be reused, and whether the server's close is what ends the reply. addReplies
 * builds the table for both data functions, and expected reads the current row back. describe maps
 * parser state onto the outcome names the table uses. PieceServer sends a reply in pieces, paced
 * by the client's reads.
 */
#include "net/GatewayPoster.h"
#include "net/HttpReplyParser.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// Raw replies written from RFC 9112's framing rules. Each is read whole, split at every byte
// position, and with the connection closed right after: directly by the parser, and by the
// gateway client from a real socket on 127.0.0.1, which must reach the same result.
class tst_httpReplyParser : public QObject {
    Q_OBJECT
private:
    // Body cap shared by the parser and the client; the "length beyond the cap" row asks for 33
    // bytes, one more than this.
    static constexpr qint64 kCap = 32;

    struct Expected {
        QString outcome; // complete, invalid, too large, truncated
        int status = 0;
        QByteArray body;
        bool needsClose = false; // without the close the reply is not over yet
        // Whether the connection may carry another request after this reply; compared only when
        // the outcome is complete.
        bool reusable = false;
    };

    // QFETCH reads the active data row, so this works only when called from a test function that
    // is running a row.
    static Expected expected() {
        Expected e;
        QFETCH(QString, outcome);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, needsClose);
        QFETCH(bool, reusable);
        e.outcome = outcome;
        e.status = status;
        e.body = body;
        e.needsClose = needsClose;
        e.reusable = reusable;
        return e;
    }

    // The outcome is checked first, and only Failed falls through to the failure kind; any failure
    // other than TooLarge or Truncated counts as invalid.
    static QString describe(const HttpReplyParser& p) {
        switch (p.outcome()) {
        case HttpReplyParser::Outcome::NeedMore:
            return QStringLiteral("need more");
        case HttpReplyParser::Outcome::Complete:
            return QStringLiteral("complete");
        case HttpReplyParser::Outcome::Failed:
            break;
        }
        switch (p.failure()) {
        case HttpReplyParser::Failure::TooLarge:
            return QStringLiteral("too large");
        case HttpReplyParser::Failure::Truncated:
            return QStringLiteral("truncated");
        default:
            return QStringLiteral("invalid");
        }
    }

    // Without a close, a row that needs one must still say need more. For example, "HTTP/1.0 until
    // close" stays need more until endOfInput and is complete with body "Abc" after it. Status,
    // body and reuse are compared only for complete rows.
    static void verifyParser(const HttpReplyParser& p, const Expected& e, bool closed, const QByteArray& at) {
        const QString want = !closed && e.needsClose ? QStringLiteral("need more") : e.outcome;
        QVERIFY2(describe(p) == want, qPrintable(describe(p) + " at split " + at));
        if (want == QLatin1String("complete")) {
            QCOMPARE(p.status(), e.status);
            QCOMPARE(p.body(), e.body);
            QCOMPARE(p.reusable(), e.reusable);
        }
    }

    // Answers each request with the reply in pieces; the next piece goes out only once the
    // client has read the one before, so every split reaches the client as its own read.
    struct PieceServer {
        QTcpServer server;
        QList<QByteArray> pieces;
        bool closeAfter = true;
        // A QPointer, so sendNext does nothing once the accepted socket has been deleted.
        QPointer<QTcpSocket> peer;
        // Index of the next piece to write, reset to 0 for each new connection.
        int sent = 0;
        int connections = 0;

        // Writes one piece per call. After the last piece, with closeAfter set, it hangs up, which
        // gives the parser its end of input.
        void sendNext() {
            if (!peer || sent >= pieces.size())
                return;
            peer->write(pieces.at(sent++));
            peer->flush();
            if (sent == pieces.size() && closeAfter)
                peer->disconnectFromHost();
        }
    };

    // Rows come in four groups: complete, invalid, too large and truncated. In failing rows the
    // status column is ignored by both tests, which compare it only for complete rows.
    static void addReplies() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("needsClose");
        QTest::addColumn<bool>("reusable");
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";

        QTest::newRow("length") << ok + "Content-Length: 5\r\n\r\nHallo" << QStringLiteral("complete") << 200
                                << QByteArray("Hallo") << false << true;
        // The chunk extension after the semicolon and the space after the size "1" are skipped,
        // and the trailer after the last chunk is consumed. The body is 5 + 1 = 6 bytes, "Hallo!".
        QTest::newRow("chunked, extension, trailer")
            << chunked + "5;name=wert\r\nHallo\r\n1 \r\n!\r\n0\r\nExpires: nie\r\n\r\n"
            << QStringLiteral("complete") << 200 << QByteArray("Hallo!") << false << true;
        // Header names and the chunked token match case-insensitively, and hex sizes may carry
        // leading zeros: 000A is 10 bytes.
        QTest::newRow("chunked, hex sizes")
            << QByteArray("HTTP/1.1 200 OK\r\ntransfer-encoding: Chunked\r\n\r\n"
                          "000A\r\n0123456789\r\n0\r\n\r\n")
            << QStringLiteral("complete") << 200 << QByteArray("0123456789") << false << true;
        QTest::newRow("empty lines before the status line")
            << "\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nok" << QStringLiteral("complete") << 200
            << QByteArray("ok") << false << true;
        // The 100 Continue interim reply is passed over, together with the extra empty line after
        // it, before the real status line.
        QTest::newRow("100 Continue and an extra empty line")
            << "HTTP/1.1 100 Continue\r\n\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nok"
            << QStringLiteral("complete") << 200 << QByteArray("ok") << false << true;
        QTest::newRow("status line without reason")
            << QByteArray("HTTP/1.1 200\r\nContent-Length: 0\r\n\r\n") << QStringLiteral("complete") << 200
            << QByteArray() << false << true;
        QTest::newRow("bare LF line ends")
            << QByteArray("HTTP/1.1 200 OK\nContent-Length: 2\n\nok") << QStringLiteral("complete") << 200
            << QByteArray("ok") << false << true;
        QTest::newRow("error status with body")
            << QByteArray("HTTP/1.1 503 Busy\r\nContent-Length: 5\r\n\r\nspaet") << QStringLiteral("complete")
            << 503 << QByteArray("spaet") << false << true;
        // A list of equal values and a repeated header agree on 2, so the length is accepted.
        QTest::newRow("same length twice")
            << ok + "Content-Length: 2, 2\r\nContent-Length: 2\r\n\r\nok" << QStringLiteral("complete") << 200
            << QByteArray("ok") << false << true;
        // Complete but not reusable, since the server announced that it will close the connection.
        QTest::newRow("connection: close")
            << ok + "Connection: Close\r\nContent-Length: 2\r\n\r\nok" << QStringLiteral("complete") << 200
            << QByteArray("ok") << false << false;
        // The reply ends after the 2 bytes the length allows; the leftover bytes make the
        // connection unusable for the next reply.
        QTest::newRow("bytes after the response")
            << ok + "Content-Length: 2\r\n\r\nokEXTRA" << QStringLiteral("complete") << 200
            << QByteArray("ok") << false << false;
        // 204 and 304 replies carry no body whatever the length or transfer headers say.
        QTest::newRow("204 with a length")
            << QByteArray("HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n")
            << QStringLiteral("complete") << 204 << QByteArray() << false << true;
        QTest::newRow("304 chunked") << QByteArray(
                                            "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n")
                                     << QStringLiteral("complete") << 304 << QByteArray() << false << true;
        // With no length and no chunking under HTTP/1.0, the body runs to the close: needsClose is
        // set and the connection is not reusable.
        QTest::newRow("HTTP/1.0 until close")
            << QByteArray("HTTP/1.0 200 OK\r\n\r\nAbc") << QStringLiteral("complete") << 200
            << QByteArray("Abc") << true << false;
        QTest::newRow("HTTP/1.0 keep-alive")
            << QByteArray("HTTP/1.0 200 OK\r\nConnection: keep-alive\r\n"
                          "Content-Length: 1\r\n\r\nx")
            << QStringLiteral("complete") << 200 << QByteArray("x") << false << true;

        // From here on, conflicting or malformed framing makes the whole reply invalid.
        QTest::newRow("lengths disagree") << ok + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nokk"
                                          << QStringLiteral("invalid") << 0 << QByteArray() << false << false;
        QTest::newRow("chunkedchunked") << ok + "Transfer-Encoding: chunkedchunked\r\n\r\n0\r\n\r\n"
                                        << QStringLiteral("invalid") << 0 << QByteArray() << false << false;
        QTest::newRow("chunked, deflate") << ok + "Transfer-Encoding: chunked, deflate\r\n\r\n0\r\n\r\n"
                                          << QStringLiteral("invalid") << 0 << QByteArray() << false << false;
        QTest::newRow("chunked twice")
            << ok + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n"
            << QStringLiteral("invalid") << 0 << QByteArray() << false << false;
        QTest::newRow("chunked beside a length")
            << ok + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"
            << QStringLiteral("invalid") << 0 << QByteArray() << false << false;
        QTest::newRow("chunked in HTTP/1.0")
            << QByteArray("HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
            << QStringLiteral("invalid") << 0 << QByteArray() << false << false;
        QTest::newRow("folded header") << ok + "X-Info: a\r\n b\r\nContent-Length: 0\r\n\r\n"
                                       << QStringLiteral("invalid") << 0 << QByteArray() << false << false;
        QTest::newRow("blank before the colon")
            << ok + "Content-Length : 2\r\n\r\nok" << QStringLiteral("invalid") << 0 << QByteArray() << false
            << false;
        QTest::newRow("signed length") << ok + "Content-Length: +2\r\n\r\nok" << QStringLiteral("invalid")
                                       << 0 << QByteArray() << false << false;
        QTest::newRow("bare CR in a header")
            << ok + "X-Info: a\rContent-Length: 0\r\n\r\n"
            << QStringLiteral("invalid") << 0 << QByteArray() << false << false;
        QTest::newRow("not HTTP") << QByteArray("SMTP ready\r\n\r\n") << QStringLiteral("invalid") << 0
                                  << QByteArray() << false << false;
        QTest::newRow("two-digit status") << QByteArray("HTTP/1.1 20 OK\r\nContent-Length: 0\r\n\r\n")
                                          << QStringLiteral("invalid") << 0 << QByteArray() << false << false;
        QTest::newRow("101 unasked") << QByteArray("HTTP/1.1 101 Switching\r\n\r\n")
                                     << QStringLiteral("invalid") << 0 << QByteArray() << false << false;
        // After the 2 bytes of chunk data a CRLF must follow; an X stands there instead.
        QTest::newRow("chunk without its CRLF")
            << chunked + "2\r\nokX\r\n0\r\n\r\n"
            << QStringLiteral("invalid") << 200 << QByteArray() << false << false;
        QTest::newRow("chunk size not hex")
            << chunked + "g\r\nok\r\n0\r\n\r\n"
            << QStringLiteral("invalid") << 200 << QByteArray() << false << false;

        // A 33-byte length exceeds kCap of 32, so the reply fails before any body is read.
        QTest::newRow("length beyond the cap")
            << ok + "Content-Length: 33\r\n\r\n"
            << QStringLiteral("too large") << 0 << QByteArray() << false << false;
        // A length too big for 64 bits is reported as too large, not as invalid.
        QTest::newRow("length beyond 64 bits")
            << ok + "Content-Length: 99999999999999999999999\r\n\r\n"
            << QStringLiteral("too large") << 0 << QByteArray() << false << false;
        // Twenty-four hex digits cannot fit in 64 bits, so the size is rejected before any data
        // follows.
        QTest::newRow("chunk size beyond 64 bits")
            << chunked + "FFFFFFFFFFFFFFFFFFFFFFFF\r\n"
            << QStringLiteral("too large") << 200 << QByteArray() << false << false;
        // Chunk sizes 0x10 and 0x11 add up to 16 + 17 = 33 bytes, past kCap of 32. The reply fails
        // on the second size line, before that chunk's data arrives.
        QTest::newRow("chunks add up beyond the cap")
            << chunked + "10\r\n0123456789abcdef\r\n11\r\n"
            << QStringLiteral("too large") << 200 << QByteArray() << false << false;
        // Forty bytes read until the close already pass the 32-byte cap, so no close is needed for
        // the failure.
        QTest::newRow("until close beyond the cap")
            << "HTTP/1.0 200 OK\r\n\r\n" + QByteArray(40, 'x') << QStringLiteral("too large") << 200
            << QByteArray() << false << false;

        // Only 3 of the 10 promised bytes arrive. Without a close this is still need more; with a
        // close it is truncated.
        QTest::newRow("body cut short") << ok + "Content-Length: 10\r\n\r\nabc" << QStringLiteral("truncated")
                                        << 200 << QByteArray() << true << false;
        QTest::newRow("chunked without the last chunk")
            << chunked + "2\r\nok\r\n"
            << QStringLiteral("truncated") << 200 << QByteArray() << true << false;
        QTest::newRow("trailers without their end")
            << chunked + "0\r\nX: 1\r\n"
            << QStringLiteral("truncated") << 200 << QByteArray() << true << false;
        // A 100 Continue reply alone never makes a final answer, so closing after it leaves the
        // reply truncated.
        QTest::newRow("only an interim answer")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\n") << QStringLiteral("truncated") << 0 << QByteArray()
            << true << false;
    }

private slots:
    // Every split into two reads, and every byte on its own, gives the same result.
    void parser_data() { addReplies(); }
    void parser() {
        QFETCH(QByteArray, reply);
        const Expected e = expected();
        // Split runs from 0 up to the full size, so both an empty first feed and an empty second
        // feed are covered.
        for (qsizetype split = 0; split <= reply.size(); ++split) {
            for (bool closed : {false, true}) {
                HttpReplyParser p(kCap);
                p.feed(QByteArrayView(reply).first(split));
                p.feed(QByteArrayView(reply).sliced(split));
                if (closed)
                    p.endOfInput();
                verifyParser(p, e, closed, QByteArray::number(split));
                // A failing QVERIFY inside verifyParser returns only from that helper, so the loop
                // checks here and stops at the first failing split.
                if (QTest::currentTestFailed())
                    return;
            }
        }
        // Fed one byte at a time with no endOfInput, so rows that need a close are expected to say
        // need more here.
        HttpReplyParser p(kCap);
        for (char c : reply)
            p.feed(QByteArrayView(&c, 1));
        verifyParser(p, e, false, "each byte");
    }

    // The gateway client over a real socket: the reply whole and split at every position, the
    // server hanging up right after its last byte.
    void overSocket_data() { addReplies(); }
    void overSocket() {
        QFETCH(QByteArray, reply);
        const Expected e = expected();
        PieceServer ps;
        QVERIFY(ps.server.listen(QHostAddress::LocalHost, 0));
        // Each new connection resets the piece counter. The first piece goes out once the
        // request's header block has arrived and nothing has been sent yet.
        connect(&ps.server, &QTcpServer::newConnection, this, [&ps] {
            ps.peer = ps.server.nextPendingConnection();
            ++ps.connections;
            ps.sent = 0;
            QTcpSocket* peer = ps.peer;
            connect(peer, &QTcpSocket::readyRead, peer, [peer, &ps] {
                if (peer->readAll().contains("\r\n\r\n") && ps.sent == 0)
                    ps.sendNext();
            });
        });
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/sms").arg(ps.server.serverPort()));

        GatewayPoster client;
        client.setMaxReplyBytes(kCap);
        QSignalSpy finished(&client, &GatewayPoster::finished);
        // Split 0 sends the reply whole, and every other value splits it in two. The qMax bound
        // still runs one pass if a reply is empty.
        for (qsizetype split = 0; split < qMax<qsizetype>(reply.size(), 1); ++split) {
            ps.pieces = split == 0 ? QList<QByteArray>{reply}
                                   : QList<QByteArray>{reply.left(split), reply.mid(split)};
            finished.clear();
            QVERIFY(client.post(url, "a=b", ""));
            // Runs after the client's own handler: the client has read the piece before.
            const auto sockets = client.findChildren<QTcpSocket*>();
            QVERIFY(!sockets.isEmpty());
            QTcpSocket* socket = sockets.last();
            // Each read by the client triggers the next piece. This is how a split reaches the
            // client as its own read.
            connect(socket, &QTcpSocket::readyRead, this, [&ps] { ps.sendNext(); });
            QVERIFY2(finished.wait(10000), qPrintable(QStringLiteral("no end at split %1").arg(split)));
            const auto r = finished.at(0).at(0).value<GatewayPoster::Result>();
            const QString at = QStringLiteral(" at split %1: ").arg(split) + r.error;
            // The request reached the server before any reply, so written is set even when the
            // reply fails.
            QVERIFY2(r.written, qPrintable(at));
            if (e.outcome == QLatin1String("complete")) {
                QVERIFY2(r.complete, qPrintable(at));
                QCOMPARE(r.status, e.status);
                QCOMPARE(r.body, e.body);
            } else {
                QVERIFY2(!r.complete, qPrintable(at));
                QCOMPARE(r.tooLarge, e.outcome == QLatin1String("too large"));
                // Invalid and truncated rows are told apart by their error texts, and too large by
                // its flag.
                QCOMPARE(r.error.contains(QStringLiteral("keine gültige HTTP-Antwort")),
                         e.outcome == QLatin1String("invalid"));
                QCOMPARE(r.error.contains(QLatin1String("ohne Antwort beendet")),
                         e.outcome == QLatin1String("truncated"));
            }
        }
        // The server hangs up after every reply, so each pass has to open a new connection.
        QCOMPARE(ps.connections, qMax<qsizetype>(reply.size(), 1));
    }

    // A connection whose reply ran past its end does not carry the next request: those bytes
    // would be taken as its answer.
    void surplusClosesTheConnection_data() {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<int>("connections");
        QTest::newRow("exact reply keeps the connection")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\neins") << 1;
        // The surplus is itself a full reply, with "alt!" as its body. Had the connection been
        // reused, the client would have taken it as the answer to the second post.
        QTest::newRow("bytes after the reply")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\neins"
                          "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nalt!")
            << 2;
    }
    void surplusClosesTheConnection() {
        QFETCH(QByteArray, first);
        QFETCH(int, connections);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        int requests = 0;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* peer = server.nextPendingConnection();
            // Each request that has reached the end of its header block gets exactly one reply:
            // the row's first reply, then "zwei".
            connect(peer, &QTcpSocket::readyRead, peer, [&, peer] {
                if (!peer->readAll().contains("\r\n\r\n"))
                    return;
                ++requests;
                peer->write(requests == 1 ? first
                                          : QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nzwei"));
                peer->flush();
            });
        });
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/sms").arg(server.serverPort()));
        GatewayPoster client;
        QSignalSpy finished(&client, &GatewayPoster::finished);
        QVERIFY(client.post(url, "a=1", ""));
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.at(0).at(0).value<GatewayPoster::Result>().body, QByteArray("eins"));
        QVERIFY(client.post(url, "a=2", ""));
        QVERIFY(finished.wait(10000));
        const auto second = finished.at(1).at(0).value<GatewayPoster::Result>();
        QVERIFY2(second.ok(), qPrintable(second.error));
        QCOMPARE(second.body, QByteArray("zwei"));
        // The row's count of opened connections is 1 when the first reply was exact and 2 when
        // surplus bytes followed it.
        QCOMPARE(client.connectionsOpened(), connections);
        QCOMPARE(requests, 2);
    }
};

QTEST_GUILESS_MAIN(tst_httpReplyParser)
#include "tst_httpReplyParser.moc"
