#pragma once

#include "HttpLimits.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

// Everything the command line can set.
struct ProviderConfig {
    QString dataDir;
    QHostAddress listenAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 0; // 0: any free port
    bool demo = false;
    QString demoPassword; // generated when empty
    bool record = false;
    bool quiet = false;
    QString versionText; // kept from the last run, else the default, when empty
    QString infoNumber;
    QString updateFile;
    QString updateVersion;    // the version text when empty
    QString updateKeyFile;    // a key made for this run when empty
    QString demoUpdateClient; // offer this installed client, one revision up, as the update
    QString updateUser = QStringLiteral("vmup");
    QString updatePassword = QStringLiteral("Ladeweg");
    int updateExpiryDays = 7; // as the release tool signs: a week
    QStringList faults;       // "Endpoint=mode"
    QString oemDir;
    QString tlsCertFile; // with tlsKeyFile: HTTPS on a second port
    QString tlsKeyFile;
    QString genKeyDir;
    HttpLimits limits;
};
