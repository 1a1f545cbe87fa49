#include "bulk/WebGroup.h"

#include "gateway/mUrlEncode.h"

namespace {

const QString kGroupMarker = QStringLiteral("gruppe://");
const QString kGroupMarkerShort = QStringLiteral("gruppe//");

QString trimBlanks(const QString& s) {
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && s.at(to - 1) == QLatin1Char(' '))
        --to;
    return s.mid(from, to - from);
}

} // namespace

namespace WebGroup {

QString pageUrl(const QString& webGroupEndpoint, const QString& username, const QString& password) {
    return webGroupEndpoint + QStringLiteral("?email=") + mUrlEncode::urlEncode(username) +
           QStringLiteral("&passwort=") + mUrlEncode::urlEncode(password);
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
    if (at < 0)
        return QString();
    return webGroupDir + link.mid(at + length);
}

QStringList lines(const QString& fileText) {
    QStringList pieces = fileText.split(QLatin1Char('\n'));
    for (QString& p : pieces)
        p = trimBlanks(p);
    return pieces;
}

} // namespace WebGroup
