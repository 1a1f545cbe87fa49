#pragma once

#include <QByteArray>
#include <QString>

// Where the per-user master key of the protected settings lives.
class SecretKeyStore {
public:
    enum class ReadResult { Ok, NotFound, Failed };

    virtual ~SecretKeyStore() = default;
    virtual ReadResult readKey(QByteArray* key) = 0;
    virtual bool writeKey(const QByteArray& key) = 0;
    // A short name for diagnostics; never contains key material.
    virtual QString describe() const = 0;
};
