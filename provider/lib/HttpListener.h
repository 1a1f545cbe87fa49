#pragma once

#include "HttpLimits.h"

#include <QHostAddress>
#include <QObject>

class QTcpServer;
class HttpService;

// Accepts connections on one address and port and gives each its own HttpConnection.
class HttpListener : public QObject {
    Q_OBJECT
public:
    HttpListener(HttpService* service, const HttpLimits& limits, QObject* parent = nullptr);

    bool listen(const QHostAddress& address, quint16 port);
    QString errorString() const;
    quint16 port() const;
    QHostAddress address() const;

private:
    void acceptPending();

    QTcpServer* m_server;
    HttpService* m_service;
    HttpLimits m_limits;
};
