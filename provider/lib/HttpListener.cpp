#include "HttpListener.h"

#include "HttpConnection.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>

HttpListener::HttpListener(HttpService* service, const HttpLimits& limits, QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_service(service), m_limits(limits) {
    connect(m_server, &QTcpServer::newConnection, this, &HttpListener::acceptPending);
}

bool HttpListener::useTls(const QString& certFile, const QString& keyFile, QString* error) {
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certFile, QSsl::Pem);
    QFile keyIn(keyFile);
    if (chain.isEmpty() || !keyIn.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the certificate %1 or the key %2").arg(certFile, keyFile);
        return false;
    }
    const QByteArray pem = keyIn.readAll();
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
    connect(server, &QTcpServer::pendingConnectionAvailable, this, &HttpListener::acceptPending);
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

void HttpListener::acceptPending() {
    while (QTcpSocket* socket = m_server->nextPendingConnection())
        new HttpConnection(socket, m_service, m_limits, this);
}
