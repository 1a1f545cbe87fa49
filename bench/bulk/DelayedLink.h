#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QTcpSocket>
#include <QTimer>

// One direction of a relayed connection: what arrives on `from` is written to `to` a fixed
// time after it arrived, in the order it came, as a link with that one-way delay would do.
// When `from` closes, `to` is closed once everything held has gone out.
class DelayedLink : public QObject {
public:
    DelayedLink(QTcpSocket* from, QTcpSocket* to, int delayMs, QObject* parent);

private:
    struct Chunk {
        qint64 dueNs;
        QByteArray data;
    };
    void take();
    void release();
    void armForHead();

    QPointer<QTcpSocket> m_from;
    QPointer<QTcpSocket> m_to;
    qint64 m_delayNs;
    QElapsedTimer m_clock;
    QQueue<Chunk> m_held;
    QTimer m_timer;
    bool m_fromClosed = false;
};
