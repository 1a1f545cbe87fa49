#pragma once

#include "ui/web/WebHostMessage.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <map>
#include <memory>

class HostedView;
class QSocketNotifier;

// The host process's end of the pipe pair to the client: builds, loads and closes page views
// as the client asks, and reports what the pages do.
class WebHost : public QObject {
    Q_OBJECT
public:
    WebHost(int readFd, int writeFd, QObject* parent = nullptr);
    ~WebHost() override;

    void send(const WebHostMessage& message);
    // The client decides every navigation; the engine needs the answer before it returns, so
    // this waits on the pipe alone. Messages arriving meanwhile run afterwards, in order.
    bool askNavigation(quint32 view, const QString& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The client has gone or spoke nonsense: nothing more will come.
    void channelClosed();

private:
    void onReadable();
    bool readAvailable(bool block);
    void parseBuffer();
    void dispatchLater();
    void dispatchPending();
    void handle(const WebHostMessage& message);
    HostedView* find(quint32 id) const;
    // The id of the view whose window widget is, or 0.
    quint32 idOfWindow(const QObject* widget) const;
    void close();

    int m_readFd;
    int m_writeFd;
    QSocketNotifier* m_notifier;
    QByteArray m_buffer;
    QList<WebHostMessage> m_pending;
    std::map<quint32, std::unique_ptr<HostedView>> m_views;
    quint32 m_lastQuestion = 0;
    bool m_closed = false;
    bool m_dispatchQueued = false;
};
