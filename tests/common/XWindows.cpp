/*
 * Queries the X server directly: window titles through xwininfo, and the window manager's check
 * property and a widget's map state over the application's XCB connection.
 */
#include "common/XWindows.h"

#include <QGuiApplication>
#include <QProcess>
#include <QWidget>

#include <memory>
#include <xcb/xcb.h>

namespace XWindows {
namespace {

// XCB replies are heap blocks, or null on error; this pointer frees them with free when the scope
// ends.
template <typename T> using Reply = std::unique_ptr<T, decltype(&free)>;

xcb_connection_t* connection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

int countTitled(const QString& title) {
    QProcess x;
    x.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!x.waitForFinished(5000))
        return -1;
    // The title is counted with its quotes, so only whole titles as xwininfo prints them match,
    // not titles that merely contain it.
    return int(
        QString::fromLocal8Bit(x.readAllStandardOutput()).count(QLatin1Char('"') + title + QLatin1Char('"')));
}

bool windowManagerRunning() {
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // only_if_exists is 1, so the atom is NONE when no client has created that name.
    const Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr), &free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const Reply<xcb_get_property_reply_t> check(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr),
        &free);
    // One 32-bit item was asked for, so a length of four bytes means a window id is set.
    return check && xcb_get_property_value_length(check.get()) == 4;
}

bool mapped(const QWidget* widget) {
    xcb_connection_t* c = connection();
    // Without a window handle there is no native window to ask about yet.
    if (!c || !widget->windowHandle())
        return false;
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(widget->winId())),
                                        nullptr),
        &free);
    // An unviewable window also counts as mapped; only UNMAPPED fails.
    return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

} // namespace XWindows
