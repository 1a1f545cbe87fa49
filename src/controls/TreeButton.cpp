#include "controls/TreeButton.h"

TreeButton::TreeButton(QWidget* parent) : OwnerDrawnButton(Qt::white, parent) {
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    computeLayout();
}

void TreeButton::computeLayout() const {
    constexpr int kPicture = 32; // 480 twips
    constexpr int kTop = 5;      // 70 twips
    constexpr int kGap = 2;      // 30 twips
    m_pictureRect = QRect((width() - kPicture) / 2, kTop, kPicture, kPicture);
    const QSize cap = captionSize();
    m_captionRect = QRect(0, m_pictureRect.bottom() + 1 + kGap, width(), cap.height());
}
