/*
 * Answers each connection's single GET from the m_files table and records the path in requested.
 * Unknown paths get a 404. The cut-off path gets half its announced body before the socket aborts.
 * The stalled path gets its first 1000 bytes and the connection stays open.
 */
#include "CutOffServer.h"

#include <QTcpSocket>

void CutOffServer::incomingConnection(qintptr handle) {
    auto* socket = new QTcpSocket(this);
    socket->setSocketDescriptor(handle);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        // peek leaves the bytes in place until the blank line ending the head has arrived, because
        // readyRead can fire on a partial request.
        const QByteArray head = socket->peek(socket->bytesAvailable());
        if (!head.contains("\r\n\r\n"))
            return;
        socket->readAll();
        // Takes the second space-separated token of the request line: "GET /a.bin HTTP/1.1" gives
        // "/a.bin".
        const QString path = QString::fromLatin1(head.split(' ').value(1));
        requested.append(path);
        if (!m_files.contains(path)) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        const QByteArray body = m_files.value(path);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n"
                      "Content-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n");
        if (path == m_stalled) {
            socket->write(body.left(1000));
            socket->flush();
            if (stalled)
                stalled();
            return;
        }
        if (path == m_cutOff) {
            socket->write(body.left(body.size() / 2));
            socket->flush();
            socket->abort();
            return;
        }
        socket->write(body);
        socket->disconnectFromHost();
    });
}
