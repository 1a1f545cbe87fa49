#include "net/GatewayPoster.h"

#include "platform/base/LogCategories.h"

#include <QSslSocket>
#include <QTcpSocket>

#include <cerrno>
#include <sys/socket.h>

namespace {

constexpr qint64 kMaxHeadBytes = 16 * 1024;

QString tooLargeText(qint64 cap) {
    return QStringLiteral("Die Antwort des SMS Gateways ist größer als %1 KB und wurde verworfen.")
        .arg(cap / 1024);
}

QString invalidReplyText() {
    return QStringLiteral("Das SMS Gateway hat keine gültige HTTP-Antwort gesendet.");
}

QByteArray headerValue(const QList<QByteArray>& lines, const QByteArray& name) {
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// True when the kernel already holds an end-of-stream or bytes nobody asked for: such a
// connection must not carry the next request.
bool peerHasSpoken(qintptr fd) {
    if (fd < 0)
        return true;
    char c = 0;
    const ssize_t n = ::recv(int(fd), &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n < 0)
        return !(errno == EAGAIN || errno == EWOULDBLOCK);
    return true;
}

} // namespace

GatewayPoster::GatewayPoster(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_result.timedOut = true;
        fail(QStringLiteral("Das SMS Gateway hat nicht rechtzeitig geantwortet."));
    });
}

GatewayPoster::~GatewayPoster() {
    dropConnection();
}

void GatewayPoster::setProxy(const QNetworkProxy& proxy) {
    const bool changed = proxy.type() != m_proxy.type() || proxy.hostName() != m_proxy.hostName() ||
                         proxy.port() != m_proxy.port();
    m_proxy = proxy;
    if (changed && !m_busy)
        dropConnection();
}

QString GatewayPoster::connectionKey(const QUrl& url) const {
    return url.scheme() + u'|' + url.host() + u'|' + QString::number(url.port(-1)) + u'|' +
           QString::number(int(m_proxy.type())) + u'|' + m_proxy.hostName() + u'|' +
           QString::number(m_proxy.port());
}

bool GatewayPoster::canReuse(const QUrl& url) const {
    return m_socket && !m_socketClosed && m_socket->state() == QAbstractSocket::ConnectedState &&
           m_socketKey == connectionKey(url) && m_socket->bytesAvailable() == 0 &&
           !peerHasSpoken(m_socket->socketDescriptor());
}

bool GatewayPoster::isPostable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool GatewayPoster::post(const QUrl& url, const QByteArray& body, const QByteArray& extraHeaderLines) {
    if (m_busy || !isPostable(url))
        return false;
    const QString scheme = url.scheme().toLower();
    m_busy = true;
    m_written = false;
    m_certificateProblem.clear();
    m_url = url;
    m_result = Result();
    m_buffer.clear();
    m_phase = Phase::Connecting;

    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    const int port = url.port(defaultPort);
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (port != defaultPort)
        host += ':' + QByteArray::number(port);
    m_request = "POST " + requestTarget() + " HTTP/1.1\r\nHost: " + host + "\r\n";
    bool hasType = false;
    for (QByteArray line : extraHeaderLines.split('\n')) {
        line = line.trimmed();
        if (line.indexOf(':') <= 0)
            continue;
        hasType = hasType || line.toLower().startsWith("content-type:");
        m_request += line + "\r\n";
    }
    if (!hasType)
        m_request += "Content-Type: application/x-www-form-urlencoded\r\n";
    m_request += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n";
    m_request += body;

    m_timer.start(m_timeoutMs);
    if (canReuse(url)) {
        writeRequest();
    } else {
        dropConnection();
        openConnection(url);
    }
    return true;
}

bool GatewayPoster::viaPlainProxy() const {
    return m_proxy.type() == QNetworkProxy::HttpProxy && m_url.scheme().toLower() == QLatin1String("http");
}

