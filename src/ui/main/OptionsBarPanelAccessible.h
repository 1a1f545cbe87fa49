#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class OptionsBar;

// One switch panel of the options bar as a screen reader sees it: a check box named by the
// panel's text, checked while the panel is pressed in, toggled by its action like a click.
class OptionsBarPanelAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    OptionsBarPanelAccessible(OptionsBar* bar, int index);

    bool isValid() const override;
    QObject* object() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QString key() const;

    QPointer<OptionsBar> m_bar;
    int m_index = 0;
};
