#include "UpdaterHooks.h"

#include "platform/base/ProcessList.h"

#include <QProcess>

// Wires the real local clock, process ending by executable path, and a detached program start with
// no arguments; message stays a no-op until the caller replaces it.
UpdaterHooks UpdaterHooks::system() {
    UpdaterHooks hooks;
    hooks.now = [] { return QDateTime::currentDateTime(); };
    hooks.endProcesses = [](const QString& clientPath) { ProcessList::endByExecutable(clientPath); };
    hooks.startProgram = [](const QString& program, const QString& workingDir) {
        return QProcess::startDetached(program, {}, workingDir);
    };
    hooks.message = [](Icon, const QString&, const QString&) {};
    return hooks;
}
