#pragma once

#include "common/NginxProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real nginx on 127.0.0.1 that ends TLS in front of the provider stand-in, the way a
// gateway's front end does. Each connection takes one request, so every request after the
// first needs a connection of its own; the log tells per request whether its TLS session was
// resumed.
class TlsTerminator {
public:
    TlsTerminator();

    bool start(const QString& certPem, const QString& keyPem, quint16 backendPort);
    QString error() const { return m_nginx.error(); }
    quint16 port() const { return m_nginx.port(); }
    // One word per request so far: "r" for a resumed session, "." for a full handshake.
    QStringList sessionsReused() const;

private:
    bool writeConfig(quint16 port, const QString& certPem, const QString& keyPem, quint16 backendPort);

    QTemporaryDir m_dir;
    NginxProcess m_nginx;
};
