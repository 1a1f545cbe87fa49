#include "logic/Updater.h"
#include "ui/UpdaterWindow.h"

#include "VelmoraResources.h"
#include "core/Branding.h"
#include "core/tools.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    initVelmoraResources();
    Branding::fixProductName();

    UpdaterHooks hooks = UpdaterHooks::system();
    hooks.message = UpdaterWindow::promptMessages();
    Updater updater(tools::programDir(), hooks);
    UpdaterWindow window(updater);
    if (!window.prepare())
        return 0;
    window.show();
    return app.exec();
}
