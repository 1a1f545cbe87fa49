#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

// The product's icon in the notification area. Only a left click is passed on; the other
// buttons do nothing. Where the desktop has no notification area, isAvailable() is false
// and the window must not hide itself into it.
class TrayHost : public QObject {
    Q_OBJECT
public:
    explicit TrayHost(QObject* parent = nullptr);
    ~TrayHost() override;

    static bool isAvailable();
    // The tip shows at most 63 characters of the text.
    static QString cutTip(const QString& tip);

    void addTrayIcon(const QIcon& icon, const QString& tip);
    void removeTrayIcon();
    bool isAdded() const;
    QString tip() const;
    QSystemTrayIcon* icon() const { return m_icon; }

signals:
    void leftClicked();

private:
    QSystemTrayIcon* m_icon = nullptr;
};
