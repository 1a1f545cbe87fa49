/*
 * Lays out the tool-row button: picture at the inset corner, caption after a gap, centred on the
 * picture and stretched toward the right edge.
 */
#include "controls/ToolbarButton.h"

#include <QApplication>

ToolbarButton::ToolbarButton(QWidget* parent)
    : OwnerDrawnButton(QApplication::palette().color(QPalette::Button), parent) {
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    computeLayout();
}

namespace {
constexpr int kInset = 4; // 60 twips
constexpr int kGap = 3;
} // namespace

QSize ToolbarButton::minimumSizeHint() const {
    const QSize pic = pictureSize();
    const QSize cap = captionSize();
    const int left = pic.isEmpty() ? kInset : kInset + pic.width() + kGap;
    return QSize(left + cap.width() + 2, qMax(pic.height() + 2 * kInset, cap.height()));
}

void ToolbarButton::computeLayout() const {
    const QSize pic = pictureSize();
    m_pictureRect = QRect(QPoint(kInset, kInset), pic);
    const QSize cap = captionSize();
    const int left = pic.isEmpty() ? kInset : m_pictureRect.right() + 1 + kGap;
    const int centreY = pic.isEmpty() ? height() / 2 : m_pictureRect.center().y();
    // Centred on the picture, but never cut off by the control's own edge.
    const int top = qBound(0, centreY - cap.height() / 2, qMax(0, height() - cap.height()));
    m_captionRect = QRect(left, top, qMax(cap.width(), width() - left - 2), cap.height());
}
