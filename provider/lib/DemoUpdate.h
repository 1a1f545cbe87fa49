#pragma once

#include <QByteArray>
#include <QString>

class ProviderStore;
class UpdateHandler;

// The update the run command's demo offers: the installed client itself with one more revision in
// its embedded version record, signed with a key made on this machine and kept in the data folder.
// The installation beside the client trusts exactly that key.
class DemoUpdate {
public:
    // The name of the file beside the client that lists the keys its updater trusts.
    static constexpr const char* TrustFile = "trusted-update-keys";

    // Each start offers a revision above the one offered before, so that a demo run after an
    // accepted update is not refused as a rollback.
    static bool prepare(const QString& clientPath, const QString& dataDir, int expiryDays,
                        ProviderStore& store, UpdateHandler& updates, QString* error);

    // Sets the revision (fourth part) of the file and product version to the installed one plus
    // one, at least `atLeast`; the new version as "major.minor.revision" in *versionText. False
    // when the file carries no version block or the revision would pass 65535.
    static bool raiseRevision(QByteArray* program, quint32 atLeast, QString* versionText, quint32* revision);
};
