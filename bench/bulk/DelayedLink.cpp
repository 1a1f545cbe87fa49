/*
 * Each read from `from` is queued with a due time of arrival plus the delay. A single-shot timer
 * releases the due chunks to `to` and is then re-armed for the new head. The timer is started only
 * when idle and only for the head, so the chunks leave in arrival order. take, release and
 * armForHead share that queue and the one timer.
 */
#include "DelayedLink.h"

#include <QtMath>

DelayedLink::DelayedLink(QTcpSocket* from, QTcpSocket* to, int delayMs, QObject* parent)
    : QObject(parent), m_from(from), m_to(to), m_delayNs(qint64(delayMs) * 1000000) {
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DelayedLink::release);
    connect(from, &QTcpSocket::readyRead, this, &DelayedLink::take);
    connect(from, &QTcpSocket::disconnected, this, [this] {
        // What is still buffered is read before the close is marked, so the last bytes are queued
        // and `to` is closed only after they have gone out.
        take();
        m_fromClosed = true;
        release();
    });
    take();
}

void DelayedLink::take() {
    if (!m_from || m_from->bytesAvailable() == 0)
        return;
    // With a 10 ms delay, a read at 5,000,000 ns on the link's clock is due at 15,000,000 ns.
    m_held.enqueue({m_clock.nsecsElapsed() + m_delayNs, m_from->readAll()});
    armForHead();
}

void DelayedLink::release() {
    const qint64 now = m_clock.nsecsElapsed();
    while (!m_held.isEmpty() && m_held.head().dueNs <= now) {
        const Chunk chunk = m_held.dequeue();
        if (m_to)
            m_to->write(chunk.data); // buffered until connected, should the far side still be connecting
    }
    if (m_held.isEmpty() && m_fromClosed && m_to)
        m_to->disconnectFromHost();
    armForHead();
}

// Timers count whole milliseconds: rounded up, a chunk is never let out early.
void DelayedLink::armForHead() {
    if (m_held.isEmpty() || m_timer.isActive())
        return;
    const qint64 left = m_held.head().dueNs - m_clock.nsecsElapsed();
    m_timer.start(int(qMax<qint64>(0, (left + 999999) / 1000000)));
}
