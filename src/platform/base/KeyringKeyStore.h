#pragma once

#include "platform/base/SecretKeyStore.h"

// The master key as an entry of the desktop's Secret Service (through QtKeychain). Every call
// is bounded in time, so a missing or hung service cannot block the program.
class KeyringKeyStore : public SecretKeyStore {
public:
    explicit KeyringKeyStore(const QString& service = QStringLiteral("Velmora"),
                             const QString& entry = QStringLiteral("settings-master-key"),
                             int timeoutMs = 20000);

    ReadResult readKey(QByteArray* key) override;
    bool writeKey(const QByteArray& key) override;
    QString describe() const override { return QStringLiteral("Schlüsselbund"); }

    // Whether the last failure said that no keyring backend exists at all.
    bool lastFailureWasNoBackend() const { return m_noBackend; }

    // Whether a session bus exists and a keyring service is running or can be started on it.
    // Looks for the bus the usual way and never makes one start.
    static bool serviceReachable();

private:
    QString m_service;
    QString m_entry;
    int m_timeoutMs;
    bool m_noBackend = false;
};
