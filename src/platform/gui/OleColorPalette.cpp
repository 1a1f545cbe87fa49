/*
 * Turns a parsed colour into a QColor: an invalid one gives an invalid QColor, a plain one its
 * RGB, and a system index the colour of one role of the given palette or, in the one-argument
 * form, of the application palette.
 */
#include "platform/gui/OleColorPalette.h"

#include <QApplication>

namespace OleColorPalette {

QColor toQColor(const OleColor& color, const QPalette& pal) {
    if (!color.valid)
        return QColor();
    if (!color.isSystem)
        return QColor(color.r, color.g, color.b);
    // Several indices share a role. Indices not listed here, such as 25 or any above 30, give an
    // invalid QColor just like an invalid input.
    switch (color.systemIndex) {
    case 0: // scroll bar
    case 3: // inactive caption
    case 28:
        return pal.color(QPalette::Mid);
    case 1:  // desktop
    case 12: // application workspace
    case 16: // button shadow
        return pal.color(QPalette::Dark);
    case 2: // active caption
    case 13:
    case 27:
    case 29:
        return pal.color(QPalette::Highlight);
    case 4: // menu
    case 30:
        return pal.color(QPalette::Window);
    case 5: // window background
        return pal.color(QPalette::Base);
    case 6: // window frame
    case 21:
        return pal.color(QPalette::Shadow);
    case 7: // menu text
        return pal.color(QPalette::WindowText);
    case 8: // window text
        return pal.color(QPalette::Text);
    case 9: // caption text
    case 14:
        return pal.color(QPalette::HighlightedText);
    case 10: // borders
    case 11:
    case 15: // button face
        return pal.color(QPalette::Button);
    case 17: // grey text
    case 19:
        // The Text role of the Disabled group, not of the current one.
        return pal.color(QPalette::Disabled, QPalette::Text);
    case 18: // button text
        return pal.color(QPalette::ButtonText);
    case 20: // button highlight
        return pal.color(QPalette::Light);
    case 22:
        return pal.color(QPalette::Midlight);
    case 23:
        return pal.color(QPalette::ToolTipText);
    case 24:
        return pal.color(QPalette::ToolTipBase);
    case 26:
        return pal.color(QPalette::Link);
    default:
        return QColor();
    }
}

// Reads QApplication::palette() at each call, so a palette change shows in colours mapped
// afterwards.
QColor toQColor(const OleColor& color) {
    return toQColor(color, QApplication::palette());
}

QColor fromText(const QString& text) {
    return toQColor(OleColor::parse(text));
}

} // namespace OleColorPalette
