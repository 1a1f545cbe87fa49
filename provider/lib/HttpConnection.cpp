/*
 * Serves one TCP connection as an HTTP/1.x state machine. Bytes collect in m_buffer and move
 * through Head, then Body or Discard, and then Busy while the service works. After a kept-alive
 * answer the connection returns to Head, and otherwise it ends in Closing. Stalled is set when the
 * service chooses to give no answer. A single-shot timer enforces the idle and read limits. The
 * service's handle() or reject() makes every reply, and carryOut() turns the reply's action into
 * an answer, a silent stall, an orderly close or a reset. Pipelined requests are handled one at a
 * time, because bytes that arrive while Busy are kept until the answer has been written.
 */
#include "HttpConnection.h"

#include "HttpService.h"

#include <QTcpSocket>

#include <sys/socket.h>

namespace {
// Accepts the token characters HTTP allows in methods and header names; an empty string is not a
// token.
bool isToken(const QByteArray& s) {
    if (s.isEmpty())
        return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        QByteArray("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

// The body length from the Content-Length headers: digits only (no sign, blank or list), and
// where the header repeats, every copy the same. A missing header means no body.
bool contentLength(const HttpRequest& request, qint64* length) {
    QByteArray text;
    for (const auto& h : request.headers) {
        if (h.first != "content-length")
            continue;
        // Copies must match byte for byte, so "10" and " 10" count as a conflict.
        if (!text.isNull() && h.second != text)
            return false;
        text = h.second;
    }
    *length = 0;
    if (text.isNull())
        return true;
    // Eighteen digits at most keeps toLongLong well below the qint64 limit; an empty value is
    // invalid.
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    *length = text.toLongLong();
    return true;
}
} // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, HttpService* service, const HttpLimits& limits,
                               QObject* parent)
    : QObject(parent), m_socket(socket), m_service(service), m_limits(limits) {
    // The socket becomes this object's child, so it is deleted with the connection.
    m_socket->setParent(this);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpConnection::onTimeout);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    armTimer();
    // Bytes that arrived before the connect calls produce no readyRead, so they are processed once
    // the event loop runs.
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::onReadyRead, Qt::QueuedConnection);
}

void HttpConnection::armTimer() {
    // A partly received head gets one read deadline from its first byte: with a 10000 ms limit and
    // 4000 ms already elapsed, the timer runs 6000 ms, so dripping bytes cannot extend it.
    if (m_state == State::Head && !m_buffer.isEmpty()) {
        if (!m_headClock.isValid())
            m_headClock.start();
        m_timer.start(int(qMax<qint64>(0, m_limits.readTimeoutMs - m_headClock.elapsed())));
        return;
    }
    m_headClock.invalidate();
    // An empty Head state waits for the idle limit; Body and Discard restart the read limit on
    // every read; Busy, Stalled and Closing run no timer.
    if (m_state == State::Head)
        m_timer.start(m_limits.idleTimeoutMs);
    else if (m_state == State::Body || m_state == State::Discard)
        m_timer.start(m_limits.readTimeoutMs);
    else
        m_timer.stop();
}

void HttpConnection::onReadyRead() {
    // The socket is always drained, even when the data is then dropped.
    const QByteArray data = m_socket->readAll();
    if (m_state == State::Stalled || m_state == State::Closing)
        return; // nobody reads further requests on this connection
    m_buffer.append(data);
    // While Busy, bytes only collect; writeReply picks them up after the answer.
    if (m_state != State::Busy) {
        processBuffer();
        armTimer();
    }
}

