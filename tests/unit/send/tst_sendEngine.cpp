#include "send/SendEngine.h"
#include "send/SendOutcomeSink.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// The send engine's own bookkeeping, and its run of requests over one kept-alive connection.
class tst_sendEngine : public QObject {
    Q_OBJECT
private slots:
    void unpostableRequestsEndWithoutRecursion();
    void runOverOneConnection_data();
    void runOverOneConnection();
    void requestBeyondTheSocketBufferArrivesWhole();
    void requestQueuedBeforeTheReportWaitsItsTurn();
};

namespace {
class CountingSink : public SendOutcomeSink {
public:
    void requestEnded(qint64, const GatewayPoster::Result& result) override {
        ++ended;
        written += result.written ? 1 : 0;
    }
    void requestDropped(qint64, const QString&) override { ++dropped; }
    bool requestWriting(qint64) override { return true; }
    int ended = 0;
    int written = 0;
    int dropped = 0;
};
// Writes down, in order, what the engine tells the journal; refuses the mark of one tag.
class OrderSink : public SendOutcomeSink {
public:
    void requestEnded(qint64 tag, const GatewayPoster::Result& result) override {
        events << QStringLiteral("end %1 %2").arg(tag).arg(result.written ? "written" : "unwritten");
    }
    void requestDropped(qint64 tag, const QString&) override { events << QStringLiteral("drop %1").arg(tag); }
    bool requestWriting(qint64 tag) override {
        events << QStringLiteral("write %1").arg(tag);
        return tag != refusedTag;
    }
    QStringList events;
    qint64 refusedTag = 0;
};

// A gateway on loopback that answers each request at once and closes after one of them.
class KeptAliveGateway : public QTcpServer {
public:
    explicit KeptAliveGateway(int closeAfter) : m_closeAfter(closeAfter) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                ++connections;
                connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/sms").arg(serverPort()); }
    QList<QByteArray> bodies;
    int connections = 0;

private:
    void serve(QTcpSocket* s) {
        QByteArray& in = m_input[s];
        in += s->readAll();
        for (;;) {
            const qsizetype head = in.indexOf("\r\n\r\n");
            if (head < 0)
                return;
            const QByteArray lower = in.left(head).toLower();
            const qsizetype at = lower.indexOf("content-length:");
            const qsizetype length =
                lower.mid(at + 15, lower.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            if (at < 0 || in.size() < head + 4 + length)
                return;
            bodies << in.mid(head + 4, length);
            in.remove(0, head + 4 + length);
            const bool close = bodies.size() == m_closeAfter;
            s->write(close ? "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nOK"
                           : "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK");
            if (close) {
                s->disconnectFromHost();
                return;
            }
        }
    }
    int m_closeAfter = 0;
    QHash<QTcpSocket*, QByteArray> m_input;
};

// An engine that goes to the gateway directly, whatever the machine's proxy settings.
SendEngine* directEngine() {
    auto* engine = new SendEngine();
    engine->setAccess(1, QString());
    return engine;
}
} // namespace

// A caller that queues the next request from the handler of the one before, as velmora-send
// does, with an address that cannot be posted: each ends from the event loop, so a list of
// any length neither grows the stack nor reaches the wire.
void tst_sendEngine::unpostableRequestsEndWithoutRecursion() {
    constexpr int kRequests = 50000;
    auto* engine = new SendEngine();
    auto sink = std::make_shared<CountingSink>();
    engine->setOutcomeSink(sink);
    int finished = 0;
    QString error;
    const auto next = [engine] {
        engine->enqueue(QStringLiteral("127.0.0.1/smsv3/smsv3.php"), "text=x", QByteArray(),
                        SendEngine::Kind::Bulk, 1);
    };
    connect(engine, &SendEngine::requestFinished, engine,
            [&](quint64, SendEngine::Kind, const GatewayPoster::Result& result) {
                error = result.error;
                if (++finished < kRequests)
                    next();
            });
    next();
    QTRY_COMPARE_WITH_TIMEOUT(finished, kRequests, 60000);
    QCOMPARE(sink->ended, kRequests);
    QCOMPARE(sink->written, 0);
    QCOMPARE(error, QStringLiteral("Die Adresse des SMS Gateways ist ungültig."));
    QVERIFY(engine->isIdle());
    engine->release();
}

void tst_sendEngine::runOverOneConnection_data() {
    QTest::addColumn<int>("refusedMark");
    QTest::addColumn<int>("closeAfter");
    QTest::addColumn<int>("connections");
    QTest::newRow("kept alive") << 0 << 0 << 1;
    QTest::newRow("journal refuses the third") << 3 << 0 << 1;
    QTest::newRow("gateway closes after the second") << 0 << 2 << 2;
}

// As a bulk run queues: one request waits behind the one on the wire, the next is queued from
// the report of the one before. Each request is marked before it is written and written once,
// the reports keep the queue's order, and one the journal cannot mark never reaches the wire.
void tst_sendEngine::runOverOneConnection() {
    QFETCH(int, refusedMark);
    QFETCH(int, closeAfter);
    QFETCH(int, connections);
    constexpr int kRequests = 6;
    KeptAliveGateway gateway(closeAfter);
    QVERIFY(gateway.listen(QHostAddress::LocalHost));
    auto* engine = directEngine();
    auto sink = std::make_shared<OrderSink>();
    sink->refusedTag = refusedMark;
    engine->setOutcomeSink(sink);
    const QString url = gateway.url();
    int queued = 0;
    QList<int> reported;
    const auto next = [&] {
        ++queued;
        engine->enqueue(url, "n=" + QByteArray::number(queued), QByteArray(), SendEngine::Kind::Bulk, queued);
    };
    connect(engine, &SendEngine::requestFinished, engine,
            [&](quint64 id, SendEngine::Kind, const GatewayPoster::Result& result) {
                reported << int(id);
                QCOMPARE(result.ok(), int(id) != refusedMark);
                if (queued < kRequests)
                    next();
            });
    next();
    next();
    QTRY_COMPARE(reported.size(), kRequests);
    QVERIFY(engine->isIdle());

    QList<QByteArray> expectedBodies;
    QStringList expectedEnds;
    for (int k = 1; k <= kRequests; ++k) {
        QCOMPARE(reported.at(k - 1), k);
        if (k != refusedMark)
            expectedBodies << "n=" + QByteArray::number(k);
        expectedEnds << QStringLiteral("end %1 %2").arg(k).arg(k == refusedMark ? "unwritten" : "written");
        const qsizetype write = sink->events.indexOf(QStringLiteral("write %1").arg(k));
        QVERIFY2(write >= 0 && sink->events.indexOf(expectedEnds.last()) > write,
                 qPrintable(sink->events.join(u',')));
    }
    QCOMPARE(sink->events.filter(QRegularExpression(QStringLiteral("^end "))), expectedEnds);
    QCOMPARE(gateway.bodies, expectedBodies);
    QCOMPARE(gateway.connections, connections);
    engine->release();
}

// More than the kernel takes at once: what it does not take goes through Qt's buffer, after the
// part already written and exactly once.
void tst_sendEngine::requestBeyondTheSocketBufferArrivesWhole() {
    KeptAliveGateway gateway(0);
    QVERIFY(gateway.listen(QHostAddress::LocalHost));
    auto* engine = directEngine();
    QByteArray body;
    for (int i = 0; body.size() < 16 * 1024 * 1024; ++i)
        body += "text=" + QByteArray::number(i) + '&';
    QList<bool> ok;
    connect(engine, &SendEngine::requestFinished, engine,
            [&](quint64, SendEngine::Kind, const GatewayPoster::Result& result) { ok << result.ok(); });
    const QString url = gateway.url();
    engine->enqueue(url, "n=1", QByteArray(), SendEngine::Kind::Bulk);
    engine->enqueue(url, body, QByteArray(), SendEngine::Kind::Bulk);
    engine->enqueue(url, "n=3", QByteArray(), SendEngine::Kind::Bulk);
    QTRY_COMPARE(ok.size(), 3);
    QCOMPARE(ok, QList<bool>({true, true, true}));
    QCOMPARE(gateway.bodies.size(), 3);
    QVERIFY(gateway.bodies.at(1) == body);
    QCOMPARE(gateway.bodies.at(2), QByteArray("n=3"));
    QCOMPARE(gateway.connections, 1);
    engine->release();
}

// A request queued after a reply is in but before its report (a timer, a click in between)
// waits for that report: it must not take the place of the request whose end is on its way.
void tst_sendEngine::requestQueuedBeforeTheReportWaitsItsTurn() {
    KeptAliveGateway gateway(0);
    QVERIFY(gateway.listen(QHostAddress::LocalHost));
    auto* engine = directEngine();
    QList<quint64> reported;
    connect(engine, &SendEngine::requestFinished, engine,
            [&](quint64 id, SendEngine::Kind, const GatewayPoster::Result& result) {
                QVERIFY2(result.ok(), qPrintable(result.error));
                reported << id;
            });
    const QString url = gateway.url();
    const quint64 first = engine->enqueue(url, "n=1", QByteArray(), SendEngine::Kind::Bulk);
    auto* socket = engine->poster().findChild<QTcpSocket*>();
    QVERIFY(socket);
    quint64 second = 0;
    // Runs after the poster's own handler has taken the reply in.
    connect(socket, &QTcpSocket::readyRead, engine, [&] {
        if (second == 0)
            second = engine->enqueue(url, "n=2", QByteArray(), SendEngine::Kind::Bulk);
    });
    QTRY_COMPARE(reported.size(), 2);
    QCOMPARE(reported, QList<quint64>({first, second}));
    QCOMPARE(gateway.bodies, QList<QByteArray>({"n=1", "n=2"}));
    engine->release();
}

QTEST_GUILESS_MAIN(tst_sendEngine)
#include "tst_sendEngine.moc"
