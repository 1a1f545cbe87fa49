#pragma once

#include "HttpLimits.h"
#include "HttpReply.h"
#include "HttpRequest.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QTcpSocket;
class HttpService;

// One client connection: reads requests one after another (keep-alive), hands each to the
// service and carries out its reply, including the faults (late, no answer, reset).
class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(QTcpSocket* socket, HttpService* service, const HttpLimits& limits,
                   QObject* parent = nullptr);

    // Reads one head (request line and header lines, without the blank line) into request and
    // the announced body length; false with the status and reason of the refusal otherwise.
    static bool parseHead(const QByteArray& head, HttpRequest* request, qint64* bodyLength, int* status,
                          QString* reason);

private:
    enum class State { Head, Body, Discard, Busy, Stalled, Closing };

    void onReadyRead();
    void onTimeout();
    void processBuffer();
    bool takeHead();
    void dispatch();
    void refuse(int status, const QString& reason);
    void carryOut(const HttpReply& reply);
    void writeReply(const HttpReply& reply);
    void resetConnection();
    bool wantsKeepAlive() const;
    void armTimer();

    QTcpSocket* m_socket;
    HttpService* m_service;
    HttpLimits m_limits;
    State m_state = State::Head;
    QByteArray m_buffer;
    QByteArray m_head;
    HttpRequest m_request;
    qint64 m_bodyLength = 0;
    qint64 m_discardLeft = 0;
    QTimer m_timer;
    // Runs from the first byte of a request head: the head as a whole gets the read time-out,
    // however slowly its bytes trickle in.
    QElapsedTimer m_headClock;
};
