#pragma once

#include <QByteArray>
#include <QString>

// The last TLS session each gateway host handed out, for this process: a connection opened
// after the one before was closed resumes it instead of a full handshake. Only sessions of
// connections whose certificate was accepted are kept, so resuming never skips a check that
// failed. Memory only: nothing of a session is written anywhere.
class TlsSessionStore {
public:
    static QByteArray sessionFor(const QString& peer);
    static void keep(const QString& peer, const QByteArray& session);
    static void forget(const QString& peer);
};
