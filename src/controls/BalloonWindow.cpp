/*
 * Draws a tooltip window: an optional icon and bold title over word-wrapped text, either in a
 * rounded balloon with a triangular tail or in a plain rectangle. showAt() measures the content
 * through contentSize(), sizes the window and places it against the screen, and decides whether
 * the tail sits on top or at the bottom. It then masks the window to the outline from shape().
 * paintEvent() fills and strokes that same outline and lays out the content with the same metrics,
 * so the two methods must stay in step.
 */
#include "controls/BalloonWindow.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QToolTip>

namespace {
// kTail is the tail's height in pixels and is added to the window's height in balloon mode;
// kTailWidth is the width of the tail's base.
constexpr int kTail = 14;
constexpr int kTailWidth = 18;
constexpr int kPad = 8;
constexpr int kRadius = 7;
constexpr int kIcon = 16;
} // namespace

BalloonWindow::BalloonWindow()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The tip never takes focus or activates when shown, and mouse events are not delivered to it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("CTooltipWindow"));
    setFont(QToolTip::font());
}

void BalloonWindow::setTitle(const QString& title, int icon) {
    m_title = title;
    m_icon = icon;
    update();
}

void BalloonWindow::setText(const QString& text) {
    m_text = text;
    update();
}

void BalloonWindow::setColors(const QColor& fore, const QColor& back) {
    m_fore = fore;
    m_back = back;
    update();
}

QPixmap BalloonWindow::iconPixmap() const {
    QStyle::StandardPixmap sp;
    // Icon codes 1 to 3 map to information, warning and critical. Any other code, 0 included,
    // gives a null pixmap, and no icon is drawn.
    switch (m_icon) {
    case 1:
        sp = QStyle::SP_MessageBoxInformation;
        break;
    case 2:
        sp = QStyle::SP_MessageBoxWarning;
        break;
    case 3:
        sp = QStyle::SP_MessageBoxCritical;
        break;
    default:
        return QPixmap();
    }
    return style()->standardIcon(sp).pixmap(kIcon, kIcon);
}

