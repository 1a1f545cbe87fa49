#pragma once

#include <QColor>

class QWidget;

// Background colours of the wizard's input fields: the error marks and the two system colours
// an unmarked field (window background) or a field of the other mode (button face) shows.
namespace FieldColour {
QColor red();    // a mandatory field left empty
QColor yellow(); // the two e-mail fields of an application that differ
QColor windowBackground();
QColor buttonFace();

void set(QWidget* field, const QColor& colour);
QColor of(const QWidget* field);
} // namespace FieldColour
