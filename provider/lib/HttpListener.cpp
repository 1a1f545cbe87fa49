/*
 * Accepts client connections and gives each one an HttpConnection that shares the listener's
 * service and limits. The server starts as plain TCP; useTls swaps in a TLS server, so it has to
 * be called before listen(). When accepting finds no descriptor left, rest() pauses the server.
 * resume() lifts the pause once a connection object is destroyed or the retry timer fires, and it
 * probes for a free descriptor again each time.
 */
#include "HttpListener.h"

#include "HttpConnection.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

HttpListener::HttpListener(HttpService* service, const HttpLimits& limits, QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_service(service), m_limits(limits) {
    connect(m_server, &QTcpServer::newConnection, this, &HttpListener::acceptPending);
    connect(m_server, &QTcpServer::acceptError, this, &HttpListener::onAcceptError);
    // The retry timer is single-shot; resume() restarts it itself while descriptors are still
    // short.
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &HttpListener::resume);
}

bool HttpListener::useTls(const QString& certFile, const QString& keyFile, QString* error) {
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certFile, QSsl::Pem);
    QFile keyIn(keyFile);
    if (chain.isEmpty() || !keyIn.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the certificate %1 or the key %2").arg(certFile, keyFile);
        return false;
    }
    const QByteArray pem = keyIn.readAll();
    // The PEM is tried as an RSA key first and then as an EC key; any other key type ends in the
    // error below.
    QSslKey key(pem, QSsl::Rsa);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Ec);
    if (key.isNull()) {
        *error = QStringLiteral("the key %1 is neither RSA nor EC in PEM").arg(keyFile);
        return false;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
    auto* server = new QSslServer(this);
    server->setSslConfiguration(config);
    connect(server, &QSslServer::startedEncryptionHandshake, this, [this] { ++m_handshakes; });
    // A TLS server's connections are taken when pendingConnectionAvailable fires, which QSslServer
    // emits once the handshake has finished, so acceptPending receives encrypted sockets ready for
    // use.
    connect(server, &QTcpServer::pendingConnectionAvailable, this, &HttpListener::acceptPending);
    // The plain server goes with its listening state, so any listen() made before this call is
    // lost.
    delete m_server;
    m_server = server;
    m_tls = true;
    return true;
}

bool HttpListener::listen(const QHostAddress& address, quint16 port) {
    return m_server->listen(address, port);
}

QString HttpListener::errorString() const {
    return m_server->errorString();
}

quint16 HttpListener::port() const {
    return m_server->serverPort();
}

QHostAddress HttpListener::address() const {
    return m_server->serverAddress();
}

// Out of descriptors, a waiting connection keeps the listening socket readable while every
// accept fails, and Qt tries again at once, without end. So accepting rests from the moment no
// descriptor is left until a connection has ended (its descriptor closed, hence queued) or, when
// the descriptors went elsewhere, a moment has passed.
void HttpListener::acceptPending() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto* connection = new HttpConnection(socket, m_service, m_limits, this);
        // Queued, so resume() runs only after the connection's socket has been closed and its
        // descriptor is free again.
        connect(connection, &QObject::destroyed, this, &HttpListener::resume, Qt::QueuedConnection);
    }
    if (!descriptorLeft())
        rest();
}

void HttpListener::onAcceptError(QAbstractSocket::SocketError error) {
    // A temporary error is left to Qt's own retry; any other kind pauses accepting as if no
    // descriptor were left.
    if (error != QAbstractSocket::TemporaryError)
        rest();
}

bool HttpListener::descriptorLeft() const {
    // Duplicating the listening descriptor needs one free slot, and the copy is closed at once, so
    // the probe leaves the count as it was. Errors other than EMFILE or ENFILE count as a
    // descriptor being left, so they never cause a pause.
    const int probe = ::fcntl(int(m_server->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    if (probe < 0)
        return errno != EMFILE && errno != ENFILE;
    ::close(probe);
    return true;
}

void HttpListener::rest() {
    m_server->pauseAccepting();
    m_paused = true;
    m_retry.start();
}

void HttpListener::resume() {
    if (!m_paused)
        return;
    // Still none free: wait another kRetryMs (one second) and probe again.
    if (!descriptorLeft()) {
        m_retry.start();
        return;
    }
    m_paused = false;
    m_retry.stop();
    m_server->resumeAccepting();
}
