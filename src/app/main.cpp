#include "VelmoraResources.h"
#include "platform/gui/TerminationSignal.h"
#include "ui/main/AppStart.h"
#include "ui/web/WebBrowser.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // The web engine learns the provider's link schemes only before the application exists.
    WebBrowser::registerSchemes();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    initVelmoraResources();
    // A session that ends closes the windows in order, so the session is saved.
    TerminationSignal termination;

    AppStart start;
    start.run();
    return app.exec();
}
