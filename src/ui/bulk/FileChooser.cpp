#include "ui/bulk/FileChooser.h"

#include "bulk/MsmsFile.h"
#include "platform/gui/Prompter.h"

#include <QDir>

namespace FileChooser {

QString initialFolder() {
    return QDir::homePath();
}

QString chooseOpenFile(QWidget* owner) {
    // The dialog shows "All Files (*.*)" as written and still lists files without a dot: the
    // production prompter matches "*.*" as every file (see FileDialogFilters).
    const QString filter = MsmsFile::kFilter + QStringLiteral(";;") + MsmsFile::kAllFilesFilter;
    return Prompter::instance().openFileName(owner, MsmsFile::kOpenTitle, initialFolder(), filter).trimmed();
}

QString chooseSaveFile(QWidget* owner) {
    return Prompter::instance()
        .saveFileName(owner, MsmsFile::kSaveTitle, initialFolder(), MsmsFile::kFilter)
        .trimmed();
}

} // namespace FileChooser
