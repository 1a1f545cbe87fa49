/*
 * Builds UpdaterHooks whose lambdas capture this, so the recorder must outlive them. startProgram
 * only records and returns true, while endProcesses really ends processes before afterEnd runs.
 */
#include "HookRecorder.h"

#include "platform/base/ProcessList.h"

UpdaterHooks HookRecorder::hooks() {
    UpdaterHooks h;
    h.now = [this] { return clock; };
    h.endProcesses = [this](const QString& clientPath) {
        endedPaths.append(clientPath);
        ProcessList::endByExecutable(clientPath);
        if (afterEnd)
            afterEnd();
    };
    h.startProgram = [this](const QString& program, const QString&) {
        started.append(program);
        return true;
    };
    h.message = [this](UpdaterHooks::Icon icon, const QString& title, const QString& text) {
        messages.append({icon, title, text});
    };
    return h;
}
