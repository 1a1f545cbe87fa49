#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class QProcess;
class QProcessEnvironment;
class RemoteWebView;
class WebHostMessage;

// The client's end of the page host: starts the host with the first page view, routes its
// messages to the views, and lets it end with the last one, so the engine's memory and
// processes go with the last page window.
class WebHostProcess : public QObject {
    Q_OBJECT
public:
    static WebHostProcess* instance();
    ~WebHostProcess() override;
    // The host program, or empty when this build has none or it cannot embed here.
    static QString program();

    quint32 attach(RemoteWebView* view);
    void detach(quint32 id);
    void send(const WebHostMessage& message);
    // The running host's process id; 0 when none runs.
    qint64 processId() const;

signals:
    // The host has exited, whether it was asked to or not.
    void hostExited();

private:
    explicit WebHostProcess(QObject* parent);
    static QProcessEnvironment hostEnvironment();
    bool start();
    void onOutput();
    void handle(const WebHostMessage& message);
    void onFinished(QProcess* process);
    void letEnd();

    QProcess* m_process = nullptr;
    QByteArray m_buffer;
    QHash<quint32, RemoteWebView*> m_views;
    quint32 m_lastId = 0;
};
