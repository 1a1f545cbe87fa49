#include "VelmoraResources.h"
#include "platform/base/ProgramStart.h"
#include "ui/web/engine/WebEnginePlugin.h"
#include "webhost/WebHost.h"

#include <QApplication>

#include <fcntl.h>
#include <unistd.h>

// The page host: runs the web engine for the client's page windows, so the engine's memory
// and processes go when the last page closes. Speaks only to the client that started it,
// over its standard input and output; the link schemes come as arguments.
int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ProgramStart program(
        QStringLiteral("velmora-webhost"),
        QStringLiteral("Zeigt die Seiten des Anbieters in den Fenstern von Velmora an. Velmora "
                       "startet dieses Programm selbst und spricht über Standardein- und "
                       "-ausgabe mit ihm."),
        ProgramStart::Display::Needed);
    program.acceptArguments(QStringLiteral("schema"),
                            QStringLiteral("Linkschema, über das die Seiten eine Auswahl an Velmora geben."),
                            QStringLiteral("[schema ...]"));
    if (const int status = program.preflight(argc, argv); status >= 0)
        return status;

    // The engine and Qt may print to standard output; keep that for our messages alone.
    const int channel = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    ::fcntl(STDIN_FILENO, F_SETFD, FD_CLOEXEC);

    QApplication app(argc, argv);
    program.setUp(app);
    app.setQuitOnLastWindowClosed(false);
    // The pages built into the program.
    initVelmoraResources();
    WebEnginePlugin engine;
    engine.start(program.arguments());
    WebHost host(STDIN_FILENO, channel);
    QObject::connect(&host, &WebHost::channelClosed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    return app.exec();
}
