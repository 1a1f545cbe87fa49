/*
 * Converts between Windows-1252 bytes and text with a strict decoder, a lossy encoder, and a test
 * for UTF-8 multi-byte sequences in raw bytes. Bytes outside 0x80-0x9F map to the code point of
 * the same number both ways; that range goes through the shared table.
 */
#include "Cp1252Text.h"

namespace {
// 0x80-0x9F; zero marks the five bytes the code page leaves undefined.
const char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Other characters are found by a linear search of the table; -1 when none matches.
int byteFor(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] != 0 && kHigh[i] == u)
            return 0x80 + i;
    }
    return -1;
}

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}
} // namespace

bool Cp1252Text::decode(const QByteArray& bytes, QString* out) {
    QString text;
    text.reserve(bytes.size());
    for (char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b < 0xA0) {
            // One undefined byte fails the whole decode and leaves *out unchanged.
            if (kHigh[b - 0x80] == 0)
                return false;
            text.append(QChar(kHigh[b - 0x80]));
        } else {
            text.append(QChar(char16_t(b)));
        }
    }
    *out = text;
    return true;
}

QByteArray Cp1252Text::encode(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    // Iterates UTF-16 units, so a character outside the BMP yields two '?'.
    for (QChar c : text) {
        const int b = byteFor(c.unicode());
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

bool Cp1252Text::containsUtf8Sequence(const QByteArray& bytes) {
    const int n = bytes.size();
    for (int i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        int follow = 0;
        if (b >= 0xC2 && b <= 0xDF)
            follow = 1;
        else if (b >= 0xE0 && b <= 0xEF)
            follow = 2;
        else if (b >= 0xF0 && b <= 0xF4)
            follow = 3;
        // A lead byte whose continuation bytes would run past the end is skipped, e.g. a final
        // 0xC3 alone gives false while 0xC3 0xBC gives true.
        if (follow == 0 || i + follow >= n)
            continue;
        bool all = true;
        for (int k = 1; k <= follow; ++k)
            all = all && isContinuation(static_cast<unsigned char>(bytes[i + k]));
        if (all)
            return true;
    }
    return false;
}
