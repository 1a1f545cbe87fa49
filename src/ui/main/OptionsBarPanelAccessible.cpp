/*
 * Describes one panel of an OptionsBar by its index, reading key, text, tool tip, rect and inset
 * state from the bar on every call instead of holding copies. The bar is held through a QPointer,
 * so after the bar is destroyed the interface reports itself invalid and returns empty values. It
 * has no QObject and no children, and its parent is the bar's own interface. Both the toggle and
 * the press action go through clickPanel, as a mouse click does.
 */
#include "ui/main/OptionsBarPanelAccessible.h"

#include "ui/main/OptionsBar.h"

OptionsBarPanelAccessible::OptionsBarPanelAccessible(OptionsBar* bar, int index)
    : m_bar(bar), m_index(index) {}

QString OptionsBarPanelAccessible::key() const {
    // value() gives an empty key for an index that is out of range.
    return m_bar ? m_bar->keys().value(m_index) : QString();
}

bool OptionsBarPanelAccessible::isValid() const {
    // The index is valid while the bar lives and still has that many panels; it is never negative,
    // because the bar creates indices from 0 upward.
    return m_bar && m_index < m_bar->keys().size();
}

QObject* OptionsBarPanelAccessible::object() const {
    return nullptr;
}

QAccessibleInterface* OptionsBarPanelAccessible::childAt(int, int) const {
    return nullptr;
}

QAccessibleInterface* OptionsBarPanelAccessible::parent() const {
    return m_bar ? QAccessible::queryAccessibleInterface(m_bar.data()) : nullptr;
}

QAccessibleInterface* OptionsBarPanelAccessible::child(int) const {
    return nullptr;
}

int OptionsBarPanelAccessible::childCount() const {
    return 0;
}

int OptionsBarPanelAccessible::indexOfChild(const QAccessibleInterface*) const {
    return -1;
}

QString OptionsBarPanelAccessible::text(QAccessible::Text t) const {
    if (!isValid())
        return QString();
    if (t == QAccessible::Name)
        return m_bar->panelText(key()).trimmed();
    if (t == QAccessible::Description)
        return m_bar->panelToolTip(key());
    return QString();
}

void OptionsBarPanelAccessible::setText(QAccessible::Text, const QString&) {}

QRect OptionsBarPanelAccessible::rect() const {
    if (!isValid())
        return QRect();
    const QRect r = m_bar->panelRect(key());
    // panelRect is in bar coordinates, and tools expect screen coordinates, so only the top-left
    // corner is mapped and the size is kept.
    return QRect(m_bar->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::Role OptionsBarPanelAccessible::role() const {
    return QAccessible::CheckBox;
}

QAccessible::State OptionsBarPanelAccessible::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    s.checkable = true;
    s.checked = m_bar->isInset(key());
    // Panels are not widgets, so enabled and visible follow the whole bar.
    s.disabled = !m_bar->isEnabled();
    s.invisible = !m_bar->isVisible();
    return s;
}

void* OptionsBarPanelAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The action interface is this same object, cast to its second base.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList OptionsBarPanelAccessible::actionNames() const {
    // A disabled bar offers no actions, and doAction refuses them in the same way.
    if (!isValid() || !m_bar->isEnabled())
        return {};
    return {toggleAction(), pressAction()};
}

void OptionsBarPanelAccessible::doAction(const QString& actionName) {
    if (!isValid() || !m_bar->isEnabled())
        return;
    if (actionName == toggleAction() || actionName == pressAction())
        m_bar->clickPanel(key());
}

QStringList OptionsBarPanelAccessible::keyBindingsForAction(const QString&) const {
    return {};
}
