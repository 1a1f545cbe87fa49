#pragma once

#include <QObject>
#include <QTcpServer>

// A stand-in for a slow network where the kernel offers no delaying queue: listens on
// 127.0.0.1 and joins each connection to 127.0.0.1:target, every byte held delayMs in either
// direction (round-trip time 2 × delayMs). The connection to the target is opened at once, so
// a connection's set-up costs no round trip; every later exchange does.
class DelayRelay : public QObject {
public:
    DelayRelay(quint16 target, int delayMs);
    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }

private:
    void accept();

    QTcpServer m_server;
    quint16 m_target;
    int m_delayMs;
    int m_connections = 0;
};
