#include "common/PageWindows.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <xcb/xcb.h>

namespace PageWindows {
namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&free)>;

xcb_connection_t* connection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

bool isHostWindow(xcb_connection_t* c, xcb_window_t w) {
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
                               nullptr),
        &free);
    if (!reply)
        return false;
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    return value.startsWith("velmora-webhost");
}

void collect(xcb_connection_t* c, xcb_window_t root, xcb_window_t parent, QList<QRect>* found) {
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr),
                                             &free);
    if (!tree)
        return;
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
            const Reply<xcb_translate_coordinates_reply_t> origin(
                xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr),
                &free);
            if (geometry && origin)
                found->append(QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height));
        }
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
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    collect(c, root, root, &found);
    return found;
}

int onDesktop() {
    xcb_connection_t* c = connection();
    if (!c)
        return -1;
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
        if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED && isHostWindow(c, children[i]))
            ++found;
    }
    return found;
}

QRect onScreen(const QWidget* widget) {
    const qreal scale = widget->window()->windowHandle()
                            ? widget->window()->windowHandle()->devicePixelRatio()
                            : widget->devicePixelRatioF();
    const QPoint topLeft = widget->mapToGlobal(QPoint(0, 0));
    return {QPoint(qRound(topLeft.x() * scale), qRound(topLeft.y() * scale)),
            QSize(qRound(widget->width() * scale), qRound(widget->height() * scale))};
}

bool coverAny(const QWidget* widget) {
    const QRect place = onScreen(widget);
    for (const QRect& page : viewable()) {
        if (page.intersects(place))
            return true;
    }
    return false;
}

} // namespace PageWindows
