#pragma once

#include "net/GatewayPoster.h"
#include "send/SendOutcomeSink.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>

// The queue of a window's gateway requests: one on the wire at a time, each written once.
// It reacts to completion, time-out and failure through signals and never waits in a nested
// event loop, so a window may close at any moment. When its owner goes (release()), nothing
// more is posted; the requests already on the wire may finish or time out, keeping the process
// alive that long, and then the engine deletes itself.
// With late replies on, a single send's request that has not been answered within the
// transfer time-out stays open on its own connection (up to the poster's late-reply bound), so
// a reply that comes late is still heard; the engine is free for the next request meanwhile.
class SendEngine : public QObject {
    Q_OBJECT
public:
    // What a request belongs to, so its reply reaches the right place.
    enum class Kind { Single, Bulk };

    explicit SendEngine(QObject* parent = nullptr);
    ~SendEngine() override;

    // 0 = the system's proxy configuration, 1 = direct, 2 = the proxy "host:port".
    void setAccess(int accessType, const QString& proxy);
    // Looks up the system's proxy for this address once; every request until the next call
    // uses the answer (a look-up per request costs more than the request on loopback).
    void resolveProxyFor(const QString& url);

    // Where tagged requests report how they ended; shared, since the engine may outlive its owner.
    void setOutcomeSink(std::shared_ptr<SendOutcomeSink> sink) { m_sink = std::move(sink); }

    // Queues one request; it goes on the wire as soon as those before it have ended. A tag
    // other than 0 is handed to the outcome sink with the request's end.
    quint64 enqueue(const QString& url, const QByteArray& body, const QByteArray& headerLines, Kind kind,
                    qint64 tag = 0);
    // Drops every queued request that has not reached the wire; returns how many.
    int cancelQueued(const QString& reason = droppedReason());
    // Drops the queued requests from firstId on, but only while none of them has reached the
    // wire (firstId is still first in the queue); returns how many. A message of several
    // requests is thereby withdrawn whole or not at all.
    int withdrawFrom(quint64 firstId, const QString& reason);
    // What the outcome sink hears of a request dropped without a reason of its own.
    static QString droppedReason();
    int queued() const { return int(m_queue.size()); }
    // The id the next enqueue() gives.
    quint64 nextRequestId() const { return m_nextId; }
    // Single-send requests wait for a late reply (see the class comment).
    void setLateReplies(bool on) { m_lateReplies = on; }
    // Requests still waiting for a late reply.
    int lingering() const { return m_lingering; }
    bool isPosting() const { return m_poster->isBusy() || m_unpostable || !m_ended.isEmpty(); }
    bool isIdle() const { return !isPosting() && m_queue.isEmpty(); }

    // The owner goes: see the class comment.
    void release();

    GatewayPoster& poster() { return *m_poster; }

    static void setTransferTimeoutMsForTests(int ms);
    static int transferTimeoutMs();
    static void setLateReplyMsForTests(int ms);
    static int lateReplyMs();

signals:
    void requestFinished(quint64 id, SendEngine::Kind kind, const GatewayPoster::Result& result);
    // Nothing queued and nothing on the wire.
    void idle();

private:
    struct Pending {
        quint64 id = 0;
        QString url;
        QByteArray body;
        QByteArray headers;
        Kind kind = Kind::Single;
        qint64 tag = 0;
    };

    GatewayPoster* newPoster();
    void pump();
    const QUrl& urlOf(const QString& url);
    void reportUnpostable();
    int dropQueue(const QString& reason);
    void refuseCurrent(const QString& error);
    void detachCurrent();
    bool waitsLate(const Pending& request) const;
    void handOff();
    void onFinished(const GatewayPoster::Result& result);
    void onLateFinished(GatewayPoster* poster, const Pending& request, const GatewayPoster::Result& result);
    void report(const Pending& request, const GatewayPoster::Result& result);
    void settle();

    GatewayPoster* m_poster = nullptr;
    QList<Pending> m_queue;
    Pending m_current;
    QList<Pending> m_ended; // answered and handed off, their reports still on the way
    quint64 m_nextId = 1;
    int m_accessType = 0;
    QString m_proxyText;
    std::shared_ptr<SendOutcomeSink> m_sink;
    bool m_released = false;
    bool m_holding = false;
    bool m_lateReplies = false;
    bool m_unpostable = false; // a request that could not be posted, its end still to be reported
    QString m_unpostableError;
    QString m_urlText; // the address last posted to, and its parsed form
    QUrl m_url;
    int m_lingering = 0;
    QTimer m_detachTimer;
};
