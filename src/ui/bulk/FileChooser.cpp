#include "ui/bulk/FileChooser.h"

#include "bulk/MsmsFile.h"
#include "platform/gui/Prompter.h"

#include <QDir>

namespace FileChooser {

QString initialFolder() {
    return QDir::homePath();
}

QString chooseOpenFile(QWidget* owner) {
    // "*.*" would hide files without an extension here; "*" is every file.
    const QString filter = MsmsFile::kFilter + QStringLiteral(";;All Files (*)");
    return Prompter::instance().openFileName(owner, MsmsFile::kOpenTitle, initialFolder(), filter).trimmed();
}

QString chooseSaveFile(QWidget* owner) {
    return Prompter::instance()
        .saveFileName(owner, MsmsFile::kSaveTitle, initialFolder(), MsmsFile::kFilter)
        .trimmed();
}

} // namespace FileChooser
