/*
 * Exposes an OptionsBar to accessibility tools as a tool bar with one check-box child per panel. A
 * factory, registered once by install, builds this interface for any OptionsBar. child creates the
 * panel interfaces lazily by index and registers them, and their ids are kept until this interface
 * is destroyed, when they are deleted.
 */
#include "ui/main/OptionsBarAccessible.h"

#include "ui/main/OptionsBar.h"
#include "ui/main/OptionsBarPanelAccessible.h"

namespace {

// Returns null for any other object, so Qt's other factories handle it.
QAccessibleInterface* factory(const QString&, QObject* object) {
    if (auto* bar = qobject_cast<OptionsBar*>(object))
        return new OptionsBarAccessible(bar);
    return nullptr;
}

} // namespace

OptionsBarAccessible::OptionsBarAccessible(OptionsBar* bar) : QAccessibleWidget(bar, QAccessible::ToolBar) {}

OptionsBarAccessible::~OptionsBarAccessible() {
    for (QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
}

OptionsBar* OptionsBarAccessible::bar() const {
    return static_cast<OptionsBar*>(widget());
}

int OptionsBarAccessible::childCount() const {
    return int(bar()->keys().size());
}

// Interfaces are created in index order up to the one requested, so the id at position i always
// describes panel i.
QAccessibleInterface* OptionsBarAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    // One interface per panel for the bar's life, registered so tools can hold on to it.
    while (m_children.size() <= index)
        m_children.append(QAccessible::registerAccessibleInterface(
            new OptionsBarPanelAccessible(bar(), int(m_children.size()))));
    return QAccessible::accessibleInterface(m_children.at(index));
}

int OptionsBarAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (int i = 0; i < childCount(); ++i) {
        if (this->child(i) == child)
            return i;
    }
    return -1;
}

// x and y are screen coordinates; mapping them into the bar lets them be matched against panel
// rects, and a gap gives null.
QAccessibleInterface* OptionsBarAccessible::childAt(int x, int y) const {
    const QPoint local = bar()->mapFromGlobal(QPoint(x, y));
    const QStringList keys = bar()->keys();
    for (int i = 0; i < keys.size(); ++i) {
        if (bar()->panelRect(keys.at(i)).contains(local))
            return child(i);
    }
    return nullptr;
}

void OptionsBarAccessible::install() {
    // A function-local static initializer runs only once, however many bars are built.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}
