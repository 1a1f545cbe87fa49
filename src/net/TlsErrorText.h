#pragma once

#include <QList>
#include <QSslError>
#include <QString>

// Names in German why the gateway's certificate was not accepted, so the user can tell an
// expired certificate from a wrong address or an unknown issuer.
class TlsErrorText {
public:
    static QString describe(const QList<QSslError>& errors, const QString& host);
};
