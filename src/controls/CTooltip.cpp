/*
 * Shows a BalloonWindow for one owner widget after the pointer rests on it. The tip hides when the
 * pointer leaves, on a click or scroll, when the owner hides, or when its visible time runs out.
 * Create() builds the window from the stored properties and installs an application-wide event
 * filter, which also sees events of the owner's children. eventFilter() drives the delay timer,
 * and showTip() places the window and starts the auto-pop timer. m_popped keeps a tip that timed
 * out or was clicked away from returning until the pointer leaves the owner.
 */
#include "controls/CTooltip.h"

#include "controls/BalloonWindow.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {
// A valid colour whose RGB part is black counts as unset, whatever its alpha, so Create passes an
// invalid colour and the palette default is used.
bool isZero(const QColor& c) {
    return c.isValid() && (c.rgb() & 0xFFFFFF) == 0;
}
} // namespace

CTooltip::CTooltip(QObject* parent) : QObject(parent) {
    m_delay.setSingleShot(true);
    m_autoPop.setSingleShot(true);
    connect(&m_delay, &QTimer::timeout, this, &CTooltip::showTip);
    // Once timed out, the tip stays hidden until the pointer leaves the owner and comes back.
    connect(&m_autoPop, &QTimer::timeout, this, [this] {
        hideTip();
        m_popped = true;
    });
}

CTooltip::~CTooltip() {
    Destroy();
}

int CTooltip::Create(QWidget* owner) {
    // Create always starts over, so calling it twice leaves one window and one installed filter.
    // Style, centring and both times are copied here and change only at the next Create.
    Destroy();
    m_window = new BalloonWindow();
    m_windowStyle = m_style;
    m_windowCentered = m_centered;
    m_window->setBalloon(m_style == 1);
    m_window->setText(m_tipText);
    if (!m_title.isEmpty() || m_icon != 0)
        m_window->setTitle(m_title, m_icon);
    m_window->setColors(isZero(m_foreColor) ? QColor() : m_foreColor,
                        isZero(m_backColor) ? QColor() : m_backColor);
    m_visibleApplied = m_visibleTime;
    m_delayApplied = m_delayTime;
    m_owner = owner;
    m_popped = false;
    qApp->installEventFilter(this);
    // The pointer may already rest on the window the tip was made for.
    if (owner && owner->isVisible()) {
        const QPoint cursor = QCursor::pos();
        const bool cursorInside = owner->rect().contains(owner->mapFromGlobal(cursor));
        // If the pointer is already over the owner, the delay starts at once. When only
        // underMouse() holds, the owner's centre stands in as the position.
        if (cursorInside || owner->underMouse()) {
            m_lastPos = cursorInside ? cursor : owner->mapToGlobal(owner->rect().center());
            m_delay.start(m_delayApplied);
        }
    }
    return 0;
}

void CTooltip::Destroy() {
    m_delay.stop();
    m_autoPop.stop();
    if (m_window) {
        qApp->removeEventFilter(this);
        delete m_window;
        m_window = nullptr;
    }
    m_owner = nullptr;
}

bool CTooltip::isTipVisible() const {
    return m_window && m_window->isVisible();
}

void CTooltip::setIcon(int icon) {
    m_icon = icon;
    applyTitle();
}

void CTooltip::setTitle(const QString& title) {
    m_title = title;
    applyTitle();
}

void CTooltip::applyTitle() {
    // The live title changes only when both icon and title are set; otherwise the stored values
    // take effect at the next Create.
    if (m_window && m_icon != 0 && !m_title.isEmpty())
        m_window->setTitle(m_title, m_icon);
}

void CTooltip::setTipText(const QString& text) {
    m_tipText = text;
    if (m_window)
        m_window->setText(text);
}

void CTooltip::setForeColor(const QColor& color) {
    m_foreColor = color;
    if (m_window)
        m_window->setColors(color, m_window->backColor());
}

void CTooltip::setBackColor(const QColor& color) {
    m_backColor = color;
    if (m_window)
        m_window->setColors(m_window->foreColor(), color);
}

// True for the owner and for any widget inside it; objects that are not widgets, or a missing
// owner, give false.
bool CTooltip::belongsToOwner(QObject* object) const {
    if (!m_owner || !object->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(object);
    return w == m_owner || m_owner->isAncestorOf(w);
}

// Always returns false, so the watched objects still receive every event.
bool CTooltip::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        if (belongsToOwner(watched)) {
            const QPoint pos = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            const bool inside = m_owner->rect().contains(m_owner->mapFromGlobal(pos));
            if (!inside) {
                hideTip();
                m_popped = false;
            } else if (!isTipVisible() && !m_popped && pos != m_lastPos) {
                m_lastPos = pos;
                m_delay.start(m_delayApplied);
            }
        }
        break;
    case QEvent::Enter:
        if (watched == m_owner && !isTipVisible() && !m_popped) {
            m_lastPos = static_cast<QEnterEvent*>(event)->globalPosition().toPoint();
            m_delay.start(m_delayApplied);
        }
        break;
    case QEvent::Leave:
        if (watched == m_owner) {
            hideTip();
            m_popped = false;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        // A click or wheel turn inside the owner hides the tip and keeps it away until the pointer
        // leaves.
        if (belongsToOwner(watched)) {
            hideTip();
            m_popped = true;
        }
        break;
    case QEvent::Hide:
        if (watched == m_owner)
            hideTip();
        break;
    default:
        break;
    }
    return false;
}

void CTooltip::showTip() {
    // The owner may have been hidden while the delay was running.
    if (!m_window || !m_owner || !m_owner->isVisible())
        return;
    // A centred tip hangs from the middle of the owner's bottom edge; otherwise it appears at the
    // last pointer position.
    if (m_windowCentered) {
        const QPoint below = m_owner->mapToGlobal(QPoint(m_owner->width() / 2, m_owner->height()));
        m_window->showAt(below, true);
    } else {
        m_window->showAt(m_lastPos, false);
    }
    m_autoPop.start(m_visibleApplied);
}

void CTooltip::hideTip() {
    m_delay.stop();
    m_autoPop.stop();
    if (m_window)
        m_window->hide();
}
