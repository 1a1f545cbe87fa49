#include "ui/main/DesignedSize.h"

#include <QLayout>
#include <QWidget>

namespace DesignedSize {

QSize fitted(QWidget* window, const QSize& designed) {
    QLayout* layout = window->layout();
    if (!layout)
        return designed;
    // Before its first show a window is not yet polished: its style's metrics would be missing.
    window->ensurePolished();
    layout->activate();
    QSize size = designed.expandedTo(layout->totalMinimumSize());
    if (layout->hasHeightForWidth())
        size.setHeight(qMax(size.height(), layout->totalHeightForWidth(size.width())));
    return size;
}

} // namespace DesignedSize
