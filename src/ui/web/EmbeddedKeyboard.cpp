/*
 * Keeps keystrokes reaching a page whose window belongs to another process, by moving the X input
 * focus to that window on a click and back to our top-level window on the next click elsewhere.
 * giveTo() records the container, and the application-wide event filter watches every mouse press
 * to know when to give the focus back.
 */
#include "ui/web/EmbeddedKeyboard.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

EmbeddedKeyboard::EmbeddedKeyboard(QObject* parent) : QObject(parent) {
    // Installed on the application, so the filter sees presses on every widget of every window.
    qApp->installEventFilter(this);
}

EmbeddedKeyboard* EmbeddedKeyboard::instance() {
    // A QPointer, so if the object is ever deleted, the next call builds a fresh one instead of
    // returning a dangling pointer.
    static QPointer<EmbeddedKeyboard> keyboard;
    if (!keyboard)
        keyboard = new EmbeddedKeyboard(qApp);
    return keyboard;
}

void EmbeddedKeyboard::focusXWindow(quintptr window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // A no-op outside X11 and for window 0.
    if (!x11 || !window)
        return;
    xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(window), XCB_CURRENT_TIME);
    xcb_flush(x11->connection());
}

void EmbeddedKeyboard::giveTo(QWindow* embedded, QWidget* container) {
    if (!embedded || !container || !container->isVisible())
        return;
    // Qt focus first, so our own widgets stop treating keys as theirs.
    container->setFocus(Qt::MouseFocusReason);
    focusXWindow(embedded->winId());
    m_container = container;
}

bool EmbeddedKeyboard::eventFilter(QObject* watched, QEvent* event) {
    if (m_container && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget != m_container && !m_container->isAncestorOf(widget)) {
            m_container = nullptr;
            // The press landed outside the page, so the X focus returns to the clicked widget's
            // top-level window.
            focusXWindow(widget->window()->winId());
        }
    }
    return QObject::eventFilter(watched, event);
}
