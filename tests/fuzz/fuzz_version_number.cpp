// The server's version text and the comparable number made of it.
#include "FuzzSupport.h"

#include "core/VersionNumber.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    qint32 number = 4711;
    const bool ok = VersionNumber::parseServerText(text, &number);
    const QStringList parts = text.split(u'.');
    if (!ok) {
        FUZZ_CHECK(number == 4711, text);
        return 0;
    }
    FUZZ_CHECK(parts.size() >= 3, text);
    short values[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool partOk = false;
        values[i] = parts.at(i).trimmed().toShort(&partOk);
        FUZZ_CHECK(partOk, text);
    }
    FUZZ_CHECK(number == VersionNumber::fromParts(values[0], values[1], values[2]), text);
    // The canonical text of the same version gives the same number.
    qint32 again = 0;
    FUZZ_CHECK(VersionNumber::parseServerText(
                   QStringLiteral("%1.%2.%3").arg(values[0]).arg(values[1]).arg(values[2]), &again),
               text);
    FUZZ_CHECK(again == number, text);
    FUZZ_CHECK(VersionNumber::parseServerText(text, nullptr), text);
    return 0;
}
