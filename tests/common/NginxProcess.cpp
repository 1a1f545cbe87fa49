/*
 * Runs nginx in the foreground against a configuration the caller writes for a chosen port, trying
 * up to five ports before giving up. A failed start leaves its reason in m_error. Stopping sends a
 * terminate and then a kill, and the destructor always stops the process.
 */
#include "common/NginxProcess.h"

#include "common/TinyProxy.h"

#include <QDir>

#include <unistd.h>

NginxProcess::~NginxProcess() {
    stop();
}

QString NginxProcess::userLine() {
    return ::geteuid() == 0 ? QStringLiteral("user root;\n") : QString();
}

bool NginxProcess::start(const std::function<bool(quint16 port)>& writeConfig) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = TinyProxy::freePort();
        // A port of 0 means no free port was found. Either failure moves on to the next attempt
        // and keeps the message in case it is the last one.
        if (m_port == 0 || !writeConfig(m_port)) {
            m_error = QStringLiteral("cannot write nginx.conf");
            continue;
        }
        m_nginx.setProcessChannelMode(QProcess::MergedChannels);
        m_nginx.start(QStringLiteral("nginx"), {QStringLiteral("-p"), m_prefix, QStringLiteral("-c"),
                                                QDir(m_prefix).filePath(QStringLiteral("nginx.conf")),
                                                QStringLiteral("-g"), QStringLiteral("daemon off;")});
        // Not starting at all, such as nginx not being installed, ends start at once because
        // another port would not help.
        if (!m_nginx.waitForStarted(5000)) {
            m_error = m_nginx.errorString();
            return false;
        }
        // Listening on the port counts as started. Otherwise nginx's merged output becomes the
        // error, and the process is stopped before another port is tried.
        if (TinyProxy::awaitListening(m_nginx, m_port))
            return true;
        m_error = QString::fromLocal8Bit(m_nginx.readAll());
        stop();
    }
    return false;
}

void NginxProcess::stop() {
    if (m_nginx.state() == QProcess::NotRunning)
        return;
    m_nginx.terminate(); // SIGTERM: nginx's fast shutdown, workers included
    // Kill is used only when nginx has not exited within five seconds of the terminate.
    if (!m_nginx.waitForFinished(5000)) {
        m_nginx.kill();
        m_nginx.waitForFinished(2000);
    }
}
