#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Side windows that sit at the right edge of a host window and follow it when it moves or
// changes size. They are hidden while the host is minimised into the tray and shown again
// on restore when they were visible.
class DockedWindows : public QObject {
    Q_OBJECT
public:
    explicit DockedWindows(QWidget* host);

    // Top at the host's top, left edge at the host's right edge, height as the host's when
    // matchHeight.
    void dock(QWidget* window, bool matchHeight);
    void undock(QWidget* window);
    QList<QWidget*> windows() const;
    // Forgets every window without touching it (the host is going down).
    void clear();
    // Puts every window back in its place at the host's edge.
    void follow();
    void hideVisible();
    void showHidden();

private:
    QWidget* m_host;
    QHash<QWidget*, bool> m_docked; // window -> match height
    QList<QPointer<QWidget>> m_hiddenWithHost;
};
