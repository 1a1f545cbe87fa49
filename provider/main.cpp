/*
 * Runs the provider as a command-line program. It parses the options and either answers help or
 * version, or writes an update key pair and stops. Otherwise it starts the service, prints what a
 * caller needs (demo login, update public key, oem.inf path, URLs) and runs the event loop until a
 * signal quits it.
 */
#include "ProviderCommandLine.h"
#include "ProviderService.h"
#include "SignalQuitter.h"
#include "UpdateSigner.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

#include <cstdio>
#include <sys/stat.h>

namespace {
void say(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    // Flushed at once, so each line shows up immediately even when stdout is a pipe.
    std::fflush(stdout);
}
void complain(const QString& line) {
    std::fprintf(stderr, "velmora-provider: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}
} // namespace

int main(int argc, char* argv[]) {
    // Whatever the stand-in writes (database, its journal, mails, keys) is for its own user alone.
    ::umask(077);
    QCoreApplication app(argc, argv);
    // Qt's own words in the help ("Aufruf:", "Optionen:") in German, as in the client.
    QTranslator qtTexts;
    // When Qt's German translation cannot be found, the help simply keeps Qt's untranslated words.
    if (qtTexts.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qt"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    // Turns off debug and info output for every logging category; warnings and above still show.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n"));

    ProviderCommandLine commandLine;
    if (!commandLine.parse(app.arguments())) {
        complain(commandLine.error() + QStringLiteral(" (Hilfe: velmora-provider --help)"));
        // Exit code 2 marks a command-line error, 1 a failure after parsing, and 0 success.
        return 2;
    }
    if (commandLine.helpRequested()) {
        std::fprintf(stdout, "%s", commandLine.usage().toUtf8().constData());
        return 0;
    }
    if (commandLine.versionRequested()) {
        say(QStringLiteral("velmora-provider " VELMORA_VERSION_TEXT));
        return 0;
    }
    const ProviderConfig& config = commandLine.config();
    // Key generation is a separate mode: it writes the files and returns before any service is
    // created.
    if (!config.genKeyDir.isEmpty()) {
        QString error;
        if (!UpdateSigner::generateKeyFiles(config.genKeyDir, &error)) {
            complain(error);
            return 1;
        }
        say(QStringLiteral("wrote %1 and %2")
                .arg(QDir(config.genKeyDir).filePath(QStringLiteral("secret.key")),
                     QDir(config.genKeyDir).filePath(QStringLiteral("public.key"))));
        return 0;
    }

    // Created before the service, so a signal during start-up is held in the socket pair until the
    // event loop runs and then quits it. Returning from exec lets the service's destructor run
    // before the quitter's.
    SignalQuitter quitter;
    ProviderService service(config);
    if (!service.start()) {
        complain(service.errorString());
        return 1;
    }
    if (config.demo)
        say(QStringLiteral("demo account: %1 password: %2").arg(service.demoEmail(), service.demoPassword()));
    if (service.updates().hasPackage())
        say(QStringLiteral("update public key: %1")
                .arg(QString::fromLatin1(service.updates().signer().publicKeyBase64())));
    if (!config.oemDir.isEmpty())
        say(QStringLiteral("oem.inf written to %1")
                .arg(QDir(config.oemDir).filePath(QStringLiteral("oem.inf"))));
    if (!service.tlsBaseUrl().isEmpty())
        say(QStringLiteral("listening (TLS) on %1").arg(service.tlsBaseUrl()));
    say(QStringLiteral("listening on %1").arg(service.baseUrl()));
    return app.exec();
}
