#include "HttpListener.h"

#include "HttpConnection.h"

#include <QTcpServer>
#include <QTcpSocket>

HttpListener::HttpListener(HttpService* service, const HttpLimits& limits, QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_service(service), m_limits(limits) {
    connect(m_server, &QTcpServer::newConnection, this, &HttpListener::acceptPending);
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
