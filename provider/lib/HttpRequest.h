#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>

// One request as it came off the wire; nothing in it is trusted.
struct HttpRequest {
    QByteArray method;
    QByteArray target; // path and query exactly as sent
    QByteArray version;
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;
    QByteArray raw; // request line, headers and body
    QHostAddress peer;
    quint16 peerPort = 0;
    bool truncated = false; // the body did not arrive in full

    QByteArray path() const {
        const int q = target.indexOf('?');
        return q < 0 ? target : target.left(q);
    }
    QByteArray query() const {
        const int q = target.indexOf('?');
        return q < 0 ? QByteArray() : target.mid(q + 1);
    }
    QByteArray header(const QByteArray& lowerName) const {
        for (const auto& h : headers) {
            if (h.first == lowerName)
                return h.second;
        }
        return {};
    }
};
