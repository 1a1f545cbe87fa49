#pragma once

#include <QString>

// The X server's windows as another program sees them (tests of the real programs).
namespace XWindows {
// How many windows carry exactly this title; -1 when the server could not be asked.
int countTitled(const QString& title);
} // namespace XWindows
