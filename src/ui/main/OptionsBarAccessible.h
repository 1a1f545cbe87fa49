#pragma once

#include <QAccessibleWidget>
#include <QList>

class OptionsBar;

// The options bar paints its switches itself; to accessibility tools it is a tool bar whose
// children are the switch panels (OptionsBarPanelAccessible).
class OptionsBarAccessible : public QAccessibleWidget {
public:
    explicit OptionsBarAccessible(OptionsBar* bar);
    ~OptionsBarAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // The interface factory for OptionsBar; installed once.
    static void install();

private:
    OptionsBar* bar() const;

    mutable QList<QAccessible::Id> m_children;
};
