#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The provider's addresses under the service base address, by the names the client's endpoint
// table uses, plus "UpdateManifest" for the signed manifest and its signature beside the update.
class EndpointTable {
public:
    // Names in the order of the client's table (the two file names excluded).
    static QStringList names();
    // The address path (with "?email=" for SmsCount) a client is pointed at.
    static QString builtInPath(const QString& name);
    // The endpoint a request path belongs to; empty when none.
    static QString endpointFor(const QByteArray& path);
    // For the update file, its manifest and signature: the kind of file asked for ("file",
    // "manifest", "signature"), empty for other paths.
    static QString updateKind(const QByteArray& path);
    static bool isKnown(const QString& name);
};
