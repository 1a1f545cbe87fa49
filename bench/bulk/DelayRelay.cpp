#include "DelayRelay.h"

#include "DelayedLink.h"

#include <QHostAddress>
#include <QTcpSocket>

DelayRelay::DelayRelay(quint16 target, int delayMs) : m_target(target), m_delayMs(delayMs) {
    connect(&m_server, &QTcpServer::newConnection, this, &DelayRelay::accept);
}

bool DelayRelay::listen() {
    return m_server.listen(QHostAddress::LocalHost);
}

void DelayRelay::accept() {
    while (QTcpSocket* near = m_server.nextPendingConnection()) {
        ++m_connections;
        auto* far = new QTcpSocket(near);
        near->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(far, &QTcpSocket::connected, far,
                [far] { far->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
        new DelayedLink(near, far, m_delayMs, near);
        new DelayedLink(far, near, m_delayMs, near);
        // Closed from either end: the other is closed by its link once drained; the pair goes
        // when the near end has gone. A target that cannot be reached closes the near end.
        connect(near, &QTcpSocket::disconnected, near, &QObject::deleteLater);
        connect(far, &QTcpSocket::errorOccurred, near, [near](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError)
                near->disconnectFromHost();
        });
        far->connectToHost(QHostAddress::LocalHost, m_target);
    }
}
