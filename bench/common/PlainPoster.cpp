/*
 * Sends form-encoded POST bodies in turn over one kept-alive loopback connection, plain TCP or
 * TLS, and times the whole exchange. Each entry point wraps its socket in a send and a receive
 * callback and hands them to one shared loop. That loop writes each request whole, then reads
 * until the reply's header and Content-Length bytes of body have arrived. Bytes read past one
 * reply stay buffered for the next. Failures counts replies that are not 200 or that lack a
 * complete header, plus every request left unsent once a write fails.
 */
#include "PlainPoster.h"

#include <QElapsedTimer>
#include <QSslSocket>
#include <functional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Send = std::function<bool(const QByteArray&)>;
using Receive = std::function<qsizetype(char*, qsizetype)>; // <= 0: closed or failed

// Each request written whole, its reply read to the end of its Content-Length.
void postEach(quint16 port, const QByteArray& path, const QList<QByteArray>& bodies, const Send& send,
              const Receive& receive, int* failures) {
    // Lives across requests, so the start of the next reply that arrives in the same read is kept.
    QByteArray buffer;
    char chunk[16384];
    for (const QByteArray& body : bodies) {
        const QByteArray request =
            "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
            "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
            QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n" + body;
        if (!send(request)) {
            *failures += int(bodies.size() - (&body - bodies.constData()));
            return;
        }
        qsizetype need = -1;
        for (;;) {
            const qsizetype head = buffer.indexOf("\r\n\r\n");
            // The length is parsed once per reply, as soon as the blank line ending the header is
            // in the buffer.
            if (head >= 0 && need < 0) {
                // Lower-casing matches the header name in any case; head + 2 keeps the carriage
                // return that ends the last header line, which the next step searches for.
                const QByteArray lower = buffer.left(head + 2).toLower();
                const qsizetype at = lower.indexOf("content-length:");
                // The total is the header, the blank line and the body: a header whose blank line
                // starts at 100, with Content-Length 20, needs 124 bytes.
                need =
                    head + 4 + lower.mid(at + 15, lower.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            }
            if (need >= 0 && buffer.size() >= need)
                break;
            const qsizetype n = receive(chunk, sizeof chunk);
            // A closed or failed read ends the wait; the check below then counts the reply as
            // failed if it is incomplete.
            if (n <= 0)
                break;
            buffer.append(chunk, n);
        }
        if (need < 0 || !buffer.startsWith("HTTP/1.1 200"))
            ++*failures;
        // Removes only this reply, so any bytes of the next stay; without a parsed header the
        // whole buffer is dropped.
        buffer.remove(0, need < 0 ? buffer.size() : need);
    }
}

} // namespace

double PlainPoster::postAll(quint16 port, const QByteArray& path, const QList<QByteArray>& bodies,
                            int* failures) {
    *failures = 0;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QElapsedTimer t;
    t.start();
    // The timer runs from before the connect, so a refused connection still reports the time it
    // took.
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        *failures = int(bodies.size());
        if (fd >= 0)
            ::close(fd);
        return t.nsecsElapsed() / 1e6;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    postEach(
        port, path, bodies,
        [fd](const QByteArray& request) {
            // A partial write counts as a failed request; nothing is retried.
            return ::send(fd, request.constData(), size_t(request.size()), 0) == request.size();
        },
        [fd](char* data, qsizetype size) { return qsizetype(::recv(fd, data, size_t(size), 0)); }, failures);
    ::close(fd);
    return t.nsecsElapsed() / 1e6;
}

double PlainPoster::postAllTls(quint16 port, const QByteArray& path, const QList<QByteArray>& bodies,
                               int* failures) {
    *failures = 0;
    // Blocking waits of the socket itself: no event loop runs, as with the plain socket.
    constexpr int kWaitMs = 30000;
    QSslSocket socket;
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    // A failed handshake counts every body as failed and reports 0 ms, since the timer has not
    // started.
    if (!socket.waitForEncrypted(kWaitMs)) {
        *failures = int(bodies.size());
        return 0;
    }
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QElapsedTimer t;
    t.start();
    postEach(
        port, path, bodies,
        [&socket](const QByteArray& request) {
            if (socket.write(request) != request.size())
                return false;
            // write only queues the data; both the plaintext and the encrypted buffers must drain
            // before the request has left.
            while (socket.encryptedBytesToWrite() > 0 || socket.bytesToWrite() > 0) {
                if (!socket.waitForBytesWritten(kWaitMs))
                    return false;
            }
            return true;
        },
        [&socket](char* data, qsizetype size) -> qsizetype {
            // A time-out returns 0, which the shared loop treats as a closed connection.
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kWaitMs))
                return 0;
            return socket.read(data, size);
        },
        failures);
    socket.disconnectFromHost();
    // Waits only when the disconnect did not finish at once.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return t.nsecsElapsed() / 1e6;
}
