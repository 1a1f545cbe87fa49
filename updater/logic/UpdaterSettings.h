#pragma once

#include <QString>

// The updater's own settings, kept in the user's settings store beside the client's
// options. Missing values give the shipped defaults.
namespace UpdaterSettings {

constexpr char kKey[] = "Software\\Brennfeld\\SMS\\Updater";
constexpr char kDownloadUser[] = "DownloadUser";
constexpr char kDownloadPassword[] = "DownloadPassword";
// Base64 Ed25519 public keys separated by blanks or commas; replaces the built-in anchor.
constexpr char kTrustedKeys[] = "TrustedKeys";
// The highest version text ever accepted; no older or equal update is installed after it.
constexpr char kHighestAcceptedVersion[] = "HighestAcceptedVersion";

QString downloadUser();
QString downloadPassword();
QString trustedKeys();
QString highestAcceptedVersion();
void setHighestAcceptedVersion(const QString& version);

// "LastUpdate" in the machine-wide store; a failed write is ignored.
void writeLastUpdate(const QString& when);
QString readLastUpdate();

} // namespace UpdaterSettings
