#pragma once

#include <QString>
#include <QStringList>

// The provider's group page, its links and the group file.
namespace WebGroup {

inline const QString kCaption = QStringLiteral("Gruppe öffnen");
inline const QString kDescription =
    QStringLiteral("Öffnet eine der im Internet gespeicherten Gruppen zum Massenversand.");
inline const QString kLoadingNotice = QStringLiteral("Die Daten werden geladen ");

// The page address: the WebGroup endpoint, "?email=", the e-mail address, "&passwort=", the
// password; both values as typed, with only the characters encoded that could change the
// request (mUrlEncode::queryValue).
QString pageUrl(const QString& webGroupEndpoint, const QString& username, const QString& password);

// The address is a group pick: it contains "gruppe://" or "gruppe//" (exact case).
bool isGroupLink(const QString& address);
// The address asks to close the window: it contains "close://".
bool isCloseLink(const QString& address);

// Where the group file lies: the group directory followed by what comes after the link's
// "gruppe://" or "gruppe//" ("http://gruppe//kunden.msms" -> dir + "kunden.msms").
QString groupFileAddress(const QString& link, const QString& webGroupDir);

// The group file's lines: split at LF, blanks at both ends removed (a CR before the LF stays).
QStringList lines(const QString& fileText);

} // namespace WebGroup
