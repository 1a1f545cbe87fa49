/*
 * Runs the command-line checks before the real application object exists, then sets up logging and
 * German Qt texts on that object. preflight() builds a short-lived QCoreApplication to parse the
 * arguments and answer help, version and errors. For programs that need a display, it also checks
 * that a screen is there. setUp() has to follow once the real application has been created, and it
 * uses the debug flag that preflight() stored.
 */
#include "platform/base/ProgramStart.h"

#include "platform/base/LogCategories.h"
#include "platform/base/LogSetup.h"
#include "platform/base/ProgramCommandLine.h"
#include "platform/base/QtGermanTexts.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
QString requestedPlatform(int argc, char* argv[]) {
    // Only the form with a following value is seen; the first match wins, and without one the
    // environment variable decides.
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-platform" || arg == "--platform")
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return qEnvironmentVariable("QT_QPA_PLATFORM");
}
} // namespace

ProgramStart::ProgramStart(const QString& programName, const QString& description, Display display)
    : m_program(programName), m_description(description), m_display(display) {}

bool ProgramStart::screenAvailable(int argc, char* argv[]) {
    // Only the plugin name before the first colon counts, so "xcb:abc" is checked as xcb.
    const QString platform = requestedPlatform(argc, argv).section(QLatin1Char(':'), 0, 0);
    const bool windowSystem = platform.isEmpty() || platform == QLatin1String("xcb") ||
                              platform.startsWith(QLatin1String("wayland"));
    if (!windowSystem)
        return true; // offscreen, vnc, eglfs: Qt brings its own screen
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void ProgramStart::acceptArguments(const QString& name, const QString& description, const QString& syntax,
                                   int most) {
    m_argumentSpec = {name, description, syntax};
    m_mostArguments = most;
}

int ProgramStart::preflight(int argc, char* argv[]) {
    int status = ProgramCommandLine::kRunOn;
    {
        // A core application only, so nothing here needs a screen; it goes before the real one.
        QCoreApplication reader(argc, argv);
        QtGermanTexts::install(reader);
        ProgramCommandLine commandLine(m_program, m_description);
        // Only acceptArguments() fills the spec, so a size of 3 means arguments were declared.
        if (m_argumentSpec.size() == 3)
            commandLine.acceptArguments(m_argumentSpec[0], m_argumentSpec[1], m_argumentSpec[2],
                                        m_mostArguments);
        status = commandLine.process(QCoreApplication::arguments());
        m_arguments = commandLine.arguments();
        m_debug = commandLine.debug() || LogSetup::debugRequestedByEnvironment();
    }
    // The short-lived application is destroyed by this point, so the caller can create its real
    // one.
    if (status != ProgramCommandLine::kRunOn)
        return status;
    if (m_display == Display::Needed && !screenAvailable(argc, argv)) {
        std::fprintf(stderr, "%s\n",
                     QStringLiteral("%1: Kein Bildschirm gefunden (weder DISPLAY noch WAYLAND_DISPLAY ist "
                                    "gesetzt); das Programm braucht eine grafische Sitzung.")
                         .arg(m_program)
                         .toLocal8Bit()
                         .constData());
        // Exit status 1 keeps a missing screen apart from the usage error, which is 2.
        return 1;
    }
    return ProgramCommandLine::kRunOn;
}

void ProgramStart::setUp(QCoreApplication& app) const {
    LogSetup::apply(m_debug);
    // Installed again on the real application; the result is only logged.
    const bool german = QtGermanTexts::install(app);
    qCDebug(lcStart).noquote() << m_program << "startet; Programmordner"
                               << QCoreApplication::applicationDirPath()
                               << "; deutsche Qt-Texte:" << (german ? "ja" : "nein");
}
