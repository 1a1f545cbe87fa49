#include "HtmlPage.h"

#include <QRegularExpression>
#include <QUrl>

QString HtmlPage::page(const QString& title, const QString& bodyHtml, const QString& backColor) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    // A lower-case colour such as "ffcc00" is used as "FFCC00"; "#ffcc00" or an empty value give
    // white.
    const QString color = hex.match(backColor).hasMatch() ? backColor.toUpper() : QStringLiteral("FFFFFF");
    // All three values are substituted in one pass, so a "%3" inside the body or title text is
    // never replaced.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<title>%1</title>\n<style>\n"
               "body{font-family:Tahoma,Verdana,Arial,sans-serif;font-size:12px;margin:10px;"
               "background:#%3;color:#000}\n"
               "h1{font-size:16px;margin:0 0 8px}h2{font-size:13px;margin:14px 0 6px}\n"
               "table{border-collapse:collapse;width:100%}td,th{padding:3px 6px;border-bottom:1px solid #ccc;"
               "text-align:left;vertical-align:top}\n"
               ".hinweis{color:#060}.fehler{color:#c00}.leer{color:#666}\n"
               "a.schliessen{display:inline-block;margin-top:12px}\n"
               "</style>\n</head>\n<body>\n<h1>%1</h1>\n%2\n</body>\n</html>\n")
        .arg(esc(title), bodyHtml, color);
}

// Where the cut falls is set by the start of the number: "00491701234567" becomes
// "0049170/1234567", and "004915201234" becomes "00491520/1234". Unknown prefixes, and numbers no
// longer than the cut, come back unchanged.
QString HtmlPage::splitNumber(const QString& number) {
    int cut = 0;
    if (number.startsWith(QLatin1String("00491520")))
        cut = 8;
    else if (number.startsWith(QLatin1String("0049")) || number.startsWith(QLatin1String("0043")))
        cut = 7;
    else if (number.startsWith(QLatin1String("0041")))
        cut = 6;
    if (cut == 0 || number.size() <= cut)
        return number;
    return number.left(cut) + QLatin1Char('/') + number.mid(cut);
}

QString HtmlPage::phoneLink(const QString& name, const QString& number) {
    // Everything but plain letters and digits is percent-encoded, so that "@", "#" or "/" in a
    // name cannot break the link apart; a blank is written "%20" as the client expects.
    const QString encodedName = QString::fromLatin1(QUrl::toPercentEncoding(name));
    return QStringLiteral("telefon://") + encodedName + QLatin1Char('@') + splitNumber(number);
}

QString HtmlPage::closeLink(const QString& caption) {
    return QStringLiteral("<p><a class=\"schliessen\" href=\"close://\">%1</a></p>").arg(esc(caption));
}

QString HtmlPage::hidden(const QString& name, const QString& value) {
    // Both name and value are escaped, so quotes in a value cannot end the attribute.
    return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">").arg(esc(name), esc(value));
}
