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
    // Written digit by digit: a bulk run encodes every character of every message.
    constexpr char kHex[] = "0123456789ABCDEF";
    const QChar escape[] = {u'%', QLatin1Char(kHex[(code >> 4) & 0xF]), QLatin1Char(kHex[code & 0xF])};
    out.append(escape, 3);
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
