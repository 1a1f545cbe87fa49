#pragma once

#include <QString>
#include <QtGlobal>

// A colour value as oem.inf writes it: a 32-bit signed number in decimal ("-2147483643") or
// hexadecimal with "&H" ("&H00FF0000"). With the high bit set the low byte names a system
// colour (5 = window background, 15 = button face); otherwise the value is 0x00BBGGRR.
struct OleColor {
    bool valid = false;
    bool isSystem = false;
    int systemIndex = 0;
    quint8 r = 0;
    quint8 g = 0;
    quint8 b = 0;
    quint32 raw = 0;

    static constexpr int SystemWindow = 5;
    static constexpr int SystemButtonFace = 15;

    // An invalid result for a text that is no such number.
    static OleColor parse(const QString& text);
    static OleColor fromValue(qint32 value);
};
