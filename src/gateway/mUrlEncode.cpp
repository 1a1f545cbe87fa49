#include "gateway/mUrlEncode.h"

#include "core/Cp1252.h"

#include <string_view>

namespace mUrlEncode {
namespace {

bool isAlphanumeric(char16_t u) {
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

// Characters a query value may hold literally without any server reading them otherwise.
bool isLiteralInQueryValue(char16_t u) {
    constexpr std::string_view kMarks = "@.-_~!$'()*,:/?";
    return isAlphanumeric(u) || (u < 0x80 && kMarks.find(char(u)) != std::string_view::npos);
}

void appendEncoded(QString& out, QChar c) {
    int code = Cp1252::byteFor(c);
    if (code < 0)
        code = '?';
    out += QLatin1Char('%') + QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

} // namespace

QString urlEncode(const QString& text, bool blankAsPlus) {
    QString out;
    out.reserve(text.size() * 3);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (isAlphanumeric(u))
            out += c;
        else if (u == ' ')
            out += blankAsPlus ? QStringLiteral("+") : QStringLiteral("%20");
        else
            appendEncoded(out, c);
    }
    return out;
}

QString queryValue(const QString& text) {
    QString out;
    out.reserve(text.size() * 3);
    for (QChar c : text) {
        if (isLiteralInQueryValue(c.unicode()))
            out += c;
        else
            appendEncoded(out, c);
    }
    return out;
}

} // namespace mUrlEncode
