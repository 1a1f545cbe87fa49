#include "send/SendEngine.h"

#include "core/QuitGate.h"
#include "net/HttpClient.h"
#include "platform/base/LogCategories.h"

#include <QNetworkProxyFactory>
#include <utility>

namespace {
int g_transferTimeoutMs = GatewayPoster::kDefaultTimeoutMs;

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

SendEngine::SendEngine(QObject* parent) : QObject(parent), m_poster(new GatewayPoster(this)) {
    m_poster->setObjectName(QStringLiteral("iNet"));
    connect(m_poster, &GatewayPoster::finished, this, &SendEngine::onFinished);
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
            m_sink->requestDropped(tag);
        return 0;
    }
    const quint64 id = m_nextId++;
    m_queue.append({id, url, body, headerLines, kind, tag});
    qCDebug(lcSend) << "request" << id << (kind == Kind::Bulk ? "bulk" : "single") << "queued;"
                    << m_queue.size() << "waiting";
    pump();
    return id;
}

void SendEngine::cancelQueued() {
    if (!m_queue.isEmpty())
        qCDebug(lcSend) << m_queue.size() << "queued requests dropped";
    dropQueue();
}

void SendEngine::dropQueue() {
    const QList<Pending> dropped = std::exchange(m_queue, {});
    if (!m_sink)
        return;
    for (const Pending& p : dropped) {
        if (p.tag != 0)
            m_sink->requestDropped(p.tag);
    }
}

void SendEngine::pump() {
    while (!m_poster->isBusy() && !m_queue.isEmpty()) {
        m_current = m_queue.takeFirst();
        m_poster->setTimeoutMs(g_transferTimeoutMs);
        if (m_poster->post(HttpClient::toUrl(m_current.url), m_current.body, m_current.headers)) {
            if (!m_holding) {
                m_holding = true;
                QuitGate::hold();
            }
            return;
        }
        GatewayPoster::Result refused;
        refused.error = QStringLiteral("Die Adresse des SMS Gateways ist ungültig.");
        if (m_sink && m_current.tag != 0)
            m_sink->requestEnded(m_current.tag, refused);
        emit requestFinished(m_current.id, m_current.kind, refused);
    }
}

void SendEngine::onFinished(const GatewayPoster::Result& result) {
    const Pending done = m_current;
    m_current = Pending();
    if (m_sink && done.tag != 0)
        m_sink->requestEnded(done.tag, result);
    if (!m_released)
        emit requestFinished(done.id, done.kind, result);
    pump();
    if (m_poster->isBusy())
        return;
    if (m_holding) {
        m_holding = false;
        QuitGate::release();
    }
    if (m_released) {
        deleteLater();
        return;
    }
    if (m_queue.isEmpty())
        emit idle();
}

void SendEngine::release() {
    m_released = true;
    dropQueue();
    disconnect(this, &SendEngine::requestFinished, nullptr, nullptr);
    disconnect(this, &SendEngine::idle, nullptr, nullptr);
    if (!m_poster->isBusy())
        deleteLater();
}
