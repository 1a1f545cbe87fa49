#pragma once

#include <QList>
#include <QRect>

class QWidget;

// The page host's windows as the X server shows them: only the server knows whether a window
// of another process can be seen and where it lies, whatever our widgets believe.
namespace PageWindows {
// Where each page-host window that can be seen lies on the screen, in the server's pixels:
// mapped, with every window it sits in mapped too.
QList<QRect> viewable();
// How many page-host windows are mapped as windows of their own, on the desktop.
int onDesktop();
// The widget's place on the screen in the server's pixels.
QRect onScreen(const QWidget* widget);
// Whether a page that can be seen lies over any part of the widget.
bool coverAny(const QWidget* widget);
} // namespace PageWindows
