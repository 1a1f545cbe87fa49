#include "VelmoraResources.h"
#include "ui/main/AppStart.h"
#include "ui/web/WebBrowser.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // The web engine learns the provider's link schemes only before the application exists.
    WebBrowser::registerSchemes();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    initVelmoraResources();

    AppStart start;
    start.run();
    return app.exec();
}
