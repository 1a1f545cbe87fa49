#pragma once

#include <QString>
#include <QtGlobal>

// A version as one comparable number: major * 1,000,000 + minor * 1,000 + revision in 32-bit
// wrap-around arithmetic. The revision is added unbounded, so 1.2.1500 counts as newer
// than 1.3.0.
namespace VersionNumber {
qint32 fromParts(int major, int minor, int revision);
// The server's version text: at least three "."-separated parts, each a 16-bit integer
// (blanks around a part are allowed); further parts are ignored. False, and number
// untouched, when the text is malformed or its number does not fit in 32 bits.
bool parseServerText(const QString& text, qint32* number);
// The running client's own number (major, minor and revision of the build's version).
qint32 ownNumber();
} // namespace VersionNumber
