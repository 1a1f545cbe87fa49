#pragma once

#include <QProcess>
#include <QString>

#include <functional>

// A real nginx in the foreground with its configuration in a folder of the test's own, on a free
// port of 127.0.0.1; ended (workers included) when this goes.
class NginxProcess {
public:
    explicit NginxProcess(const QString& prefix) : m_prefix(prefix) {}
    ~NginxProcess();

    // writeConfig writes <prefix>/nginx.conf for the port it is given; a port taken meanwhile is
    // tried again with another.
    bool start(const std::function<bool(quint16 port)>& writeConfig);
    void stop();
    quint16 port() const { return m_port; }
    QString error() const { return m_error; }
    // The configuration's first line: a master started as root hands its workers to an
    // unprivileged user that cannot read a private temporary folder, so as root they stay root.
    static QString userLine();

private:
    QString m_prefix;
    QProcess m_nginx;
    quint16 m_port = 0;
    QString m_error;
};
