#include "gateway/mUrlEncode.h"

#include "core/Cp1252.h"

namespace mUrlEncode {

QString urlEncode(const QString& text, bool blankAsPlus) {
    QString out;
    out.reserve(text.size() * 3);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
            out += c;
        } else if (u == ' ') {
            out += blankAsPlus ? QStringLiteral("+") : QStringLiteral("%20");
        } else {
            int code = Cp1252::byteFor(c);
            if (code < 0)
                code = '?';
            out += QLatin1Char('%') + QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        }
    }
    return out;
}

} // namespace mUrlEncode
