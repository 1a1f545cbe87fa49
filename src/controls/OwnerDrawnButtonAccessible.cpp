/*
 * Reports an OwnerDrawnButton to accessibility tools as a push button. The factory matches any
 * OwnerDrawnButton subclass through qobject_cast and returns null for other objects so Qt's own
 * interfaces apply. A press action is offered only while the button is enabled and emits Click
 * directly.
 */
#include "controls/OwnerDrawnButtonAccessible.h"

#include "controls/OwnerDrawnButton.h"

#include <QKeySequence>

namespace {

QAccessibleInterface* factory(const QString&, QObject* object) {
    if (auto* button = qobject_cast<OwnerDrawnButton*>(object))
        return new OwnerDrawnButtonAccessible(button);
    return nullptr;
}

} // namespace

OwnerDrawnButtonAccessible::OwnerDrawnButtonAccessible(OwnerDrawnButton* button)
    : QAccessibleWidget(button, QAccessible::Button) {}

OwnerDrawnButton* OwnerDrawnButtonAccessible::button() const {
    return static_cast<OwnerDrawnButton*>(widget());
}

QString OwnerDrawnButtonAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Accelerator && !button()->accessKey().isNull())
        return QKeySequence(QStringLiteral("Alt+") + button()->accessKey())
            .toString(QKeySequence::NativeText);
    // An accessible name set on the widget wins over the caption; other text kinds go to the base
    // class.
    if (t != QAccessible::Name || !button()->accessibleName().isEmpty())
        return QAccessibleWidget::text(t);
    const QString caption = button()->Caption().trimmed();
    if (!caption.isEmpty())
        return caption;
    // Last fallback: the tool tip's first line, so "Send\nSends all" gives "Send".
    return button()->toolTip().section(QLatin1Char('\n'), 0, 0).trimmed();
}

QStringList OwnerDrawnButtonAccessible::actionNames() const {
    QStringList names = QAccessibleWidget::actionNames();
    if (button()->isEnabled())
        names.prepend(pressAction());
    return names;
}

void OwnerDrawnButtonAccessible::doAction(const QString& actionName) {
    if (actionName == pressAction() && button()->isEnabled())
        emit button()->Click();
    else
        QAccessibleWidget::doAction(actionName);
}

void OwnerDrawnButtonAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}
