/*
 * Entry point of the command-line sender. It parses the arguments and answers usage errors,
 * version and help at once. Otherwise it runs a CommandLineSender in the event loop, and the code
 * it reports through finished becomes the exit status.
 */
#include "cli/CommandLineSender.h"
#include "cli/SendCommandLine.h"
#include "platform/base/EmbeddedVersion.h"
#include "platform/base/LogSetup.h"
#include "platform/base/QtGermanTexts.h"
#include "platform/base/SignalNotifier.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QtGermanTexts::install(app);
    QTextStream out(stdout);
    QTextStream err(stderr);

    SendCommandLine commandLine;
    const int parsed = commandLine.parse(QCoreApplication::arguments());
    // A usage error returns its own code as the exit status, after a hint to --help on stderr.
    if (parsed == SendCommandLine::kUsageError) {
        err << QStringLiteral("velmora-send: %1 Hilfe: velmora-send --help\n").arg(commandLine.errorText());
        return parsed;
    }
    // A result of 0 means there is nothing to send: the version when asked for, else the help
    // text.
    if (parsed == 0 && commandLine.versionRequested()) {
        out << QStringLiteral("velmora-send %1\n").arg(EmbeddedVersion::text());
        return 0;
    }
    if (parsed == 0) {
        out << commandLine.helpText();
        return 0;
    }
    // Set up only after parsing, so --debug or the environment can switch on debug logging.
    LogSetup::apply(commandLine.debug() || LogSetup::debugRequestedByEnvironment());

    CommandLineSender sender(commandLine.command(), out, err);
    QObject::connect(&sender, &CommandLineSender::finished, &app, &QCoreApplication::exit);
    // The first Ctrl+C lets the request on the wire end; a second one leaves at once.
    SignalNotifier signals_;
    QObject::connect(&signals_, &SignalNotifier::received, &sender, [&sender] {
        // When interrupt() returns false, the program exits at once with kNotAllConfirmed instead
        // of waiting for finished.
        if (!sender.interrupt())
            QCoreApplication::exit(CommandLineSender::kNotAllConfirmed);
    });
    sender.start();
    return app.exec();
}
