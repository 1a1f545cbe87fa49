#pragma once

#include <QString>

class QWidget;

// The X server's windows as another program sees them (tests of the real programs).
namespace XWindows {
// How many windows carry exactly this title; -1 when the server could not be asked.
int countTitled(const QString& title);
// A window manager has taken the screen (it names its check window on the root window).
bool windowManagerRunning();
// The widget's own X window is mapped: a window manager unmaps the window it minimises.
bool mapped(const QWidget* widget);
} // namespace XWindows
