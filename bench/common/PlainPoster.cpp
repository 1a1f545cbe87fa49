#include "PlainPoster.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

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
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        *failures = int(bodies.size());
        if (fd >= 0)
            ::close(fd);
        return t.nsecsElapsed() / 1e6;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    QByteArray buffer;
    char chunk[16384];
    for (const QByteArray& body : bodies) {
        const QByteArray request =
            "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
            "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
            QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n" + body;
        if (::send(fd, request.constData(), size_t(request.size()), 0) != request.size()) {
            ++*failures;
            break;
        }
        qsizetype need = -1;
        for (;;) {
            const qsizetype head = buffer.indexOf("\r\n\r\n");
            if (head >= 0 && need < 0) {
                const QByteArray lower = buffer.left(head + 2).toLower();
                const qsizetype at = lower.indexOf("content-length:");
                need =
                    head + 4 + lower.mid(at + 15, lower.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            }
            if (need >= 0 && buffer.size() >= need)
                break;
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            buffer.append(chunk, n);
        }
        if (need < 0 || !buffer.startsWith("HTTP/1.1 200"))
            ++*failures;
        buffer.remove(0, need < 0 ? buffer.size() : need);
    }
    ::close(fd);
    return t.nsecsElapsed() / 1e6;
}
