#pragma once

#include <QString>

class QWidget;

// The open and save dialogs of the bulk window's data files, owned by the main window.
namespace FileChooser {

// The folder the dialogs start in: the user's home.
QString initialFolder();
// The chosen file, blanks at both ends removed; "" when cancelled.
QString chooseOpenFile(QWidget* owner);
QString chooseSaveFile(QWidget* owner);

} // namespace FileChooser
