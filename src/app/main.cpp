#include "VelmoraResources.h"
#include "core/QuitGate.h"
#include "platform/base/LogCategories.h"
#include "platform/base/ProgramStart.h"
#include "platform/base/SingleInstance.h"
#include "platform/gui/TerminationSignal.h"
#include "ui/main/AppStart.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

#include <cstdio>

namespace {
// The window a second start brings forward: the main window, else the wizard or whatever
// the client shows.
void comeForward(const AppStart& start) {
    QWidget* window = start.mainWindow();
    if (window && (window->isMinimized() || !window->isVisible())) {
        start.mainWindow()->SysTrayMouseEventHandler(); // the tray's restore
    } else if (!window || !window->isVisible()) {
        window = QApplication::activeWindow();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!window && w->isVisible() && w != start.splash())
                window = w;
        }
    }
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

// The list goes into the main window's bulk mode; on a first start, once the wizard has handed
// over to the main window.
void openList(AppStart& start, const QString& path) {
    if (frmMain* main = start.mainWindow()) {
        main->openListFile(path);
        return;
    }
    auto* pending = new QObject(&start);
    QObject::connect(&start, &AppStart::mainWindowShown, pending, [pending, path](frmMain* main) {
        main->openListFile(path);
        pending->deleteLater();
    });
}
} // namespace

int main(int argc, char* argv[]) {
    ProgramStart program(QStringLiteral("velmora"),
                         QStringLiteral("Velmora versendet SMS über das Prepaid-Gateway Ihres Anbieters."),
                         ProgramStart::Display::Needed);
    program.acceptArguments(QStringLiteral("liste.msms"),
                            QStringLiteral("Öffnet die Serien-SMS mit den Empfängern dieser MultiSMS-Datei."),
                            QStringLiteral("[liste.msms]"), 1);
    if (const int status = program.preflight(argc, argv); status >= 0)
        return status;
    // Absolute, so a running client (in another folder) finds it.
    const QString listFile = program.arguments().isEmpty()
                                 ? QString()
                                 : QFileInfo(program.arguments().constFirst()).absoluteFilePath();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.velmora.Velmora"));
    program.setUp(app);
    // A session that ends closes the windows in order, so the session is saved; installed
    // first, so a signal at any later moment of the start-up is heard.
    TerminationSignal termination;

    // Two clients would share one settings file and one send path.
    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    instance.setFileToOpen(listFile);
    switch (instance.claim()) {
    case SingleInstance::Claim::First:
        break;
    case SingleInstance::Claim::HandedOver:
        return 0;
    case SingleInstance::Claim::NoAnswer:
        std::fprintf(stderr, "velmora: Velmora läuft bereits, antwortet aber nicht.\n");
        return 1;
    case SingleInstance::Claim::Failed:
        // Better a second client than none; the user is told nothing they could act on.
        qCWarning(lcInstance).noquote() << instance.errorString();
        break;
    }

    initVelmoraResources();

    AppStart start;
    QObject::connect(&instance, &SingleInstance::activationRequested, &start,
                     [&start] { comeForward(start); });
    // The process may stay a while for a request on the wire; a new start must not meet it.
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &instance, &SingleInstance::release);
    // Queued: the later start gets its answer first, whatever the list brings up (a question, an
    // error) and however long the user takes with it.
    QObject::connect(
        &instance, &SingleInstance::fileOpenRequested, &start,
        [&start](const QString& path) { openList(start, path); }, Qt::QueuedConnection);
    start.run();
    // Ended during the start-up: a quit asked for before the event loop runs would be lost.
    if (QuitGate::terminating())
        return 0;
    if (!listFile.isEmpty())
        openList(start, listFile);
    return app.exec();
}
