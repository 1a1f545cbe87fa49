#pragma once

#include "core/OleColor.h"

#include <QColor>
#include <QPalette>

// Maps an oem.inf colour onto the desktop: a system colour index becomes the palette's
// nearest role, a plain value its RGB. An invalid colour (not a number, or an index without
// a counterpart) comes back as an invalid QColor, so the caller keeps its built-in colour.
namespace OleColorPalette {

QColor toQColor(const OleColor& color, const QPalette& palette);
QColor toQColor(const OleColor& color);
// Parse and map in one step.
QColor fromText(const QString& text);

} // namespace OleColorPalette
