/*
 * Runs an nginx that ends TLS in front of a local backend. Everything lives in a temporary
 * directory: the config, the logs and the temp folders. On start, the process wrapper is given a
 * callback that writes the config for the port it receives. The config allows one request per
 * connection and logs only the session-reuse flag for each request. sessionsReused then reads that
 * log back line by line.
 */
#include "TlsTerminator.h"

#include <QDir>
#include <QFile>

// The process wrapper is built from the directory's path, so the directory member must be
// declared, and thus built, before it.
TlsTerminator::TlsTerminator() : m_nginx(m_dir.path()) {}

bool TlsTerminator::writeConfig(quint16 port, const QString& certPem, const QString& keyPem,
                                quint16 backendPort) {
    const QString root = m_dir.path();
    // nginx's temp paths point under root/tmp, so that folder must exist before the config is
    // used.
    if (!QDir(root).mkpath(QStringLiteral("tmp")))
        return false;
    const QString user = NginxProcess::userLine();
    // arg(user, root) fills %1 and every %2, then the next calls fill the lowest remaining markers
    // in turn: %3 the port, %4 and %5 the certificate and key, %6 the backend port.
    const QString conf = QStringLiteral("%1worker_processes 1;\n"
                                        "error_log %2/error.log;\n"
                                        "pid %2/nginx.pid;\n"
                                        "events { worker_connections 32; }\n"
                                        "http {\n"
                                        "  log_format reuse '$ssl_session_reused';\n"
                                        "  access_log %2/access.log reuse;\n"
                                        "  client_body_temp_path %2/tmp/body;\n"
                                        "  proxy_temp_path %2/tmp/proxy;\n"
                                        "  fastcgi_temp_path %2/tmp/fastcgi;\n"
                                        "  uwsgi_temp_path %2/tmp/uwsgi;\n"
                                        "  scgi_temp_path %2/tmp/scgi;\n"
                                        "  keepalive_requests 1;\n"
                                        "  ssl_session_cache shared:tls:1m;\n"
                                        "  server {\n"
                                        "    listen 127.0.0.1:%3 ssl;\n"
                                        "    ssl_certificate %4;\n"
                                        "    ssl_certificate_key %5;\n"
                                        "    location / { proxy_pass http://127.0.0.1:%6; }\n"
                                        "  }\n"
                                        "}\n")
                             .arg(user, root)
                             .arg(port)
                             .arg(certPem, keyPem)
                             .arg(backendPort);
    QFile file(m_dir.filePath(QStringLiteral("nginx.conf")));
    // A failed open or a write of zero bytes reports failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(conf.toUtf8()) > 0;
}

bool TlsTerminator::start(const QString& certPem, const QString& keyPem, quint16 backendPort) {
    // The callback gets the listening port and returns whether the config for it could be written.
    return m_nginx.start([&](quint16 port) { return writeConfig(port, certPem, keyPem, backendPort); });
}

QStringList TlsTerminator::sessionsReused() const {
    QFile file(m_dir.filePath(QStringLiteral("access.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing log gives an empty list. Empty lines are skipped, so the final newline adds no
    // entry.
    return QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
