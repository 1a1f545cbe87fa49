/*
 * Turns the colour numbers of oem.inf into OleColor values. parse accepts decimal or "&H"
 * hexadecimal text and hands the 32-bit result to fromValue, which splits it into a system-colour
 * index or into red, green and blue bytes.
 */
#include "core/OleColor.h"

#include <limits>

OleColor OleColor::fromValue(qint32 value) {
    OleColor c;
    c.valid = true;
    c.raw = static_cast<quint32>(value);
    // For example, "-2147483643" is 0x80000005, so systemIndex is 5; 0x00FF0000 gives blue 255.
    if (c.raw & 0x80000000u) {
        c.isSystem = true;
        c.systemIndex = int(c.raw & 0xFFu);
    } else {
        c.r = quint8(c.raw & 0xFFu);
        c.g = quint8((c.raw >> 8) & 0xFFu);
        c.b = quint8((c.raw >> 16) & 0xFFu);
    }
    return c;
}

OleColor OleColor::parse(const QString& text) {
    QString t = text.trimmed();
    bool ok = false;
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        t = t.mid(2);
        // A trailing "&" marks a long hex literal in the files' home language.
        if (t.endsWith(u'&'))
            t.chop(1);
        // Eight hex digits fill 32 bits; "&H" alone is no number.
        if (t.isEmpty() || t.size() > 8)
            return OleColor();
        const quint32 v = t.toUInt(&ok, 16);
        return ok ? fromValue(static_cast<qint32>(v)) : OleColor();
    }
    const qint64 v = t.toLongLong(&ok, 10);
    // A decimal outside the signed 32-bit range, such as 2147483648, is refused, not wrapped.
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return OleColor();
    return fromValue(static_cast<qint32>(v));
}