// Each CR LF pair becomes a single line break before measuring and drawing.
static QString shownText(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

QSize BalloonWindow::contentSize() const {
    const QFontMetrics fm(font());
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics bfm(bold);
    int w = 0;
    int h = 0;
    // The title line is as tall as the taller of the icon and the bold font, plus a 4-pixel gap.
    // Its width is the icon with a 6-pixel gap plus the bold title, so an icon and a 100-pixel
    // title give 122. The text wraps at 480 pixels.
    if (!m_title.isEmpty() || m_icon) {
        const int titleW = (m_icon ? kIcon + 6 : 0) + bfm.horizontalAdvance(m_title);
        w = titleW;
        h = qMax(kIcon, bfm.height()) + 4;
    }
    const QRect tr =
        fm.boundingRect(QRect(0, 0, 480, 2000), Qt::AlignLeft | Qt::TextWordWrap, shownText(m_text));
    w = qMax(w, tr.width());
    h += tr.height();
    return QSize(w, h);
}

QPainterPath BalloonWindow::shape() const {
    const int top = (m_balloon && m_tailOnTop) ? kTail : 0;
    const int bottomCut = (m_balloon && !m_tailOnTop) ? kTail : 0;
    // The body is inset by half a pixel so the 1-pixel border falls on whole pixels. It also
    // leaves out the tail's strip at the top or the bottom.
    const QRectF body(0.5, top + 0.5, width() - 1.0, height() - top - bottomCut - 1.0);
    QPainterPath path;
    if (!m_balloon) {
        path.addRect(body);
        return path;
    }
    path.addRoundedRect(body, kRadius, kRadius);
    // The tail triangle reaches 2 pixels into the body, so the union has no seam between them.
    QPainterPath tail;
    if (m_tailOnTop) {
        tail.moveTo(m_tailX, top + 2);
        tail.lineTo(m_tailX, 0.5);
        tail.lineTo(m_tailX + kTailWidth, top + 2);
    } else {
        const qreal b = height() - bottomCut - 1;
        tail.moveTo(m_tailX, b - 1);
        tail.lineTo(m_tailX, height() - 0.5);
        tail.lineTo(m_tailX + kTailWidth, b - 1);
    }
    tail.closeSubpath();
    return path.united(tail);
}

void BalloonWindow::showAt(const QPoint& anchor, bool centredBelow) {
    const QSize c = contentSize();
    const int w = c.width() + 2 * kPad;
    // The window's size is the content plus padding on each side, plus the tail's height in
    // balloon mode.
    const int h = c.height() + 2 * kPad + (m_balloon ? kTail : 0);
    resize(w, h);
    QPoint topLeft;
    m_tailOnTop = true;
    if (centredBelow) {
        topLeft = QPoint(anchor.x() - w / 2, anchor.y());
        m_tailX = w / 2 - kTailWidth / 2;
    } else {
        // Beside the pointer, tail pointing back at it.
        topLeft = QPoint(anchor.x() - 14, anchor.y() + (m_balloon ? 4 : 20));
        m_tailX = 14;
    }
    if (const QScreen* screen = QGuiApplication::screenAt(anchor)) {
        const QRect avail = screen->availableGeometry();
        // When the tip would reach past the bottom of the available area, it is placed above the
        // anchor and the tail moves to the bottom edge.
        if (topLeft.y() + h > avail.bottom()) {
            topLeft.setY(anchor.y() - h - 4);
            m_tailOnTop = false;
        }
        // The window is clamped into the screen horizontally. The tail then shifts by the distance
        // the window moved, so it still points at the anchor, but it stays between the rounded
        // corners. With w 200 and the anchor 50 pixels left of the right edge beside the pointer,
        // the window moves 136 pixels left and tailX becomes 150, under the limit of 175.
        const int x = qBound(avail.left(), topLeft.x(), qMax(avail.left(), avail.right() - w));
        m_tailX = qBound(kRadius, m_tailX + topLeft.x() - x, qMax(kRadius, w - kRadius - kTailWidth));
        topLeft.setX(x);
    }
    move(topLeft);
    const QPainterPath path = shape();
    // A mask rather than a translucent window: there may be no compositor.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    show();
    raise();
    update();
}

void BalloonWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Colours that were never set, or were set to an invalid colour, fall back to the tooltip
    // palette.
    const QColor back = m_back.isValid() ? m_back : QToolTip::palette().color(QPalette::ToolTipBase);
    const QColor fore = m_fore.isValid() ? m_fore : QToolTip::palette().color(QPalette::ToolTipText);
    const QPainterPath path = shape();
    p.fillPath(path, back);
    // A light foreground takes a darker shade of the background as its border; otherwise the
    // border is a fixed grey.
    p.setPen(QPen(fore.lightness() > 128 ? back.darker(160) : QColor(118, 118, 118), 1));
    p.drawPath(path);

    // Content starts below the tail when the tail sits on top.
    int y = kPad + ((m_balloon && m_tailOnTop) ? kTail : 0);
    p.setPen(fore);
    if (!m_title.isEmpty() || m_icon) {
        QFont bold = font();
        bold.setBold(true);
        const QFontMetrics bfm(bold);
        const int lineH = qMax(kIcon, bfm.height());
        int x = kPad;
        const QPixmap icon = iconPixmap();
        if (!icon.isNull()) {
            p.drawPixmap(x, y + (lineH - kIcon) / 2, icon);
            x += kIcon + 6;
        }
        p.setFont(bold);
        p.drawText(QRect(x, y, width() - x - kPad, lineH), Qt::AlignLeft | Qt::AlignVCenter, m_title);
        y += lineH + 4;
    }
    p.setFont(font());
    p.drawText(QRect(kPad, y, width() - 2 * kPad, height() - y),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shownText(m_text));
}
