/*
 * Keeps at most one tray icon, made on the first addTrayIcon() and reused by later calls, which
 * only change its icon and tip; removeTrayIcon() hides and deletes it.
 */
#include "platform/gui/TrayHost.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>

TrayHost::TrayHost(QObject* parent) : QObject(parent) {}

TrayHost::~TrayHost() {
    removeTrayIcon();
}

bool TrayHost::isAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QString TrayHost::cutTip(const QString& tip) {
    // Keeps the first 63 characters; a shorter text comes back unchanged.
    return tip.left(63);
}

void TrayHost::addTrayIcon(const QIcon& icon, const QString& tip) {
    // A screen-less platform never gets a notification area.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(this);
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                emit leftClicked();
        });
    }
    m_icon->setIcon(icon);
    m_icon->setToolTip(cutTip(tip));
    m_icon->show();
}

void TrayHost::removeTrayIcon() {
    if (!m_icon)
        return;
    m_icon->hide();
    delete m_icon;
    m_icon = nullptr;
}

bool TrayHost::isAdded() const {
    // True only while an icon exists and is shown, so on the offscreen platform it stays false.
    return m_icon && m_icon->isVisible();
}

QString TrayHost::tip() const {
    return m_icon ? m_icon->toolTip() : QString();
}
