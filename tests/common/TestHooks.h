#pragma once

#include "core/ToolRegistry.h"
#include "core/tools.h"
#include "journal/SendJournal.h"
#include "platform/gui/Browser.h"
#include "send/SendEngine.h"
#include "ui/main/SendController.h"
#include "ui/main/frmMain.h"

#include <QString>

// The product's seams that a case sets for itself. Called from a test's cleanup, so a case that
// fails halfway leaves no time-out, journal, folder or settings file behind for the next one.
// What a test binary sets once for all its cases (splash pause, page placement, the schedule's
// clock, the HTTP time-out cap) stays as it is.
namespace TestHooks {

inline void resetAll() {
    SendController::setTimeoutMsForTests(0);
    SendController::resetJournalWarningForTests();
    SendController::setJournalEnabledForTests(true);
    SendEngine::setTransferTimeoutMsForTests(0);
    SendEngine::setLateReplyMsForTests(0);
    frmMain::setCreditsClockIntervalForTests(0);
    SendJournal::setDefaultPathForTests(QString());
    tools::setBrowserOpenerForTests({});
    tools::setProgramDirForTests(QString());
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, QString());
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::LocalMachine, QString());
}

} // namespace TestHooks
