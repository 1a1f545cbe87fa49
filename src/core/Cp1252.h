#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the single-byte code page of everything the gateway, the data files and
// the drop files exchange. Differs from Latin-1 in 0x80-0x9F.
class Cp1252 {
public:
    // The byte for a character, or -1 when the code page has none.
    static int byteFor(QChar c);
    static bool canEncode(QChar c) { return byteFor(c) >= 0; }
    // Characters without a byte become the replacement byte.
    static QByteArray encode(const QString& text, char replacement = '?');
    static QString decode(const QByteArray& bytes);
};
