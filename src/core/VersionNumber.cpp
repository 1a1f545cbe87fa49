/*
 * Packs major, minor and revision into one number for comparing the client's own build with the
 * version text the server reports. fromParts wraps in unsigned arithmetic, while parseServerText
 * works in 64 bits and refuses a result outside the 32-bit range.
 */
#include "core/VersionNumber.h"

#include "platform/base/EmbeddedVersion.h"

#include <QStringList>

#include <limits>

qint32 VersionNumber::fromParts(int major, int minor, int revision) {
    const quint32 n = quint32(major) * 1000000u + quint32(minor) * 1000u + quint32(revision);
    return static_cast<qint32>(n);
}

bool VersionNumber::parseServerText(const QString& text, qint32* number) {
    const QStringList parts = text.split(u'.');
    if (parts.size() < 3)
        return false;
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // toShort limits each part to -32768..32767, so "2.70000.1" fails, while "3. 4 .5" reads
        // as 3004005.
        values[i] = parts[i].trimmed().toShort(&ok);
        if (!ok)
            return false;
    }
    // A version past the 32-bit range would wrap and compare as older than everything.
    const qint64 wide = qint64(values[0]) * 1000000 + qint64(values[1]) * 1000 + values[2];
    if (wide < std::numeric_limits<qint32>::min() || wide > std::numeric_limits<qint32>::max())
        return false;
    if (number)
        *number = qint32(wide);
    return true;
}

qint32 VersionNumber::ownNumber() {
    return fromParts(EmbeddedVersion::major(), EmbeddedVersion::minor(), EmbeddedVersion::revision());
}
