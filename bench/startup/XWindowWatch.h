#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>

#include <cstdint>

struct xcb_connection_t;

// Watches the X server from outside the client: which top-level windows get mapped and when,
// what they show. Every window that is mapped is seen, since the watch listens on the root.
class XWindowWatch {
public:
    struct Mapped {
        uint32_t window = 0;
        qint64 atMs = -1; // on clock() when the server's notice arrived
        QString title;
        QRect geometry;
    };

    XWindowWatch();
    ~XWindowWatch();
    XWindowWatch(const XWindowWatch&) = delete;
    XWindowWatch& operator=(const XWindowWatch&) = delete;

    bool isOpen() const { return m_conn != nullptr; }
    QElapsedTimer& clock() { return m_clock; }

    // The next top-level window of process pid (or of one it started) that is mapped with this title and
    // matches the size test (any size when sizeTest is null); waits until timeoutMs on clock().
    Mapped waitForMapped(qint64 pid, const QString& title, bool (*sizeTest)(const QRect&), qint64 timeoutMs);
    // Waits until area (window coordinates) shows more than one colour; returns clock() then, -1
    // on time-out. Polls the server every few milliseconds.
    qint64 waitForContent(uint32_t window, const QRect& area, qint64 timeoutMs);
    // Asks the window to close, as its close button would.
    void requestClose(uint32_t window);

private:
    Mapped readMapped(uint32_t window, qint64 at);
    QString titleOf(uint32_t window);
    qint64 pidOf(uint32_t window);
    uint32_t atom(const char* name);

    xcb_connection_t* m_conn = nullptr;
    uint32_t m_root = 0;
    QList<QPair<qint64, Mapped>> m_seen; // by process, not yet asked for
    QElapsedTimer m_clock;
};
