#pragma once

#include "common/NginxProcess.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A real nginx on 127.0.0.1 serving the version text without credentials and the update
// files under /update/velmora* behind basic authentication; /broken/* answers 500.
class UpdateServer {
public:
    UpdateServer(const QString& user, const QString& password);

    bool start();
    void stop();
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_nginx.port()); }
    QString versionUrl() const { return baseUrl() + QStringLiteral("/update/version"); }
    QString updateUrl() const { return baseUrl() + QStringLiteral("/update/velmora"); }
    QString brokenUrl() const { return baseUrl() + QStringLiteral("/broken/velmora"); }

    // Puts a file under the web root ("update/version", "update/velmora.manifest", ...);
    // a null array removes it.
    bool put(const QString& relativePath, const QByteArray& bytes);
    // The request lines nginx logged so far ("GET /update/version HTTP/1.1 200").
    QStringList requests() const;
    QString error() const { return m_error; }

private:
    bool writeConfig(quint16 port);
    bool writePasswordFile(const QString& user, const QString& password);

    QTemporaryDir m_dir;
    NginxProcess m_nginx;
    QString m_error;
};
