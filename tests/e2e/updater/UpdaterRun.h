#pragma once

#include "logic/Updater.h"

class UpdaterWindow;

// The updater's steps, each waited for to its one signal.
namespace UpdaterRun {
Updater::Start start(Updater& updater);
Updater::VersionCheck check(Updater& updater);
Updater::Result run(Updater& updater);
// True when the window has something to show; false also when no answer came.
bool prepare(UpdaterWindow& window);
} // namespace UpdaterRun
