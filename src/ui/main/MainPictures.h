#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The window's own pictures (resources/main), drawn as SVG and rendered at the size needed.
namespace MainPictures {

// ":/main/<name>.svg" at the given size in device-independent pixels; a null pixmap for an
// unknown name.
QPixmap pixmap(const QString& name, int width, int height = -1);
// The same picture lit up, for a button under the mouse.
QPixmap hover(const QString& name, int width, int height = -1);
// The application icon in the sizes a desktop asks for.
QIcon appIcon();

} // namespace MainPictures
