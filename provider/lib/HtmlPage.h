#pragma once

#include <QString>

// The frame and the small helpers every provider page shares.
class HtmlPage {
public:
    // A complete UTF-8 page; backColor is six hex digits (anything else gives white).
    static QString page(const QString& title, const QString& bodyHtml, const QString& backColor = QString());
    static QString esc(const QString& text) { return text.toHtmlEscaped(); }
    // "telefon://" link target: name with blanks as "%20", "@", the number with "/" after its prefix.
    static QString phoneLink(const QString& name, const QString& number);
    // The number with a "/" between the international prefix and the subscriber number.
    static QString splitNumber(const QString& number);
    static QString closeLink(const QString& caption);
    static QString hidden(const QString& name, const QString& value);
};
