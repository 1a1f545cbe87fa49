/*
 * Draws a row of text panels side by side and treats each one as an on/off switch identified by a
 * string key. addPanel appends a panel, and relayout gives every panel its rectangle from the
 * current font, working left to right; sizeHint, hit testing, tool tips and painting all read
 * those stored rectangles. A left-button release or an accessibility action goes through
 * clickPanel, which flips the panel's inset flag, repaints and emits panelClicked, while setInset
 * changes the flag without emitting anything. Lookups by key return the first matching panel, and
 * an unknown key gives false, an empty rect or an empty string.
 */
#include "ui/main/OptionsBar.h"

#include "ui/main/OptionsBarAccessible.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
// Space on each side of a panel's text, and the space left between neighbouring panels.
constexpr int kPanelPad = 8;
constexpr int kGap = 2;
} // namespace

OptionsBar::OptionsBar(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Every bar calls this, but install guards itself with a static, so the factory is registered
    // only once.
    OptionsBarAccessible::install();
}

void OptionsBar::addPanel(const QString& key, const QString& text, const QString& toolTip) {
    m_panels.append({key, text, toolTip, false, QRect()});
    relayout();
}

QStringList OptionsBar::keys() const {
    QStringList out;
    for (const Panel& p : m_panels)
        out << p.key;
    return out;
}

// Changes every panel that has this key, and repaints only when a flag really changes.
void OptionsBar::setInset(const QString& key, bool inset) {
    for (Panel& p : m_panels) {
        if (p.key == key && p.inset != inset) {
            p.inset = inset;
            update();
        }
    }
}

bool OptionsBar::isInset(const QString& key) const {
    for (const Panel& p : m_panels) {
        if (p.key == key)
            return p.inset;
    }
    return false;
}

QRect OptionsBar::panelRect(const QString& key) const {
    for (const Panel& p : m_panels) {
        if (p.key == key)
            return p.rect;
    }
    return QRect();
}

QString OptionsBar::panelText(const QString& key) const {
    for (const Panel& p : m_panels) {
        if (p.key == key)
            return p.text;
    }
    return QString();
}

QString OptionsBar::panelToolTip(const QString& key) const {
    for (const Panel& p : m_panels) {
        if (p.key == key)
            return p.toolTip;
    }
    return QString();
}

// Only the first panel with the key flips, and an unknown key does nothing. The signal is emitted
// after the flip, so a receiver that calls isInset sees the new state.
void OptionsBar::clickPanel(const QString& key) {
    for (Panel& p : m_panels) {
        if (p.key == key) {
            p.inset = !p.inset;
            update();
            emit panelClicked(key);
            return;
        }
    }
}

// Panels sit at y 0, each as wide as its trimmed text plus 2 * kPanelPad and as tall as the font
// height plus 6. For example, a text advance of 40 gives a width of 56, and the next panel then
// starts at x 58.
void OptionsBar::relayout() {
    const QFontMetrics fm(font());
    int x = 0;
    const int h = fm.height() + 6;
    for (Panel& p : m_panels) {
        const int w = fm.horizontalAdvance(p.text.trimmed()) + 2 * kPanelPad;
        p.rect = QRect(x, 0, w, h);
        x += w + kGap;
    }
    // The total width has changed, so layouts must ask sizeHint again.
    updateGeometry();
    update();
}

QSize OptionsBar::sizeHint() const {
    if (m_panels.isEmpty())
        return QSize(0, QFontMetrics(font()).height() + 6);
    // QRect::right is x + w - 1, so the +1 restores the full extent. A last panel at x 58 with
    // width 56 has right 113, which gives a hint width of 114.
    return QSize(m_panels.last().rect.right() + 1, m_panels.last().rect.height());
}

// Returns -1 in the gaps between panels and past the last panel.
int OptionsBar::indexAt(const QPoint& pos) const {
    for (int i = 0; i < m_panels.size(); ++i) {
        if (m_panels[i].rect.contains(pos))
            return i;
    }
    return -1;
}

void OptionsBar::mouseReleaseEvent(QMouseEvent* event) {
    const int i = indexAt(event->position().toPoint());
    // A press in a gap or with another button is ignored, and the click acts on release.
    if (i < 0 || event->button() != Qt::LeftButton)
        return;
    clickPanel(m_panels[i].key);
}

bool OptionsBar::event(QEvent* event) {
    // The tip is tied to the panel's rect, so it hides once the pointer leaves that panel. Over a
    // gap any shown tip is hidden, and the event is consumed in both cases.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int i = indexAt(help->pos());
        if (i >= 0)
            QToolTip::showText(help->globalPos(), m_panels[i].toolTip, this, m_panels[i].rect);
        else
            QToolTip::hideText();
        return true;
    }
    // A new font changes the text widths, so the rectangles must be recomputed.
    if (event->type() == QEvent::FontChange)
        relayout();
    return QWidget::event(event);
}

void OptionsBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette pal = palette();
    const QColor light = pal.color(QPalette::Light);
    const QColor dark = pal.color(QPalette::Dark);
    for (const Panel& panel : m_panels) {
        // The rect is shrunk by one pixel so the bottom and right bevel lines fall inside the
        // panel.
        const QRect r = panel.rect.adjusted(0, 0, -1, -1);
        // A switched-on panel is pressed in: darker face, shadow top-left.
        p.fillRect(panel.rect,
                   panel.inset ? pal.color(QPalette::Button).darker(112) : pal.color(QPalette::Button));
        p.setPen(panel.inset ? dark : light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(panel.inset ? light : dark);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(pal.color(QPalette::ButtonText));
        // The text of a pressed panel shifts one pixel down and right to match the sunken look.
        p.drawText(panel.rect.translated(panel.inset ? 1 : 0, panel.inset ? 1 : 0), Qt::AlignCenter,
                   panel.text.trimmed());
    }
}