void HttpConnection::onTimeout() {
    // An idle keep-alive connection is closed without an answer.
    if (m_state == State::Head && m_buffer.isEmpty()) {
        m_state = State::Closing;
        m_socket->disconnectFromHost();
        return;
    }
    if (m_state == State::Discard) {
        refuse(413, QStringLiteral("Fehler: Die Anfrage ist zu groß."));
        return;
    }
    // A late request is passed on with what arrived, marked truncated. A partial head has no
    // parsed fields, only the raw bytes and the peer.
    if (m_state == State::Head || m_state == State::Body) {
        if (m_state == State::Body) {
            m_request.body = m_buffer;
            m_request.raw = m_head + "\r\n\r\n" + m_buffer;
        } else {
            m_request = HttpRequest();
            m_request.peer = m_socket->peerAddress();
            m_request.peerPort = m_socket->peerPort();
            m_request.raw = m_buffer;
        }
        m_request.truncated = true;
        refuse(408, QStringLiteral("Fehler: Die Anfrage ist unvollständig angekommen."));
    }
}

void HttpConnection::processBuffer() {
    // The loop handles several pipelined requests from one read, and it stops once dispatch() or
    // refuse() sets Busy, or when more bytes are needed.
    for (;;) {
        if (m_state == State::Head) {
            if (!takeHead())
                return;
        } else if (m_state == State::Body) {
            if (m_buffer.size() < m_bodyLength)
                return;
            m_request.body = m_buffer.left(m_bodyLength);
            m_buffer.remove(0, m_bodyLength);
            m_request.raw = m_head + "\r\n\r\n" + m_request.body;
            dispatch();
        } else if (m_state == State::Discard) {
            // An oversized body is read and thrown away in full before the 413 is sent, so the
            // client has finished sending when the answer comes.
            const qint64 take = qMin<qint64>(m_discardLeft, m_buffer.size());
            m_buffer.remove(0, take);
            m_discardLeft -= take;
            if (m_discardLeft > 0)
                return;
            refuse(413, QStringLiteral("Fehler: Die Anfrage ist zu groß."));
        } else {
            return;
        }
    }
}

// Returns true when a head was taken and the state moved on.
bool HttpConnection::takeHead() {
    const int end = m_buffer.indexOf("\r\n\r\n");
    // The limit holds however the head arrives, also complete in one read.
    if (end < 0 || end > m_limits.maxHeaderBytes) {
        if (m_buffer.size() > m_limits.maxHeaderBytes) {
            m_request = HttpRequest();
            // Only the first 1024 bytes are kept for the reject handler.
            m_request.raw = m_buffer.left(1024);
            refuse(431, QStringLiteral("Fehler: Die Kopfzeilen der Anfrage sind zu lang."));
        }
        return false;
    }
    m_head = m_buffer.left(end);
    m_buffer.remove(0, end + 4);
    m_request = HttpRequest();
    m_request.peer = m_socket->peerAddress();
    m_request.peerPort = m_socket->peerPort();
    m_request.raw = m_head;

    qint64 length = 0;
    int status = 0;
    QString reason;
    if (!parseHead(m_head, &m_request, &length, &status, &reason)) {
        refuse(status, reason);
        return false;
    }
    if (length > m_limits.maxBodyBytes) {
        // Bodies above discardLimitBytes are refused at once without being read; those between the
        // two limits are drained first.
        if (length > m_limits.discardLimitBytes) {
            refuse(413, QStringLiteral("Fehler: Die Anfrage ist zu groß."));
            return false;
        }
        m_discardLeft = length;
        m_state = State::Discard;
        return true;
    }
    m_bodyLength = length;
    m_state = State::Body;
    // The interim 100 Continue is sent only when a body will actually be read.
    if (length > 0 && m_request.header("expect").toLower() == "100-continue")
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    return true;
}

