#pragma once

#include <QByteArray>
#include <QList>

// The physical limit a client of the gateway is measured against: every body written in turn
// over one kept-alive connection by a plain blocking socket, each reply read to its end before
// the next request.
class PlainPoster {
public:
    // Milliseconds for all bodies to 127.0.0.1:port; failures counts requests without a 200.
    static double postAll(quint16 port, const QByteArray& path, const QList<QByteArray>& bodies,
                          int* failures);
    // The same over TLS, timed from the finished handshake on: a client that keeps its
    // connection pays for it once, not per run. The server's certificate is checked against
    // the process's default configuration.
    static double postAllTls(quint16 port, const QByteArray& path, const QList<QByteArray>& bodies,
                             int* failures);
};
