/*
 * Decides whether the program folder can take an update and where the reseller's oem.inf is read
 * from. A marker file means a package installation; otherwise write access, ownership and the kind
 * of medium decide.
 */
#include "platform/base/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

bool ProgramFolder::isPackageInstallation(const QString& folder) {
    return QFileInfo(QDir(folder).filePath(QLatin1String(PackageMarker))).isFile();
}

namespace {
QString& configDirOverride() {
    // A function-local static is created on first use, so tests can set it at any time; empty
    // means the default folder.
    static QString dir;
    return dir;
}
} // namespace

QString ProgramFolder::packageConfigDir() {
    return configDirOverride().isEmpty() ? QStringLiteral("/etc/velmora") : configDirOverride();
}

void ProgramFolder::setPackageConfigDirForTests(const QString& dir) {
    configDirOverride() = dir;
}

QString ProgramFolder::oemInfPath(const QString& folder) {
    if (isPackageInstallation(folder)) {
        const QString configured = packageConfigDir() + QStringLiteral("/oem.inf");
        // When the configured file is missing, the copy in the program folder is used.
        if (QFileInfo(configured).isFile())
            return configured;
    }
    return folder + QStringLiteral("/oem.inf");
}

ProgramFolder::Access ProgramFolder::check(const QString& folder) {
    if (isPackageInstallation(folder))
        return Access::PackageManaged;
    const QByteArray path = QFile::encodeName(folder);
    if (::access(path.constData(), W_OK) == 0)
        return Access::Writable;
    // errno is saved at once, because the stat() call below may overwrite it.
    const int why = errno;
    struct stat st;
    // A folder of another owner counts as package-managed, but a read-only file system (EROFS)
    // stays read-only even then; a failing stat also leads to read-only.
    if (why != EROFS && ::stat(path.constData(), &st) == 0 && st.st_uid != ::geteuid())
        return Access::PackageManaged;
    return Access::ReadOnly;
}

QString ProgramFolder::packageManagerText() {
    return QStringLiteral("Dieses Programm wurde über die Paketverwaltung Ihres Systems installiert.\r\n"
                          "Updates erhalten Sie dort (zum Beispiel mit der Softwareaktualisierung "
                          "oder „apt upgrade“).");
}

QString ProgramFolder::readOnlyText(const QString& folder) {
    return QStringLiteral("Der Programmordner „%1“ ist schreibgeschützt.\r\n"
                          "Das Update kann dort nicht installiert werden.")
        .arg(QDir::toNativeSeparators(folder));
}
