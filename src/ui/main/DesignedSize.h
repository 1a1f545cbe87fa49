#pragma once

#include <QSize>

class QWidget;

namespace DesignedSize {

// The window's designed size, grown only where its layout needs more room with the installed
// font (wrapped texts included), so nothing is cut off. Windows without a layout get the
// designed size.
QSize fitted(QWidget* window, const QSize& designed);

} // namespace DesignedSize
