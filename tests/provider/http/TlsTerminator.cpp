#include "TlsTerminator.h"

#include "common/TinyProxy.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

TlsTerminator::~TlsTerminator() {
    stop();
}

bool TlsTerminator::writeConfig(const QString& certPem, const QString& keyPem, quint16 backendPort) {
    const QString root = m_dir.path();
    if (!QDir(root).mkpath(QStringLiteral("tmp")))
        return false;
    // A master started as root hands its workers to a user that cannot read a private folder.
    const QString user = ::geteuid() == 0 ? QStringLiteral("user root;\n") : QString();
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
                             .arg(m_port)
                             .arg(certPem, keyPem)
                             .arg(backendPort);
    QFile file(m_dir.filePath(QStringLiteral("nginx.conf")));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(conf.toUtf8()) > 0;
}

bool TlsTerminator::start(const QString& certPem, const QString& keyPem, quint16 backendPort) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = TinyProxy::freePort();
        if (m_port == 0 || !writeConfig(certPem, keyPem, backendPort)) {
            m_error = QStringLiteral("cannot write nginx.conf");
            continue;
        }
        m_nginx.setProcessChannelMode(QProcess::MergedChannels);
        m_nginx.start(QStringLiteral("nginx"), {QStringLiteral("-p"), m_dir.path(), QStringLiteral("-c"),
                                                m_dir.filePath(QStringLiteral("nginx.conf")),
                                                QStringLiteral("-g"), QStringLiteral("daemon off;")});
        if (!m_nginx.waitForStarted(5000)) {
            m_error = m_nginx.errorString();
            return false;
        }
        if (TinyProxy::awaitListening(m_nginx, m_port))
            return true;
        m_error = QString::fromLocal8Bit(m_nginx.readAll());
        stop();
    }
    return false;
}

void TlsTerminator::stop() {
    if (m_nginx.state() == QProcess::NotRunning)
        return;
    m_nginx.terminate();
    if (!m_nginx.waitForFinished(5000)) {
        m_nginx.kill();
        m_nginx.waitForFinished(2000);
    }
}

QStringList TlsTerminator::sessionsReused() const {
    QFile file(m_dir.filePath(QStringLiteral("access.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
