#include "net/GatewayPoster.h"

#include "net/TlsErrorText.h"
#include "net/TlsSessionStore.h"
#include "platform/base/LogCategories.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

#include <cerrno>
#include <sys/socket.h>

namespace {

QString tooLargeText(qint64 cap) {
    return QStringLiteral("Die Antwort des SMS Gateways ist größer als %1 KB und wurde verworfen.")
        .arg(cap / 1024);
}

QString invalidReplyText() {
    return QStringLiteral("Das SMS Gateway hat keine gültige HTTP-Antwort gesendet.");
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
                         proxy.port() != m_proxy.port() || proxy.user() != m_proxy.user() ||
                         proxy.password() != m_proxy.password();
    m_proxy = proxy;
    if (changed)
        m_head.clear();
    if (changed && !m_busy)
        dropConnection();
}

QString GatewayPoster::connectionKey(const QUrl& url) const {
    return url.scheme() + u'|' + url.host() + u'|' + QString::number(url.port(-1)) + u'|' +
           QString::number(int(m_proxy.type())) + u'|' + m_proxy.hostName() + u'|' +
           QString::number(m_proxy.port());
}

bool GatewayPoster::canReuse() const {
    return m_socket && !m_socketClosed && m_socket->state() == QAbstractSocket::ConnectedState &&
           m_socketKey == m_urlKey && m_socket->bytesAvailable() == 0 &&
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
    ++m_posts;
    m_busy = true;
    m_written = false;
    m_certificateProblem.clear();
    m_url = url;
    m_result = Result();
    m_parser.reset();
    m_parser.setPersistentByDefault(!viaPlainProxy());
    m_phase = Phase::Connecting;

    // A run posts to one address with the same header lines: what they make is built once.
    if (m_head.isEmpty() || url != m_headUrl || extraHeaderLines != m_headLines) {
        m_head = requestHead(extraHeaderLines);
        m_headUrl = url;
        m_headLines = extraHeaderLines;
        m_urlKey = connectionKey(url);
    }
    m_request = m_head + "Content-Length: " + QByteArray::number(body.size()) +
                "\r\nConnection: keep-alive\r\n\r\n" + body;

    m_timer.start(m_timeoutMs);
    if (!proxySupported()) {
        fail(QStringLiteral("Der eingestellte Proxy kann für den Versand nicht verwendet werden (nur HTTP- "
                            "und SOCKS5-Proxys). Die Nachricht wurde nicht gesendet."));
        return true;
    }
    if (canReuse()) {
        writeRequest();
    } else {
        dropConnection();
        openConnection(url);
    }
    return true;
}

// The request line and every header but the body's length, for m_url through m_proxy.
QByteArray GatewayPoster::requestHead(const QByteArray& extraHeaderLines) const {
    const int defaultPort = m_url.scheme().toLower() == QLatin1String("https") ? 443 : 80;
    const int port = m_url.port(defaultPort);
    QByteArray host = m_url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (port != defaultPort)
        host += ':' + QByteArray::number(port);
    QByteArray head = "POST " + requestTarget() + " HTTP/1.1\r\nHost: " + host + "\r\n";
    if (viaPlainProxy() && !m_proxy.user().isEmpty())
        head += "Proxy-Authorization: Basic " +
                (m_proxy.user() + u':' + m_proxy.password()).toUtf8().toBase64() + "\r\n";
    bool hasType = false;
    for (QByteArray line : extraHeaderLines.split('\n')) {
        line = line.trimmed();
        if (line.indexOf(':') <= 0)
            continue;
        hasType = hasType || line.toLower().startsWith("content-type:");
        head += line + "\r\n";
    }
    if (!hasType)
        head += "Content-Type: application/x-www-form-urlencoded\r\n";
    return head;
}

bool GatewayPoster::proxySupported() const {
    const QNetworkProxy::ProxyType type = m_proxy.type();
    return type == QNetworkProxy::NoProxy || type == QNetworkProxy::HttpProxy ||
           type == QNetworkProxy::Socks5Proxy;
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
    m_sslErrors.clear();
    QTcpSocket* socket = tls ? new QSslSocket(this) : new QTcpSocket(this);
    m_socket = socket;
    m_socketKey = m_urlKey;
    m_socketClosed = false;
    m_lowDelay = false;
    m_plainTcp = false;
    ++m_connectionsOpened;
    qCDebug(lcNet) << "new connection to" << LogCategories::address(url) << "proxy" << m_proxy.type();
    connect(socket, &QTcpSocket::readyRead, this, &GatewayPoster::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &GatewayPoster::onDisconnected);
    connect(socket, &QTcpSocket::errorOccurred, this, &GatewayPoster::onSocketError);
    const int port = url.port(tls ? 443 : 80);
    if (tls || m_proxy.type() == QNetworkProxy::Socks5Proxy) {
        // A tunnel through the proxy is opened by the socket itself (CONNECT or SOCKS5); the
        // request is written only once the peer proved who it is.
        socket->setProxy(m_proxy);
    }
    if (tls) {
        auto* ssl = static_cast<QSslSocket*>(socket);
        offerSession(ssl, url.host() + u':' + QString::number(port));
        connect(ssl, &QSslSocket::encrypted, this, &GatewayPoster::writeRequest);
        connect(ssl, &QSslSocket::sslErrors, this, &GatewayPoster::noteCertificateErrors);
        ssl->connectToHostEncrypted(url.host(), quint16(port));
        return;
    }
    if (m_proxy.type() == QNetworkProxy::Socks5Proxy) {
        connect(socket, &QTcpSocket::connected, this, &GatewayPoster::writeRequest);
        socket->connectToHost(url.host(), quint16(port));
        return;
    }
    // Plain HTTP through a proxy goes to the proxy itself, with the full address as target.
    socket->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    m_plainTcp = true;
    connect(socket, &QTcpSocket::connected, this, &GatewayPoster::writeRequest);
    if (viaProxy)
        socket->connectToHost(m_proxy.hostName(), m_proxy.port());
    else
        socket->connectToHost(url.host(), quint16(port));
}

// A connection after a closed one resumes the host's last session: one round trip and no key
// exchange of its own. The session is kept only once the peer's certificate was accepted.
void GatewayPoster::offerSession(QSslSocket* ssl, const QString& peer) {
    QSslConfiguration config = ssl->sslConfiguration();
    config.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
    config.setSessionTicket(TlsSessionStore::sessionFor(peer));
    ssl->setSslConfiguration(config);
    const auto keep = [ssl, peer] {
        if (ssl->isEncrypted())
            TlsSessionStore::keep(peer, ssl->sslConfiguration().sessionTicket());
    };
    connect(ssl, &QSslSocket::encrypted, this, keep);
    connect(ssl, &QSslSocket::newSessionTicketReceived, this, keep);
    connect(ssl, &QSslSocket::sslErrors, this, [peer] { TlsSessionStore::forget(peer); });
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
    m_phase = Phase::Reading;
    qCDebug(lcNet) << "POST" << LogCategories::address(m_url) << m_request.size() << "bytes";
    // One write, on the wire now rather than at the next turn of the event loop.
    if (!m_lowDelay) {
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_lowDelay = true;
    }
    const qint64 direct = writeDirect(m_request);
    if (direct < m_request.size()) {
        m_socket->write(m_request.constData() + direct, m_request.size() - direct);
        m_socket->flush();
    }
    m_request.clear();
}

// On a plain TCP connection with nothing left in Qt's buffer the bytes go straight to the kernel:
// Qt's own write arms and disarms a write notifier, waking the event loop twice per request.
// Whatever the kernel does not take at once, or an error, is left to Qt's write.
qint64 GatewayPoster::writeDirect(const QByteArray& bytes) {
    if (!m_plainTcp || m_socket->bytesToWrite() > 0)
        return 0;
    const ssize_t n = ::send(int(m_socket->socketDescriptor()), bytes.constData(), size_t(bytes.size()),
                             MSG_DONTWAIT | MSG_NOSIGNAL);
    return n > 0 ? qint64(n) : 0;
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
    read(m_socket->readAll());
}

void GatewayPoster::read(const QByteArray& bytes) {
    if (m_parser.feed(bytes) != HttpReplyParser::Outcome::NeedMore)
        takeParsed();
}

void GatewayPoster::takeParsed() {
    m_result.status = m_parser.status();
    switch (m_parser.outcome()) {
    case HttpReplyParser::Outcome::NeedMore:
        return;
    case HttpReplyParser::Outcome::Complete:
        m_result.body = m_parser.body();
        // Bytes beyond the announced end would be read as the next request's answer.
        m_keepAlive = m_parser.reusable();
        complete();
        return;
    case HttpReplyParser::Outcome::Failed:
        break;
    }
    switch (m_parser.failure()) {
    case HttpReplyParser::Failure::TooLarge:
        m_result.tooLarge = true;
        fail(tooLargeText(m_maxReplyBytes));
        return;
    case HttpReplyParser::Failure::Truncated:
        fail(QStringLiteral("Die Verbindung zum SMS Gateway wurde ohne Antwort beendet."));
        return;
    case HttpReplyParser::Failure::Invalid:
    case HttpReplyParser::Failure::None:
        fail(invalidReplyText());
        return;
    }
}

void GatewayPoster::onDisconnected() {
    m_socketClosed = true;
    if (!m_busy || m_reporting)
        return;
    if (m_phase == Phase::Reading) {
        if (m_socket && m_socket->bytesAvailable() > 0)
            read(m_socket->readAll());
        if (!m_busy || m_reporting)
            return;
        m_keepAlive = false;
        if (m_parser.endOfInput() == HttpReplyParser::Outcome::Complete) {
            takeParsed();
            return;
        }
        m_result.status = m_parser.status();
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
    if (!m_written &&
        (!m_sslErrors.isEmpty() || m_socket->error() == QAbstractSocket::SslHandshakeFailedError)) {
        fail(TlsErrorText::describe(m_sslErrors, m_url.host()));
        return;
    }
    if (!m_written && m_socket->error() == QAbstractSocket::ProxyAuthenticationRequiredError) {
        fail(QStringLiteral("Der Proxy hat die Anmeldung abgelehnt; bitte Benutzername und Kennwort des "
                            "Proxys prüfen."));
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

// Kept for a connection that closes without an error of its own after refusing the certificate.
void GatewayPoster::noteCertificateErrors(const QList<QSslError>& errors) {
    m_sslErrors = errors;
    if (!errors.isEmpty())
        m_certificateProblem = TlsErrorText::describe(errors, m_url.host());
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
    m_result.written = m_written;
    qCDebug(lcNet) << "ended: status" << m_result.status << "reply bytes" << m_result.body.size()
                   << (m_result.error.isEmpty() ? QString() : m_result.error);
    m_phase = Phase::Idle;
    m_request.clear();
    // Reported from the event loop, not from inside the socket's handlers: a receiver may post
    // the next request or run a blocking fetch, and a socket does not signal new data to a
    // handler it is still inside. Busy until then, so nothing is posted in between, except a
    // request the hand-off posts; that one's report comes after this one.
    m_reporting = true;
    const quint64 ended = m_posts;
    QMetaObject::invokeMethod(
        this,
        [this, ended, result = m_result] {
            if (m_posts == ended) {
                m_busy = false;
                m_reporting = false;
            }
            emit stateChanged(result.ok() ? StateComplete : StateError);
            emit finished(result);
        },
        Qt::QueuedConnection);
    if (m_handOff && m_result.complete && m_keepAlive && m_socket && !m_socketClosed) {
        m_busy = false;
        m_reporting = false;
        m_handOff();
        if (m_posts == ended) {
            m_busy = true;
            m_reporting = true;
        }
    }
}
