#pragma once

#include <QString>

// Whether the folder a program is installed in can take an update from the user who runs it.
// A folder of another owner (a system package) is updated by the package manager; a folder of
// the user that refuses writing (read-only mode or medium) cannot take an update at all.
class ProgramFolder {
public:
    enum class Access { Writable, PackageManaged, ReadOnly };

    static Access check(const QString& folder);

    // What the update notice and the updater tell the user of a package-managed installation.
    static QString packageManagerText();
    // The same for a folder of the user that is read-only.
    static QString readOnlyText(const QString& folder);
};
