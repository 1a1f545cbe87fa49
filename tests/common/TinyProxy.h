#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real tinyproxy on 127.0.0.1 for a test, in the foreground, with its log in a folder of its
// own; optionally asking for a login (Basic). The destructor ends it.
class TinyProxy {
public:
    TinyProxy() = default;
    ~TinyProxy();
    TinyProxy(const TinyProxy&) = delete;
    TinyProxy& operator=(const TinyProxy&) = delete;

    // False when tinyproxy is missing or does not answer.
    bool start(const QString& user = QString(), const QString& password = QString());
    quint16 port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QByteArray log() const;

    static quint16 freePort();
    // Ready once it accepts on 127.0.0.1:port: another process sends no signal to wait for.
    // False when it ended first or took more than ten seconds.
    static bool awaitListening(QProcess& process, quint16 port);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
