#include "send/SendEngine.h"
#include "send/SendOutcomeSink.h"

#include <QtTest>

// The send engine's own bookkeeping, where no gateway is needed to show it.
class tst_sendEngine : public QObject {
    Q_OBJECT
private slots:
    void unpostableRequestsEndWithoutRecursion();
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

QTEST_GUILESS_MAIN(tst_sendEngine)
#include "tst_sendEngine.moc"
