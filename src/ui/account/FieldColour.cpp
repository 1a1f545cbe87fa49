#include "ui/account/FieldColour.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace FieldColour {

QColor red() {
    return QColor(255, 192, 192);
}

QColor yellow() {
    return QColor(255, 255, 192);
}

QColor windowBackground() {
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}

QColor buttonFace() {
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

void set(QWidget* field, const QColor& colour) {
    QPalette pal = field->palette();
    // Every colour group, so a disabled field shows the same colour as an enabled one.
    pal.setColor(QPalette::Base, colour);
    field->setPalette(pal);
}

QColor of(const QWidget* field) {
    return field->palette().color(QPalette::Active, QPalette::Base);
}

} // namespace FieldColour
