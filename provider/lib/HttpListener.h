#pragma once

#include "HttpLimits.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

class QTcpServer;
class HttpService;

// Accepts connections on one address and port and gives each its own HttpConnection; rests
// while the process has no descriptor left for another.
class HttpListener : public QObject {
    Q_OBJECT
public:
    HttpListener(HttpService* service, const HttpLimits& limits, QObject* parent = nullptr);

    bool listen(const QHostAddress& address, quint16 port);
    QString errorString() const;
    quint16 port() const;
    QHostAddress address() const;

private:
    static constexpr int kRetryMs = 1000;

    void acceptPending();
    void onAcceptError(QAbstractSocket::SocketError error);
    bool descriptorLeft() const;
    void rest();
    void resume();

    QTcpServer* m_server;
    HttpService* m_service;
    HttpLimits m_limits;
    QTimer m_retry;
    bool m_paused = false;
};
