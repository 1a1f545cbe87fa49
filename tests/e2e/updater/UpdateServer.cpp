#include "UpdateServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <unistd.h>

namespace {

int freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool answers(int port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(200);
}

} // namespace

UpdateServer::UpdateServer(const QString& user, const QString& password) {
    QDir(m_dir.path()).mkpath(QStringLiteral("www/update"));
    QDir(m_dir.path()).mkpath(QStringLiteral("tmp"));
    if (!writePasswordFile(user, password))
        m_error = QStringLiteral("openssl passwd failed");
}

UpdateServer::~UpdateServer() {
    stop();
}

bool UpdateServer::writePasswordFile(const QString& user, const QString& password) {
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("passwd"), QStringLiteral("-apr1"), password});
    if (!openssl.waitForFinished(10000) || openssl.exitCode() != 0)
        return false;
    QFile file(m_dir.filePath(QStringLiteral("htpasswd")));
    return file.open(QIODevice::WriteOnly) &&
           file.write(user.toUtf8() + ':' + openssl.readAllStandardOutput().trimmed() + '\n') > 0;
}

bool UpdateServer::writeConfig() {
    const QString root = m_dir.path();
    // A master started as root hands its workers to an unprivileged user that cannot read a
    // private temporary folder, so as root the workers stay root.
    const QString user = ::geteuid() == 0 ? QStringLiteral("user root;\n") : QString();
    const QString conf = QStringLiteral("%1worker_processes 1;\n"
                                        "error_log %2/error.log;\n"
                                        "pid %2/nginx.pid;\n"
                                        "events { worker_connections 32; }\n"
                                        "http {\n"
                                        "  access_log %2/access.log;\n"
                                        "  client_body_temp_path %2/tmp/body;\n"
                                        "  proxy_temp_path %2/tmp/proxy;\n"
                                        "  fastcgi_temp_path %2/tmp/fastcgi;\n"
                                        "  uwsgi_temp_path %2/tmp/uwsgi;\n"
                                        "  scgi_temp_path %2/tmp/scgi;\n"
                                        "  default_type application/octet-stream;\n"
                                        "  server {\n"
                                        "    listen 127.0.0.1:%3;\n"
                                        "    root %2/www;\n"
                                        "    location ^~ /update/velmora {\n"
                                        "      auth_basic \"Update\";\n"
                                        "      auth_basic_user_file %2/htpasswd;\n"
                                        "    }\n"
                                        "    location /broken/ { return 500; }\n"
                                        "  }\n"
                                        "}\n")
                             .arg(user, root)
                             .arg(m_port);
    QFile file(m_dir.filePath(QStringLiteral("nginx.conf")));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(conf.toUtf8()) > 0;
}

bool UpdateServer::start() {
    if (!m_error.isEmpty())
        return false;
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freePort();
        if (m_port == 0 || !writeConfig())
            continue;
        m_nginx.setProcessChannelMode(QProcess::MergedChannels);
        m_nginx.start(QStringLiteral("nginx"), {QStringLiteral("-p"), m_dir.path(), QStringLiteral("-c"),
                                                m_dir.filePath(QStringLiteral("nginx.conf")),
                                                QStringLiteral("-g"), QStringLiteral("daemon off;")});
        if (!m_nginx.waitForStarted(5000)) {
            m_error = m_nginx.errorString();
            return false;
        }
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000 && m_nginx.state() == QProcess::Running) {
            if (answers(m_port))
                return true;
            QThread::msleep(50);
        }
        m_nginx.waitForFinished(1000);
        m_error = QString::fromLocal8Bit(m_nginx.readAll());
        stop();
    }
    return false;
}

void UpdateServer::stop() {
    if (m_nginx.state() == QProcess::NotRunning)
        return;
    m_nginx.terminate(); // SIGTERM: nginx's fast shutdown, workers included
    if (!m_nginx.waitForFinished(5000)) {
        m_nginx.kill();
        m_nginx.waitForFinished(2000);
    }
}

bool UpdateServer::put(const QString& relativePath, const QByteArray& bytes) {
    const QString path = m_dir.filePath(QStringLiteral("www/") + relativePath);
    if (bytes.isNull())
        return !QFile::exists(path) || QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList UpdateServer::requests() const {
    QFile file(m_dir.filePath(QStringLiteral("access.log")));
    QStringList out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    // Combined format: ... "GET /path HTTP/1.1" 200 ...
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype open = line.indexOf('"');
        const qsizetype close = line.indexOf('"', open + 1);
        if (open < 0 || close < 0)
            continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        out.append(QString::fromLatin1(line.mid(open + 1, close - open - 1) + ' ' + rest.value(0)));
    }
    return out;
}
