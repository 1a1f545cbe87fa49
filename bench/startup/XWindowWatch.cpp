/*
 * Watches the X server over its own xcb connection, subscribed to substructure notifications on
 * the root window so that the map events of top-level windows reach it. waitForMapped drains those
 * events, tags each mapped window with its _NET_WM_PID, title and geometry, and keeps it in m_seen
 * until a query matches it; waitForContent instead polls a window's pixels. All times are read
 * from m_clock, started at construction. A failed connection leaves m_conn null, and both waits
 * then return at once.
 */
#include "XWindowWatch.h"

#include "ProcessTree.h"

#include <QSet>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <xcb/xcb.h>

XWindowWatch::XWindowWatch() {
    m_clock.start();
    // A null display name connects to the display named by DISPLAY.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    m_conn = c;
    // The first screen's root is the parent whose children are the top-level windows.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Substructure notification on the root delivers a MapNotify for every child window that is
    // mapped.
    xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

XWindowWatch::~XWindowWatch() {
    if (m_conn)
        xcb_disconnect(m_conn);
}

// Each call is a round trip to the server; with only_if_exists 0 the atom is created if needed,
// and 0 is returned only when no reply comes.
uint32_t XWindowWatch::atom(const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, uint16_t(std::strlen(name)), name), nullptr);
    const uint32_t a = r ? r->atom : 0;
    std::free(r);
    return a;
}

QString XWindowWatch::titleOf(uint32_t window) {
    // Reads up to 1024 four-byte units of _NET_WM_NAME, of any type; a window without a reply gets
    // an empty title.
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        m_conn, xcb_get_property(m_conn, 0, window, atom("_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr);
    QString title;
    if (r)
        title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r)),
                                  xcb_get_property_value_length(r));
    std::free(r);
    return title;
}

qint64 XWindowWatch::pidOf(uint32_t window) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        m_conn, xcb_get_property(m_conn, 0, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1), nullptr);
    qint64 pid = -1;
    // Only a single 32-bit value is taken; otherwise the pid stays -1, and the window then matches
    // no query by process.
    if (r && xcb_get_property_value_length(r) == 4)
        pid = *static_cast<const uint32_t*>(xcb_get_property_value(r));
    std::free(r);
    return pid;
}

XWindowWatch::Mapped XWindowWatch::readMapped(uint32_t window, qint64 at) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, window), nullptr);
    // A window already gone gives an empty rectangle.
    const QRect rect = g ? QRect(g->x, g->y, g->width, g->height) : QRect();
    std::free(g);
    return {window, at, titleOf(window), rect};
}

XWindowWatch::Mapped XWindowWatch::waitForMapped(qint64 pid, const QString& title,
                                                 bool (*sizeTest)(const QRect&), qint64 timeoutMs) {
    // The process tree is read again for each check, so windows of children started meanwhile
    // still match.
    const auto fits = [&](const QPair<qint64, Mapped>& m) {
        return (m.first == pid || ProcessTree::members(pid).contains(m.first)) && m.second.title == title &&
               (!sizeTest || sizeTest(m.second.geometry));
    };
    const qint64 deadline = m_clock.elapsed() + timeoutMs;
    while (m_conn) {
        // Windows seen before this call are checked first, so one mapped earlier is still found;
        // takeAt removes it, and each window is returned once.
        for (qsizetype i = 0; i < m_seen.size(); ++i) {
            if (fits(m_seen.at(i)))
                return m_seen.takeAt(i).second;
        }
        if (m_clock.elapsed() >= deadline)
            break;
        xcb_generic_event_t* e = xcb_poll_for_event(m_conn);
        if (!e) {
            pollfd p{xcb_get_file_descriptor(m_conn), POLLIN, 0};
            // Waits up to 5 ms for the connection to become readable instead of spinning.
            poll(&p, 1, 5);
            continue;
        }
        // The time is taken as the event is read, before the property queries that follow.
        const qint64 at = m_clock.elapsed();
        // Masking with 0x7f clears the bit the server sets on events that another client sent.
        const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
        const uint32_t w = mapped ? reinterpret_cast<xcb_map_notify_event_t*>(e)->window : 0;
        std::free(e);
        if (mapped)
            m_seen.append({pidOf(w), readMapped(w, at)});
    }
    // A default Mapped, with atMs -1, tells the caller of a time-out or a missing connection.
    return {};
}

qint64 XWindowWatch::waitForContent(uint32_t window, const QRect& area, qint64 timeoutMs) {
    const qint64 deadline = m_clock.elapsed() + timeoutMs;
    while (m_conn && m_clock.elapsed() < deadline) {
        xcb_get_image_reply_t* img = xcb_get_image_reply(
            m_conn,
            xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(area.x()), int16_t(area.y()),
                          uint16_t(area.width()), uint16_t(area.height()), ~0u),
            nullptr);
        const qint64 at = m_clock.elapsed();
        bool varied = false;
        // Pixels are read as 32-bit words only at depth 24 or more; shallower images count as not
        // varied.
        if (img && img->depth >= 24) {
            const auto* px = reinterpret_cast<const uint32_t*>(xcb_get_image_data(img));
            const int n = xcb_get_image_data_length(img) / 4;
            QSet<uint32_t> colours;
            // Samples every seventh pixel and stops at three distinct colours; a 100 by 100 area
            // gives at most 1429 samples.
            for (int i = 0; i < n && colours.size() < 3; i += 7)
                colours.insert(px[i] & 0xffffff);
            // Text on a page gives many colours (anti-aliasing); a blank or single-coloured area
            // gives one or two.
            varied = colours.size() >= 3;
        }
        std::free(img);
        if (varied)
            return at;
        // About 4 ms pass between polls, so the returned time is late by at most that plus one
        // round trip.
        QThread::msleep(4);
    }
    return -1;
}

void XWindowWatch::requestClose(uint32_t window) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = atom("WM_PROTOCOLS");
    ev.data.data32[0] = atom("WM_DELETE_WINDOW");
    // CurrentTime stands as the timestamp the protocol message carries.
    ev.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the window itself with an empty event mask, the event goes to the client that
    // created the window.
    xcb_send_event(m_conn, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    xcb_flush(m_conn);
}