bool HttpConnection::parseHead(const QByteArray& head, HttpRequest* request, qint64* bodyLength, int* status,
                               QString* reason) {
    const QList<QByteArray> lines = head.split('\n');
    // Exactly one blank between the three parts: a double blank yields an empty part and the line
    // is refused.
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    if (first.size() != 3 || !isToken(first[0]) || !first[1].startsWith('/') ||
        (first[2] != "HTTP/1.1" && first[2] != "HTTP/1.0")) {
        *status = 400;
        *reason = QStringLiteral("Fehler: Die Anfragezeile ist ungültig.");
        return false;
    }
    request->method = first[0];
    request->target = first[1];
    request->version = first[2];
    for (int i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        const int colon = line.indexOf(':');
        // Lines with leading whitespace, such as folded continuation lines, fail the token test
        // and are refused.
        if (colon <= 0 || !isToken(line.left(colon))) {
            *status = 400;
            *reason = QStringLiteral("Fehler: Eine Kopfzeile der Anfrage ist ungültig.");
            return false;
        }
        // Names are stored lower-case, so lookups such as "content-length" match any spelling.
        request->headers.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
    }
    // Any Transfer-Encoding is refused, so a body length can only come from Content-Length.
    if (!request->header("transfer-encoding").isEmpty()) {
        *status = 501;
        *reason = QStringLiteral("Fehler: Transfer-Encoding wird nicht unterstützt.");
        return false;
    }
    qint64 length = 0;
    if (!contentLength(*request, &length)) {
        *status = 400;
        *reason = QStringLiteral("Fehler: Die Längenangabe der Anfrage ist ungültig.");
        return false;
    }
    *bodyLength = length;
    return true;
}

void HttpConnection::dispatch() {
    m_state = State::Busy;
    // No timeout runs while the service works, including the time a delayed reply waits.
    m_timer.stop();
    carryOut(m_service->handle(m_request));
}

void HttpConnection::refuse(int status, const QString& reason) {
    m_state = State::Busy;
    m_timer.stop();
    HttpReply reply = m_service->reject(m_request, status, reason);
    // Every refused request ends the connection after the answer, since the rest of the stream
    // cannot be trusted to line up.
    reply.closeAfter = true;
    carryOut(reply);
}

void HttpConnection::carryOut(const HttpReply& reply) {
    switch (reply.action) {
    case HttpReply::Action::NoAnswer:
        // A stalled connection keeps its socket open with no timer and ignores further input until
        // the client leaves.
        m_state = State::Stalled;
        return;
    case HttpReply::Action::Reset:
        resetConnection();
        return;
    case HttpReply::Action::Close:
        m_state = State::Closing;
        m_socket->disconnectFromHost();
        return;
    case HttpReply::Action::Answer:
        break;
    }
    // The delay timer has this connection as its context, so it does not fire after the connection
    // is gone.
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, [this, reply] { writeReply(reply); });
    else
        writeReply(reply);
}

bool HttpConnection::wantsKeepAlive() const {
    const QByteArray connection = m_request.header("connection").toLower();
    // HTTP/1.0 stays open only when keep-alive is requested, and HTTP/1.1 only closes when asked
    // to; both tests are substring matches.
    if (m_request.version == "HTTP/1.0")
        return connection.contains("keep-alive");
    return !connection.contains("close");
}

void HttpConnection::writeReply(const HttpReply& reply) {
    const bool keepAlive = !reply.closeAfter && wantsKeepAlive();
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + HttpReply::reason(reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    // The length is always that of the body, also for HEAD, where the body itself is left out
    // below.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\n";
    for (const auto& h : reply.headers)
        out += h.first + ": " + h.second + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (m_request.method != "HEAD")
        out += reply.body;
    m_socket->write(out);
    if (!keepAlive) {
        m_state = State::Closing;
        m_socket->disconnectFromHost();
        return;
    }
    m_state = State::Head;
    armTimer();
    // Pipelined bytes that arrived while Busy raise no new readyRead, so they are processed from a
    // queued call.
    if (!m_buffer.isEmpty())
        QMetaObject::invokeMethod(
            this,
            [this] {
                processBuffer();
                armTimer();
            },
            Qt::QueuedConnection);
}

void HttpConnection::resetConnection() {
    m_state = State::Closing;
    const qintptr fd = m_socket->socketDescriptor();
    if (fd >= 0) {
        // Zero linger makes the close send a reset instead of an orderly end.
        struct linger l;
        l.l_onoff = 1;
        l.l_linger = 0;
        ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    // abort() drops unsent data and closes at once; together with the zero linger the peer sees a
    // reset.
    m_socket->abort();
    deleteLater();
}
