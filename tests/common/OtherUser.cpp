/*
 * Checks whether commands can run as the user nobody, builds a setpriv command line for that, and
 * runs it to completion. run builds its command through wrap, and available tells callers
 * beforehand whether either can work.
 */
#include "OtherUser.h"

#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace OtherUser {

bool available(QString* why) {
    if (::geteuid() != 0) {
        *why = QStringLiteral("needs a second local user: run the tests as root (they switch to nobody)");
        return false;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
        *why = QStringLiteral("setpriv (util-linux) is missing");
        return false;
    }
    return true;
}

// setpriv sets the real and effective uid and gid and drops supplementary groups. The -- keeps the
// command's own options from being read as setpriv's.
QStringList wrap(const QStringList& command) {
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"),
                       QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                       QStringLiteral("--")} +
           command;
}

int run(const QStringList& command) {
    const QStringList all = wrap(command);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(all.first(), all.mid(1));
    // A command that did not start, ran past 30 seconds or was ended by a signal gives -1.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

} // namespace OtherUser
