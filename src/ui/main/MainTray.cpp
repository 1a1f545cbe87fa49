#include "ui/main/MainTray.h"

#include "core/Branding.h"
#include "core/mOptionen.h"
#include "platform/gui/TrayHost.h"
#include "ui/main/DockedWindows.h"
#include "ui/main/frmMinimizeWarning.h"

#include <QTimer>
#include <QWidget>

// The tray host is the window's child, as it was before the tray had a class of its own.
MainTray::MainTray(QWidget* window, DockedWindows& docked)
    : m_window(window), m_docked(docked), m_host(new TrayHost(window)) {}

void MainTray::installIcon() {
    m_host->addTrayIcon(m_window->windowIcon(), Branding::productName());
}

void MainTray::removeIcon() {
    m_host->removeTrayIcon();
}

void MainTray::toggle() {
    if (m_inTray || m_window->isMinimized())
        restoreFromTray();
    else
        m_window->showMinimized();
}

void MainTray::windowStateChanged() {
    if (m_window->isMinimized() && !m_inTray)
        hideIntoTray();
    else if (!m_window->isMinimized() && m_inTray)
        restoreFromTray(); // un-minimised by the window manager (no notification area)
}

void MainTray::closeMinimizeWarning() {
    if (m_minimizeWarning)
        m_minimizeWarning->close();
}

void MainTray::hideIntoTray() {
    m_inTray = true;
    m_docked.hideVisible();
    if (!m_host->isAdded() || !TrayHost::isAvailable()) {
        // Without a notification area the window stays minimised on the task bar; hidden
        // it could never be brought back.
        emit stateChanged(true);
        return;
    }
    QTimer::singleShot(0, this, [this] {
        if (m_inTray)
            m_window->hide();
    });
    if (!mOptionen::instance().DontDisplayMinimizeWarning()) {
        if (!m_minimizeWarning)
            m_minimizeWarning = new frmMinimizeWarning(nullptr);
        m_minimizeWarning->show();
        m_minimizeWarning->raise();
    }
    emit stateChanged(true);
}

void MainTray::restoreFromTray() {
    m_inTray = false;
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
    m_docked.showHidden();
    m_docked.follow();
    emit stateChanged(false);
}
