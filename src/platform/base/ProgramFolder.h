#pragma once

#include <QString>

// Whether the folder a program is installed in can take an update from the user who runs it.
// An installation of the system package is updated by the package manager only, whoever runs
// it (root could write there, but the files belong to dpkg); so is a folder of another owner.
// A folder of the user that refuses writing (read-only mode or medium) cannot take an update.
class ProgramFolder {
public:
    enum class Access { Writable, PackageManaged, ReadOnly };

    static Access check(const QString& folder);

    // The file the package build puts into the program folder; no other installation has it.
    static constexpr const char* PackageMarker = "installed-by-package";
    static bool isPackageInstallation(const QString& folder);
    // Where a package installation keeps its configuration (the reseller's oem.inf).
    static QString packageConfigDir();
    // The reseller's oem.inf of the program in the folder: a package installation reads
    // /etc/velmora/oem.inf (a conffile) when it exists; otherwise, and for every other
    // installation, the file beside the program.
    static QString oemInfPath(const QString& folder);
    // Tests point it into their own folder; an empty text restores /etc/velmora.
    static void setPackageConfigDirForTests(const QString& dir);

    // What the update notice and the updater tell the user of a package-managed installation.
    static QString packageManagerText();
    // The same for a folder of the user that is read-only.
    static QString readOnlyText(const QString& folder);
};
