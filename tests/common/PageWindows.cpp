/*
 * Queries the X server directly, over Qt's own xcb connection, for windows of the page-host child
 * process and their screen rectangles. viewable walks the whole window tree from the root and
 * skips subtrees that are not viewable, while onDesktop looks only at direct children of the root.
 * A host window is recognised by its WM_CLASS and by the parent of its _NET_WM_PID being this
 * process. onScreen scales a widget's logical geometry by the device pixel ratio so that coverAny
 * can compare it with server rectangles. Without an X11 connection viewable returns an empty list
 * and onDesktop returns -1.
 */
#include "common/PageWindows.h"

#include <QFile>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace PageWindows {
namespace {

// Owns an xcb reply, which must be released with free because xcb allocates it with malloc.
template <typename T> using Reply = std::unique_ptr<T, decltype(&free)>;

xcb_connection_t* connection() {
    // Null when the application is not running on the X11 platform.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

QByteArray property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 64), nullptr), &free);
    if (!reply)
        return {};
    // A missing property gives a reply with zero length, so the result is an empty array either
    // way.
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

xcb_atom_t atom(xcb_connection_t* c, const QByteArray& name) {
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, quint16(name.size()), name.constData()), nullptr),
        &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

qint64 parentOf(quint32 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const QByteArray line = stat.readAll();
    // Everything after the last ')' and its blank starts with the state, so field 1 is the parent
    // pid. For example, "42 (a b) S 7 ..." gives "S" and "7".
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : -1;
}

// A window of the page host this process started: other tests on the same X server show
// pages of their own meanwhile.
bool isHostWindow(xcb_connection_t* c, xcb_window_t w) {
    // WM_CLASS holds the instance name first, so the prefix test applies to the instance part.
    if (!property(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).startsWith("velmora-webhost"))
        return false;
    const QByteArray pid = property(c, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
    quint32 hostPid = 0;
    // _NET_WM_PID is a single 32-bit CARDINAL, so any other length means the window has no usable
    // pid.
    if (pid.size() != sizeof hostPid)
        return false;
    memcpy(&hostPid, pid.constData(), sizeof hostPid);
    // Only a host whose parent is this test process counts.
    return parentOf(hostPid) == QCoreApplication::applicationPid();
}

void collect(xcb_connection_t* c, xcb_window_t root, xcb_window_t parent, QList<QRect>* found) {
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr),
                                             &free);
    if (!tree)
        return;
    // Children come back in stacking order, bottom first, and the order of found follows that
    // order.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t w = children[i];
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &free);
        // Below a window that cannot be seen nothing can.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        if (isHostWindow(c, w)) {
            const Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &free);
            // Geometry is relative to the parent, so the origin is translated into root
            // coordinates separately.
            const Reply<xcb_translate_coordinates_reply_t> origin(
                xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr),
                &free);
            if (geometry && origin)
                found->append(QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height));
        }
        // The walk also descends into host windows, so a host window nested in another is reported
        // as well.
        collect(c, root, w, found);
    }
}

} // namespace

QList<QRect> viewable() {
    QList<QRect> found;
    xcb_connection_t* c = connection();
    if (!c)
        return found;
    // Whatever this process asked of the server before must have happened.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // Only the first screen's root is searched.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    collect(c, root, root, &found);
    return found;
}

int onDesktop() {
    xcb_connection_t* c = connection();
    if (!c)
        return -1;
    // Unlike viewable, this does not wait for earlier requests to take effect first.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr),
                                             &free);
    if (!tree)
        return -1;
    int found = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr), &free);
        // Any state other than unmapped counts here, including unviewable, and only top-level
        // windows are checked, so host windows embedded in our own widgets are never counted.
        if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED && isHostWindow(c, children[i]))
            ++found;
    }
    return found;
}

QRect onScreen(const QWidget* widget) {
    // Uses the top-level window's ratio when it has a native window and the widget's own ratio
    // otherwise. For example, at ratio 2 a 100x50 widget at (10,20) becomes 200x100 at (20,40).
    const qreal scale = widget->window()->windowHandle()
                            ? widget->window()->windowHandle()->devicePixelRatio()
                            : widget->devicePixelRatioF();
    const QPoint topLeft = widget->mapToGlobal(QPoint(0, 0));
    return {QPoint(qRound(topLeft.x() * scale), qRound(topLeft.y() * scale)),
            QSize(qRound(widget->width() * scale), qRound(widget->height() * scale))};
}

bool coverAny(const QWidget* widget) {
    const QRect place = onScreen(widget);
    // An overlap of even one pixel counts.
    for (const QRect& page : viewable()) {
        if (page.intersects(place))
            return true;
    }
    return false;
}

} // namespace PageWindows
