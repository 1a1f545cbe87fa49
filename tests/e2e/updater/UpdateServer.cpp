/*
 * Runs an nginx instance rooted in a temporary folder. The constructor makes the www and tmp
 * folders and an htpasswd file. start lets NginxProcess write the config once a port is known, put
 * places or removes files under www, and requests reads back the access log. Paths under
 * /update/velmora need basic auth with the given user, and /broken/ always answers 500.
 */
#include "UpdateServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

UpdateServer::UpdateServer(const QString& user, const QString& password) : m_nginx(m_dir.path()) {
    QDir(m_dir.path()).mkpath(QStringLiteral("www/update"));
    QDir(m_dir.path()).mkpath(QStringLiteral("tmp"));
    // The failure is kept in m_error, so start returns false without launching nginx.
    if (!writePasswordFile(user, password))
        m_error = QStringLiteral("openssl passwd failed");
}

bool UpdateServer::writePasswordFile(const QString& user, const QString& password) {
    QProcess openssl;
    // "-apr1" produces an Apache MD5 hash, a form nginx's auth_basic_user_file accepts; the file
    // gets one line, user:hash.
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("passwd"), QStringLiteral("-apr1"), password});
    if (!openssl.waitForFinished(10000) || openssl.exitCode() != 0)
        return false;
    QFile file(m_dir.filePath(QStringLiteral("htpasswd")));
    return file.open(QIODevice::WriteOnly) &&
           file.write(user.toUtf8() + ':' + openssl.readAllStandardOutput().trimmed() + '\n') > 0;
}

bool UpdateServer::writeConfig(quint16 port) {
    const QString root = m_dir.path();
    const QString user = NginxProcess::userLine();
    // arg(user, root) fills %1 and %2 in one pass, then arg(port) fills %3. Logs, the pid file and
    // every temp path stay inside the folder.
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
                             .arg(port);
    QFile file(m_dir.filePath(QStringLiteral("nginx.conf")));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(conf.toUtf8()) > 0;
}

bool UpdateServer::start() {
    if (!m_error.isEmpty())
        return false;
    // writeConfig is called from NginxProcess with the port it settled on.
    if (m_nginx.start([this](quint16 port) { return writeConfig(port); }))
        return true;
    m_error = m_nginx.error();
    return false;
}

void UpdateServer::stop() {
    m_nginx.stop();
}

bool UpdateServer::put(const QString& relativePath, const QByteArray& bytes) {
    const QString path = m_dir.filePath(QStringLiteral("www/") + relativePath);
    // A null array deletes the file, and succeeds when the file is already gone; an empty but
    // non-null array writes an empty file.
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