QByteArray GatewayPoster::requestTarget() const {
    if (viaPlainProxy())
        return m_url.toEncoded(QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    QByteArray target = m_url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (m_url.hasQuery())
        target += '?' + m_url.query(QUrl::FullyEncoded).toLatin1();
    return target;
}

void GatewayPoster::openConnection(const QUrl& url) {
    const bool tls = url.scheme().toLower() == QLatin1String("https");
    const bool viaProxy = m_proxy.type() == QNetworkProxy::HttpProxy;
    QTcpSocket* socket = tls ? new QSslSocket(this) : new QTcpSocket(this);
    m_socket = socket;
    m_socketKey = connectionKey(url);
    m_socketClosed = false;
    ++m_connectionsOpened;
    qCDebug(lcNet) << "new connection to" << LogCategories::address(url) << "proxy" << m_proxy.type();
    connect(socket, &QTcpSocket::readyRead, this, &GatewayPoster::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &GatewayPoster::onDisconnected);
    connect(socket, &QTcpSocket::errorOccurred, this, &GatewayPoster::onSocketError);
    const int port = url.port(tls ? 443 : 80);
    if (tls) {
        // A TLS tunnel through an HTTP proxy is opened by the socket itself (CONNECT).
        socket->setProxy(viaProxy ? m_proxy : QNetworkProxy(QNetworkProxy::NoProxy));
        auto* ssl = static_cast<QSslSocket*>(socket);
        connect(ssl, &QSslSocket::encrypted, this, &GatewayPoster::writeRequest);
        connect(ssl, &QSslSocket::sslErrors, this, &GatewayPoster::noteCertificateErrors);
        ssl->connectToHostEncrypted(url.host(), quint16(port));
        return;
    }
    // Plain HTTP through a proxy goes to the proxy itself, with the full address as target.
    socket->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    connect(socket, &QTcpSocket::connected, this, &GatewayPoster::writeRequest);
    if (viaProxy)
        socket->connectToHost(m_proxy.hostName(), m_proxy.port());
    else
        socket->connectToHost(url.host(), quint16(port));
}

void GatewayPoster::dropConnection() {
    if (!m_socket)
        return;
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    m_socketClosed = true;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

// The one place a request reaches the wire; nothing calls it twice for one post().
void GatewayPoster::writeRequest() {
    if (!m_busy || m_written || !m_socket)
        return;
    m_written = true;
    m_phase = Phase::Head;
    qCDebug(lcNet) << "POST" << LogCategories::address(m_url) << m_request.size() << "bytes";
    // One write, on the wire now rather than at the next turn of the event loop.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->write(m_request);
    m_socket->flush();
    m_request.clear();
}

void GatewayPoster::abort() {
    if (m_busy && !m_reporting)
        fail(QStringLiteral("Die Anfrage wurde abgebrochen."));
}

void GatewayPoster::onReadyRead() {
    if (!m_socket)
        return;
    if (!m_busy || m_reporting || m_phase == Phase::Connecting) {
        // Bytes nobody asked for: the connection is out of step and must not be reused.
        dropConnection();
        return;
    }
    m_buffer += m_socket->readAll();
    bool progressed = true;
    while (m_busy && progressed) {
        switch (m_phase) {
        case Phase::Head:
            progressed = parseHead();
            break;
        case Phase::Body:
        case Phase::UntilClose:
            progressed = parseBody();
            break;
        case Phase::Chunked:
            progressed = parseChunks();
            break;
        default:
            progressed = false;
        }
    }
}

bool GatewayPoster::parseHead() {
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_buffer.size() > kMaxHeadBytes) {
            m_result.tooLarge = true;
            fail(tooLargeText(m_maxReplyBytes));
        }
        return false;
    }
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    m_buffer.remove(0, end + 4);
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    bool ok = false;
    const int code = status.value(1).toInt(&ok);
    if (!status.value(0).startsWith("HTTP/1.") || !ok || code < 100 || code > 999) {
        fail(invalidReplyText());
        return false;
    }
    if (code < 200)
        return true; // an interim answer (100 Continue); the real head follows
    m_result.status = code;
    const QByteArray connection =
        headerValue(lines, "connection").toLower() + ' ' + headerValue(lines, "proxy-connection").toLower();
    // A plain-HTTP proxy may close after each answer without saying so (tinyproxy does); reusing
    // its connection would then lose the next message to a race with that close.
    const bool persistentByDefault = status.value(0) == "HTTP/1.1" && !viaPlainProxy();
    m_keepAlive = persistentByDefault ? !connection.contains("close") : connection.contains("keep-alive");
    const QByteArray encoding = headerValue(lines, "transfer-encoding").toLower();
    const QByteArray length = headerValue(lines, "content-length");
    if (encoding.contains("chunked")) {
        m_phase = Phase::Chunked;
        m_chunkLeft = -1;
    } else if (!length.isEmpty()) {
        bool numeric = false;
        m_contentLeft = length.toLongLong(&numeric);
        if (!numeric || m_contentLeft < 0 || length.startsWith('+')) {
            fail(invalidReplyText());
            return false;
        }
        if (m_contentLeft > m_maxReplyBytes) {
            m_result.tooLarge = true;
            fail(tooLargeText(m_maxReplyBytes));
            return false;
        }
        m_phase = Phase::Body;
    } else if (code == 204 || code == 304) {
        m_contentLeft = 0;
        m_phase = Phase::Body;
    } else {
        m_keepAlive = false;
        m_phase = Phase::UntilClose;
    }
    return true;
}

bool GatewayPoster::parseBody() {
    if (m_phase == Phase::UntilClose) {
        const QByteArray bytes = m_buffer;
        m_buffer.clear();
        appendBody(bytes);
        return false;
    }
    const qint64 take = qMin<qint64>(m_contentLeft, m_buffer.size());
    if (!appendBody(m_buffer.left(take)))
        return false;
    m_buffer.remove(0, take);
    m_contentLeft -= take;
    if (m_contentLeft == 0)
        complete();
    return false;
}

