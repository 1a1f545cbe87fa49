#pragma once

#include <QString>
#include <QStringList>

// A second local user for tests about file permissions: "nobody", reached through setpriv when
// the tests run as root. Without root there is no second user to become.
namespace OtherUser {

// False, with the reason for a skip message, when commands cannot run as another user.
bool available(QString* why);
// The program and arguments that run `command` as the other user.
QStringList wrap(const QStringList& command);
// Runs the command as the other user; its exit code, or -1 when it could not run.
int run(const QStringList& command);

} // namespace OtherUser
