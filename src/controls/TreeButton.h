#pragma once

#include "controls/OwnerDrawnButton.h"

// Page-row button: a 32 x 32 picture centred on top, the caption centred below it.
class TreeButton : public OwnerDrawnButton {
    Q_OBJECT
public:
    explicit TreeButton(QWidget* parent = nullptr);

protected:
    void computeLayout() const override;
    Qt::Alignment captionAlignment() const override { return Qt::AlignHCenter; }
};
