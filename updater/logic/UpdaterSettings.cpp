/*
 * Reads and writes the updater's values through the tool registry. The updater key holds the
 * download login, the trusted keys and the highest accepted version. The machine-wide update key
 * holds LastUpdate.
 */
#include "UpdaterSettings.h"

#include "core/ToolRegistry.h"

namespace {

// A stored empty value counts as missing, so clearing a value brings back the shipped default.
QString valueOr(const char* name, const char* fallback) {
    const QString value =
        ToolRegistry::getValue(QString::fromLatin1(UpdaterSettings::kKey), QString::fromLatin1(name));
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

namespace UpdaterSettings {

QString downloadUser() {
    return valueOr(kDownloadUser, "vmup");
}

QString downloadPassword() {
    return valueOr(kDownloadPassword, "Ladeweg");
}

QString trustedKeys() {
    return valueOr(kTrustedKeys, "");
}

QString highestAcceptedVersion() {
    return valueOr(kHighestAcceptedVersion, "");
}

void setHighestAcceptedVersion(const QString& version) {
    ToolRegistry::setValue(QString::fromLatin1(kKey), QString::fromLatin1(kHighestAcceptedVersion), version);
}

// Written under the LocalMachine root, unlike the values read and written under kKey.
void writeLastUpdate(const QString& when) {
    ToolRegistry::setValue(QString::fromLatin1(ToolRegistry::kUpdateKey), QStringLiteral("LastUpdate"), when,
                           ToolRegistry::Root::LocalMachine);
}

QString readLastUpdate() {
    return ToolRegistry::getValue(QString::fromLatin1(ToolRegistry::kUpdateKey), QStringLiteral("LastUpdate"),
                                  ToolRegistry::Root::LocalMachine);
}

} // namespace UpdaterSettings
