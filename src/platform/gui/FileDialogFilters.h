#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;

// Name filters of an open-file dialog written the way the product's texts give them, such as
// "All Files (*.*)". There "*.*" stands for every file; Qt would match only names with a dot
// and hide "liste" or "README". Such a filter keeps its text in the dialog and matches "*".
namespace FileDialogFilters {

// The filters for QFileDialog: each entry as given, followed by the patterns Qt is to use,
// when a "*.*" is among them; else the entries unchanged.
QStringList forQt(const QString& filter, bool* ownLabels);
// Sets the filters on dialog; with "*.*" it becomes Qt's own dialog, whose list shows the
// given texts (a native one would show its own labels).
void apply(QFileDialog& dialog, const QString& filter);

} // namespace FileDialogFilters
