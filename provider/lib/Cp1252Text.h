#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252 as the gateway reads and writes it. Kept apart from the client's codec on purpose:
// the stand-in must notice when the client gets the code page wrong.
class Cp1252Text {
public:
    // Decodes every byte; returns false when a byte has no character in the code page.
    static bool decode(const QByteArray& bytes, QString* out);
    // Characters without a byte become '?'.
    static QByteArray encode(const QString& text);
    // True when the bytes contain a multi-byte UTF-8 sequence, the usual sign of a client that
    // sent UTF-8 instead of the single-byte code page.
    static bool containsUtf8Sequence(const QByteArray& bytes);
};
