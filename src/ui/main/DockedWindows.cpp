/*
 * Keeps a map of side windows, each with a flag for matching the host's height. follow() puts them
 * all back at the host's right edge. hideVisible() and showHidden() remember which windows were
 * visible, so only those come back. A destroyed window drops out of the map on its own.
 */
#include "ui/main/DockedWindows.h"

#include <QWidget>

DockedWindows::DockedWindows(QWidget* host) : m_host(host) {}

void DockedWindows::dock(QWidget* window, bool matchHeight) {
    if (!window)
        return;
    // The destroyed connection is made once per window, so docking the same window again only
    // updates its height flag.
    if (!m_docked.contains(window))
        connect(window, &QObject::destroyed, this, [this, window] { m_docked.remove(window); });
    m_docked.insert(window, matchHeight);
    follow();
}

void DockedWindows::undock(QWidget* window) {
    m_docked.remove(window);
}

QList<QWidget*> DockedWindows::windows() const {
    return m_docked.keys();
}

void DockedWindows::clear() {
    for (QWidget* w : m_docked.keys())
        disconnect(w, nullptr, this, nullptr);
    m_docked.clear();
}

void DockedWindows::follow() {
    const QRect outer = m_host->frameGeometry();
    for (auto it = m_docked.constBegin(); it != m_docked.constEnd(); ++it) {
        QWidget* w = it.key();
        // A window whose minimum and maximum heights are equal has a fixed height, which would
        // clamp resize(); setFixedHeight() moves both limits to the host's height.
        if (it.value() && w->minimumHeight() == w->maximumHeight())
            w->setFixedHeight(m_host->height()); // a fixed border the user cannot drag
        else if (it.value())
            w->resize(w->width(), m_host->height());
        // frameGeometry and move() both address the outer frame of a top-level window.
        w->move(outer.right() + 1, outer.top());
    }
}

void DockedWindows::hideVisible() {
    m_hiddenWithHost.clear();
    for (auto it = m_docked.constBegin(); it != m_docked.constEnd(); ++it) {
        if (it.key()->isVisible()) {
            m_hiddenWithHost.append(it.key());
            it.key()->hide();
        }
    }
}

void DockedWindows::showHidden() {
    for (const QPointer<QWidget>& w : m_hiddenWithHost) {
        if (w)
            w->show();
    }
    m_hiddenWithHost.clear();
}
