#pragma once

#include <QString>
#include <QtGlobal>

// Where a user's local sockets may live without another local user listening there first, and
// whether the program at the other end of one is the same user.
namespace UserSocketFolder {

// $XDG_RUNTIME_DIR when set (the session's own folder); else "<temp>/velmora-<uid>", made 0700,
// or, when that name is taken by someone else, "velmora" in the user's cache folder. A folder is
// used only when it is a real folder of this user that others cannot enter. Empty, with the
// reason in *why, when no such folder can be had.
QString path(QString* why);

// The checks on one candidate: made when missing, narrowed to 0700 when it is the user's own.
bool makePrivate(const QString& folder, QString* why);

// True when the process at the other end of the connected local socket runs as this user.
bool peerIsSameUser(qintptr descriptor);

} // namespace UserSocketFolder
