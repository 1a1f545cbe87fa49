/*
 * Runs a tinyproxy child on loopback with a config written into its own temporary folder, then
 * waits until the port accepts connections. start picks the port, writes the config and launches
 * the child. log reads back the file the config names, and the destructor stops the child.
 */
#include "TinyProxy.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

TinyProxy::~TinyProxy() {
    // The child is asked to terminate first and is killed only after five seconds without an exit.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
}

quint16 TinyProxy::freePort() {
    QTcpServer probe;
    // Port 0 lets the system pick a free port. The probe closes when it leaves scope, so the port
    // is unbound again for tinyproxy.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QByteArray TinyProxy::log() const {
    QFile log(m_dir.filePath(QStringLiteral("tinyproxy.log")));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

bool TinyProxy::start(const QString& user, const QString& password) {
    // tinyproxy is looked up only in these two folders, not on the whole PATH.
    const QString exe =
        QStandardPaths::findExecutable(QStringLiteral("tinyproxy"), {"/usr/bin", "/usr/sbin"});
    if (exe.isEmpty() || !m_dir.isValid())
        return false;
    m_port = freePort();
    QFile conf(m_dir.filePath(QStringLiteral("tinyproxy.conf")));
    if (!conf.open(QIODevice::WriteOnly))
        return false;
    QString text = QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nAllow 127.0.0.1\nMaxClients 20\n"
                                  "LogLevel Info\nLogFile \"%2\"\n")
                       .arg(m_port)
                       .arg(m_dir.filePath(QStringLiteral("tinyproxy.log")));
    // BasicAuth is added only with a user name; the password is written as given, even when it is
    // empty.
    if (!user.isEmpty())
        text += QStringLiteral("BasicAuth %1 %2\n").arg(user, password);
    conf.write(text.toUtf8());
    conf.close();
    // tinyproxy's stderr goes straight to the test's own output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(exe, {QStringLiteral("-d"), QStringLiteral("-c"), conf.fileName()});
    return m_process.waitForStarted(5000) && awaitListening(m_process, m_port);
}

bool TinyProxy::awaitListening(QProcess& process, quint16 port) {
    QDeadlineTimer deadline(10000);
    // Each try waits up to 200 ms to connect, then 50 ms for the child to exit. A child that has
    // already ended stops the wait early instead of after ten seconds.
    while (!deadline.hasExpired()) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(200))
            return true;
        if (process.waitForFinished(50))
            return false;
    }
    return false;
}
