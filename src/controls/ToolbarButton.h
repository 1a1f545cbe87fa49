#pragma once

#include "controls/OwnerDrawnButton.h"

// Tool-row button: picture on the left, caption to its right, vertically centred on it.
class ToolbarButton : public OwnerDrawnButton {
    Q_OBJECT
public:
    explicit ToolbarButton(QWidget* parent = nullptr);

    // Picture and the whole caption: a row of these is never squeezed until captions are cut.
    QSize minimumSizeHint() const override;

protected:
    void computeLayout() const override;
    Qt::Alignment captionAlignment() const override { return Qt::AlignLeft; }
};
