#pragma once

#include <QAccessibleWidget>

class OwnerDrawnButton;

// What a screen reader and accessibility tools see of an owner-drawn button: a push button
// named by its caption (else by the first line of its tool tip) that can be pressed.
class OwnerDrawnButtonAccessible : public QAccessibleWidget {
public:
    explicit OwnerDrawnButtonAccessible(OwnerDrawnButton* button);

    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // The interface factory for OwnerDrawnButton and its subclasses; installed once.
    static void install();

private:
    OwnerDrawnButton* button() const;
};
