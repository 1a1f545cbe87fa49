/*
 * Starts the updater program. preflight may answer and end before any GUI exists. After it, the
 * application, resources, termination handling, hooks, updater and window are set up, and the
 * window is shown only when its preparation asks for it.
 */
#include "logic/Updater.h"
#include "ui/UpdaterWindow.h"

#include "VelmoraResources.h"
#include "core/Branding.h"
#include "core/QuitGate.h"
#include "core/tools.h"
#include "platform/base/ProgramStart.h"
#include "platform/gui/TerminationSignal.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    ProgramStart program(QStringLiteral("VelmoraUpdater"),
                         QStringLiteral("Installiert eine neue Version von Velmora. Der Client startet es, "
                                        "wenn ein Update bereitsteht."),
                         ProgramStart::Display::Needed);
    // A status of 0 or more means preflight has dealt with the run, and that status becomes the
    // exit code.
    if (const int status = program.preflight(argc, argv); status >= 0)
        return status;
    QApplication app(argc, argv);
    program.setUp(app);
    initVelmoraResources();
    Branding::fixProductName();
    // SIGTERM and SIGINT end it in order, also while it asks the server before its window shows.
    TerminationSignal termination;

    UpdaterHooks hooks = UpdaterHooks::system();
    // The system hooks leave message as a no-op; the window supplies the real prompts.
    hooks.message = UpdaterWindow::promptMessages();
    Updater updater(tools::programDir(), hooks);
    UpdaterWindow window(updater);
    // A termination that arrives during preparation quits instead of showing the window.
    QObject::connect(&window, &UpdaterWindow::prepared, &app, [&window](bool show) {
        if (show && !QuitGate::terminating())
            window.show();
        else
            QCoreApplication::quit();
    });
    window.prepare();
    return app.exec();
}