bool GatewayPoster::parseChunks() {
    if (m_chunkLeft < 0) {
        const qsizetype eol = m_buffer.indexOf("\r\n");
        if (eol < 0) {
            if (m_buffer.size() > 1024)
                fail(invalidReplyText());
            return false;
        }
        const QByteArray sizeText = m_buffer.left(eol).split(';').value(0).trimmed();
        bool ok = false;
        const qint64 size = sizeText.toLongLong(&ok, 16);
        if (!ok || size < 0 || sizeText.startsWith('+') || sizeText.startsWith('-')) {
            fail(invalidReplyText());
            return false;
        }
        if (m_result.body.size() + size > m_maxReplyBytes) {
            m_result.tooLarge = true;
            fail(tooLargeText(m_maxReplyBytes));
            return false;
        }
        m_buffer.remove(0, eol + 2);
        m_chunkLeft = size;
        if (size == 0) {
            // Trailers end with an empty line; none are expected.
            const qsizetype end = m_buffer.indexOf("\r\n");
            if (end < 0)
                return false;
            complete();
            return false;
        }
        return true;
    }
    if (m_buffer.size() < m_chunkLeft + 2)
        return false;
    if (!appendBody(m_buffer.left(m_chunkLeft)))
        return false;
    m_buffer.remove(0, m_chunkLeft + 2);
    m_chunkLeft = -1;
    return true;
}

bool GatewayPoster::appendBody(const QByteArray& bytes) {
    if (m_result.body.size() + bytes.size() > m_maxReplyBytes) {
        m_result.tooLarge = true;
        fail(tooLargeText(m_maxReplyBytes));
        return false;
    }
    m_result.body += bytes;
    return true;
}

void GatewayPoster::onDisconnected() {
    m_socketClosed = true;
    if (!m_busy || m_reporting)
        return;
    if (m_phase == Phase::UntilClose) {
        m_keepAlive = false;
        complete();
        return;
    }
    // Whatever the gateway did with the request is unknown; it is not sent again.
    if (m_written)
        fail(QStringLiteral("Die Verbindung zum SMS Gateway wurde ohne Antwort beendet."));
    else if (!m_certificateProblem.isEmpty())
        fail(m_certificateProblem);
    else
        fail(QStringLiteral("Keine Verbindung zum SMS Gateway %1 möglich.").arg(m_url.host()));
}

void GatewayPoster::onSocketError() {
    if (!m_busy || m_reporting || !m_socket)
        return;
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError) {
        onDisconnected();
        return;
    }
    fail(m_written ? QStringLiteral("Die Verbindung zum SMS Gateway wurde unterbrochen (%1).")
                         .arg(m_socket->errorString())
                   : connectFailureText());
}

// Why nothing reached the gateway, in one line the user can act on.
QString GatewayPoster::connectFailureText() const {
    if (!m_certificateProblem.isEmpty())
        return m_certificateProblem;
    const bool proxyError = m_socket->error() >= QAbstractSocket::ProxyAuthenticationRequiredError &&
                            m_socket->error() <= QAbstractSocket::ProxyProtocolError;
    return (proxyError
                ? QStringLiteral("Keine Verbindung über den Proxy %1 möglich (%2).")
                      .arg(m_proxy.hostName() + u':' + QString::number(m_proxy.port()))
                : QStringLiteral("Keine Verbindung zum SMS Gateway %1 möglich (%2).").arg(m_url.host()))
        .arg(m_socket->errorString());
}

void GatewayPoster::noteCertificateErrors(const QList<QSslError>& errors) {
    if (!errors.isEmpty())
        m_certificateProblem = QStringLiteral("Dem Zertifikat des SMS Gateways %1 wird nicht vertraut (%2).")
                                   .arg(m_url.host(), errors.first().errorString());
}

void GatewayPoster::complete() {
    m_result.complete = true;
    if (!m_keepAlive)
        dropConnection();
    finish();
}

void GatewayPoster::fail(const QString& error) {
    if (!m_busy || m_reporting)
        return;
    m_result.complete = false;
    m_result.error = error;
    dropConnection();
    finish();
}

void GatewayPoster::finish() {
    m_timer.stop();
    m_reporting = true;
    m_result.written = m_written;
    qCDebug(lcNet) << "ended: status" << m_result.status << "reply bytes" << m_result.body.size()
                   << (m_result.error.isEmpty() ? QString() : m_result.error);
    m_phase = Phase::Idle;
    m_buffer.clear();
    m_request.clear();
    // Reported from the event loop, not from inside the socket's handlers: a receiver may post
    // the next request or run a blocking fetch, and a socket does not signal new data to a
    // handler it is still inside. Busy until then, so nothing is posted in between.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_busy = false;
            m_reporting = false;
            const Result result = m_result;
            emit stateChanged(result.ok() ? StateComplete : StateError);
            emit finished(result);
        },
        Qt::QueuedConnection);
}
