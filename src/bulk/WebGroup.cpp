/*
 * Builds the group page address with query-encoded credentials, recognises group and close links
 * by case-sensitive substring, turns a group link into a path under the group directory, and
 * splits a group file into trimmed lines. The functions keep no state and share only the two
 * marker constants.
 */
#include "bulk/WebGroup.h"

#include "core/tools.h"
#include "gateway/mUrlEncode.h"

namespace {

const QString kGroupMarker = QStringLiteral("gruppe://");
const QString kGroupMarkerShort = QStringLiteral("gruppe//");

} // namespace

namespace WebGroup {

QString pageUrl(const QString& webGroupEndpoint, const QString& username, const QString& password) {
    return webGroupEndpoint + QStringLiteral("?email=") + mUrlEncode::queryValue(username) +
           QStringLiteral("&passwort=") + mUrlEncode::queryValue(password);
}

bool isGroupLink(const QString& address) {
    return address.contains(kGroupMarker) || address.contains(kGroupMarkerShort);
}

bool isCloseLink(const QString& address) {
    return address.contains(QLatin1String("close://"));
}

QString groupFileAddress(const QString& link, const QString& webGroupDir) {
    qsizetype at = link.indexOf(kGroupMarker);
    qsizetype length = kGroupMarker.size();
    if (at < 0) {
        at = link.indexOf(kGroupMarkerShort);
        length = kGroupMarkerShort.size();
    }
    // A link without either marker yields an empty string, not the bare directory.
    if (at < 0)
        return QString();
    // Everything after the marker is appended unchanged, so any trailing text stays in the path.
    return webGroupDir + link.mid(at + length);
}

QStringList lines(const QString& fileText) {
    QStringList pieces = fileText.split(QLatin1Char('\n'));
    for (QString& p : pieces)
        p = tools::trimBlanks(p);
    return pieces;
}

} // namespace WebGroup
