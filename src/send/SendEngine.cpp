#include "send/SendEngine.h"

#include "core/QuitGate.h"
#include "net/HttpClient.h"
#include "platform/base/LogCategories.h"

#include <QNetworkProxyFactory>
#include <utility>

namespace {
int g_transferTimeoutMs = GatewayPoster::kDefaultTimeoutMs;
int g_lateReplyMs = GatewayPoster::kLateReplyTimeoutMs;

// "host:port", optionally "user:password@host:port" for a proxy that wants a login.
QNetworkProxy namedProxy(const QString& address) {
    const qsizetype at = address.lastIndexOf(u'@');
    const QString hostColonPort = address.mid(at + 1);
    const qsizetype colon = hostColonPort.lastIndexOf(u':');
    const QString host = (colon < 0 ? hostColonPort : hostColonPort.left(colon)).trimmed();
    const quint16 port = colon < 0 ? 0 : hostColonPort.mid(colon + 1).toUShort();
    if (host.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    const QString login = at < 0 ? QString() : address.left(at).trimmed();
    const qsizetype split = login.indexOf(u':');
    const auto decoded = [](const QString& s) { return QUrl::fromPercentEncoding(s.toUtf8()); };
    return QNetworkProxy(QNetworkProxy::HttpProxy, host, port, decoded(login.left(split)),
                         split < 0 ? QString() : decoded(login.mid(split + 1)));
}

// The system's first choice as it is: a kind the poster cannot use fails the post rather than
// letting it go around the proxy.
QNetworkProxy systemProxy(const QUrl& url) {
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    return proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.first();
}
} // namespace

void SendEngine::setTransferTimeoutMsForTests(int ms) {
    g_transferTimeoutMs = ms > 0 ? ms : GatewayPoster::kDefaultTimeoutMs;
}

int SendEngine::transferTimeoutMs() {
    return g_transferTimeoutMs;
}

void SendEngine::setLateReplyMsForTests(int ms) {
    g_lateReplyMs = ms > 0 ? ms : GatewayPoster::kLateReplyTimeoutMs;
}

int SendEngine::lateReplyMs() {
    return g_lateReplyMs;
}

SendEngine::SendEngine(QObject* parent) : QObject(parent), m_poster(newPoster()) {
    m_detachTimer.setSingleShot(true);
    connect(&m_detachTimer, &QTimer::timeout, this, &SendEngine::detachCurrent);
}

GatewayPoster* SendEngine::newPoster() {
    auto* poster = new GatewayPoster(this);
    poster->setObjectName(QStringLiteral("iNet"));
    connect(poster, &GatewayPoster::finished, this, &SendEngine::onFinished);
    poster->setHandOff([this] { handOff(); });
    return poster;
}

SendEngine::~SendEngine() {
    if (m_holding)
        QuitGate::release();
}

void SendEngine::setAccess(int accessType, const QString& proxy) {
    m_accessType = accessType;
    m_proxyText = proxy;
    if (accessType == 1)
        m_poster->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    else if (accessType == 2)
        m_poster->setProxy(namedProxy(proxy));
}

void SendEngine::resolveProxyFor(const QString& url) {
    if (m_accessType != 1 && m_accessType != 2)
        m_poster->setProxy(systemProxy(HttpClient::toUrl(url)));
}

quint64 SendEngine::enqueue(const QString& url, const QByteArray& body, const QByteArray& headerLines,
                            Kind kind, qint64 tag) {
    if (m_released) {
        if (m_sink && tag != 0)
            m_sink->requestDropped(tag, droppedReason());
        return 0;
    }
    const quint64 id = m_nextId++;
    m_queue.append({id, url, body, headerLines, kind, tag});
    qCDebug(lcSend) << "request" << id << (kind == Kind::Bulk ? "bulk" : "single") << "queued;"
                    << m_queue.size() << "waiting";
    pump();
    return id;
}

QString SendEngine::droppedReason() {
    return QStringLiteral("nicht abgeschickt");
}

int SendEngine::cancelQueued(const QString& reason) {
    if (!m_queue.isEmpty())
        qCDebug(lcSend) << m_queue.size() << "queued requests dropped";
    return dropQueue(reason);
}

int SendEngine::withdrawFrom(quint64 firstId, const QString& reason) {
    if (m_queue.isEmpty() || m_queue.first().id != firstId)
        return 0;
    return cancelQueued(reason);
}

int SendEngine::dropQueue(const QString& reason) {
    const QList<Pending> dropped = std::exchange(m_queue, {});
    for (const Pending& p : dropped) {
        if (m_sink && p.tag != 0)
            m_sink->requestDropped(p.tag, reason);
    }
    return int(dropped.size());
}

void SendEngine::pump() {
    if (m_poster->isBusy() || m_unpostable || m_queue.isEmpty())
        return;
    m_current = m_queue.takeFirst();
    if (m_sink && m_current.tag != 0 && !m_sink->requestWriting(m_current.tag)) {
        refuseCurrent(QStringLiteral("Die Nachricht wurde nicht abgeschickt, weil das Journal der gesendeten "
                                     "Nachrichten nicht geschrieben werden kann."));
        return;
    }
    const bool lateWait = waitsLate(m_current);
    m_poster->setTimeoutMs(lateWait ? qMax(g_lateReplyMs, g_transferTimeoutMs) : g_transferTimeoutMs);
    if (!m_poster->post(urlOf(m_current.url), m_current.body, m_current.headers)) {
        refuseCurrent(QStringLiteral("Die Adresse des SMS Gateways ist ungültig."));
        return;
    }
    if (!m_holding) {
        m_holding = true;
        QuitGate::hold();
    }
    if (lateWait)
        m_detachTimer.start(g_transferTimeoutMs);
}

bool SendEngine::waitsLate(const Pending& request) const {
    return m_lateReplies && request.kind == Kind::Single;
}

// A run posts to one address: it is parsed once, not per request.
const QUrl& SendEngine::urlOf(const QString& url) {
    if (url != m_urlText || m_url.isEmpty()) {
        m_urlText = url;
        m_url = HttpClient::toUrl(url);
    }
    return m_url;
}

// Said from the event loop: a receiver that queues the next request from its handler must not
// come back here on the same stack, once per row of a long list.
void SendEngine::refuseCurrent(const QString& error) {
    m_unpostable = true;
    m_unpostableError = error;
    QMetaObject::invokeMethod(this, &SendEngine::reportUnpostable, Qt::QueuedConnection);
}

void SendEngine::reportUnpostable() {
    GatewayPoster::Result refused;
    refused.error = std::exchange(m_unpostableError, QString());
    m_unpostable = false;
    onFinished(refused);
}

void SendEngine::report(const Pending& request, const GatewayPoster::Result& result) {
    if (m_sink && request.tag != 0)
        m_sink->requestEnded(request.tag, result);
    if (!m_released)
        emit requestFinished(request.id, request.kind, result);
}

// The poster has the reply and a free connection: the next request goes on the wire from here,
// without a turn of the event loop, and what receivers do with the reply is done while the
// gateway works on the next. Requests that wait for late replies keep their own timing.
void SendEngine::handOff() {
    if (m_released || m_queue.isEmpty() || waitsLate(m_current) || waitsLate(m_queue.first()))
        return;
    m_ended.append(std::exchange(m_current, Pending()));
    pump();
}

// The next request goes on the wire before this one's end is reported, as in the hand-off.
void SendEngine::onFinished(const GatewayPoster::Result& result) {
    Pending done;
    if (m_ended.isEmpty()) {
        m_detachTimer.stop();
        done = std::exchange(m_current, Pending());
    } else {
        done = m_ended.takeFirst();
    }
    pump();
    report(done, result);
    settle();
}

// The request stays open on its own poster and connection; the next one gets a fresh poster.
void SendEngine::detachCurrent() {
    if (!m_poster->isBusy())
        return;
    GatewayPoster* old = m_poster;
    disconnect(old, &GatewayPoster::finished, this, &SendEngine::onFinished);
    connect(old, &GatewayPoster::finished, this,
            [this, old, request = m_current](const GatewayPoster::Result& result) {
                onLateFinished(old, request, result);
            });
    ++m_lingering;
    m_current = Pending();
    m_poster = newPoster();
    m_poster->setProxy(old->proxy());
    qCDebug(lcSend) << "request waits for a late reply on its own connection;" << m_lingering << "waiting";
    pump();
    settle();
}

void SendEngine::onLateFinished(GatewayPoster* poster, const Pending& request,
                                const GatewayPoster::Result& result) {
    --m_lingering;
    poster->deleteLater();
    report(request, result);
    settle();
}

// Lets the process go, and the engine once released, when nothing is under way any more;
// says idle when nothing is on the engine's own wire (a late reply may still be awaited).
void SendEngine::settle() {
    if (isPosting())
        return;
    if (m_lingering == 0 && m_holding) {
        m_holding = false;
        QuitGate::release();
    }
    if (m_released) {
        if (m_lingering == 0)
            deleteLater();
        return;
    }
    if (m_queue.isEmpty())
        emit idle();
}

void SendEngine::release() {
    m_released = true;
    dropQueue(droppedReason());
    disconnect(this, &SendEngine::requestFinished, nullptr, nullptr);
    disconnect(this, &SendEngine::idle, nullptr, nullptr);
    if (!isPosting() && m_lingering == 0)
        deleteLater();
}
