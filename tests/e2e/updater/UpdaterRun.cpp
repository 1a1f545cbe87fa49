/*
 * Drives one updater step and blocks until that step's signal arrives, returning the signal's
 * first argument. If no signal comes within two minutes, it returns the caller's fallback value
 * instead. The spy is attached before the step starts, so a signal sent during the call itself is
 * still caught.
 */
#include "UpdaterRun.h"

#include "ui/UpdaterWindow.h"

#include <QSignalSpy>

namespace {
constexpr int kWaitMs = 120000;

template <class T, class Signal>
T waitFor(Updater& updater, Signal signal, void (Updater::*begin)(), T none) {
    QSignalSpy spy(&updater, signal);
    (updater.*begin)();
    // A signal sent inside begin() is already in the spy, and waiting then would block for a
    // second one that never comes.
    if (spy.isEmpty() && !spy.wait(kWaitMs))
        return none;
    return spy.first().first().template value<T>();
}
} // namespace

namespace UpdaterRun {

Updater::Start start(Updater& updater) {
    return waitFor(updater, &Updater::started, &Updater::start, Updater::Start::Quit);
}

Updater::VersionCheck check(Updater& updater) {
    return waitFor(updater, &Updater::versionChecked, &Updater::checkVersion, Updater::VersionCheck());
}

Updater::Result run(Updater& updater) {
    return waitFor(updater, &Updater::finished, &Updater::runUpdate, Updater::Result::Failed);
}

bool prepare(UpdaterWindow& window) {
    QSignalSpy prepared(&window, &UpdaterWindow::prepared);
    window.prepare();
    if (prepared.isEmpty() && !prepared.wait(kWaitMs))
        return false;
    return prepared.first().first().toBool();
}

} // namespace UpdaterRun
