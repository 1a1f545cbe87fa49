#pragma once

#include <QObject>
#include <QPointer>

class DockedWindows;
class QWidget;
class TrayHost;
class frmMinimizeWarning;

// The main window's place in the notification area: minimising hides the window (and its
// docked windows) into the tray icon, a click on the icon brings it back. Without a
// notification area the window stays minimised on the task bar.
class MainTray : public QObject {
    Q_OBJECT
public:
    MainTray(QWidget* window, DockedWindows& docked);

    TrayHost* host() const { return m_host; }
    bool isInTray() const { return m_inTray; }
    // The icon with the window's icon and the product name.
    void installIcon();
    void removeIcon();
    // A click on the icon: restore when minimised, minimise when normal.
    void toggle();
    // The window's state changed (not while it closes).
    void windowStateChanged();
    void closeMinimizeWarning();

signals:
    // The window became minimised into the tray or normal again.
    void stateChanged(bool hidden);

private:
    void hideIntoTray();
    void restoreFromTray();

    QWidget* m_window;
    DockedWindows& m_docked;
    TrayHost* m_host;
    QPointer<frmMinimizeWarning> m_minimizeWarning;
    bool m_inTray = false;
};
