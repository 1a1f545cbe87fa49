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

    // Serves HTTPS with this certificate chain and key from the next listen() on.
    bool useTls(const QString& certFile, const QString& keyFile, QString* error);
    bool listen(const QHostAddress& address, quint16 port);
    bool isTls() const { return m_tls; }
    // TLS handshakes begun so far: a client that keeps its connection makes one, not one per request.
    int handshakes() const { return m_handshakes; }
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
    bool m_tls = false;
    int m_handshakes = 0;
};
