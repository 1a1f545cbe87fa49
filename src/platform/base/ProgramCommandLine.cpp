/*
 * Wraps QCommandLineParser so every program gets the same German help, version and debug options,
 * and turns parse failures into one German error line. Qt's own window-system options are accepted
 * and hidden from help. process() is the entry point: it calls errorFor() to parse, and it reads
 * help, version and debug only after a clean parse. acceptArguments() has to come before process()
 * for positional arguments to be allowed.
 */
#include "platform/base/ProgramCommandLine.h"

#include "platform/base/EmbeddedVersion.h"

#include <QCommandLineOption>

#include <cstdio>

namespace {
const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");
const QString kDebug = QStringLiteral("debug");

void print(FILE* stream, const QString& text) {
    // The text goes out in the local 8-bit encoding, and the flush makes it appear before the
    // program exits.
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}
} // namespace

ProgramCommandLine::ProgramCommandLine(const QString& programName, const QString& description)
    : m_program(programName) {
    m_parser.setApplicationDescription(description);
    // "-platform xcb" and friends are Qt's, read by the application object; one dash
    // introduces a long name so they parse as Qt documents them.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.addOption(
        QCommandLineOption({QStringLiteral("h"), kHelp}, QStringLiteral("Zeigt diese Hilfe an.")));
    m_parser.addOption(
        QCommandLineOption({QStringLiteral("v"), kVersion}, QStringLiteral("Zeigt die Versionsnummer an.")));
    m_parser.addOption(QCommandLineOption(
        kDebug,
        QStringLiteral("Schreibt Diagnosemeldungen (velmora.*) auf die Konsole; ebenso VELMORA_DEBUG=1.")));
    addQtOptions();
}

// Qt's options are registered only so the parser does not reject them; the application object
// reads them itself.
void ProgramCommandLine::addQtOptions() {
    const QStringList withValue = {QStringLiteral("platform"),
                                   QStringLiteral("platformtheme"),
                                   QStringLiteral("platformpluginpath"),
                                   QStringLiteral("plugin"),
                                   QStringLiteral("style"),
                                   QStringLiteral("stylesheet"),
                                   QStringLiteral("qwindowgeometry"),
                                   QStringLiteral("qwindowtitle"),
                                   QStringLiteral("qwindowicon"),
                                   QStringLiteral("display"),
                                   QStringLiteral("name"),
                                   QStringLiteral("session")};
    for (const QString& name : withValue) {
        // Each of these takes a value and is hidden from --help.
        QCommandLineOption option(name, QString(), QStringLiteral("wert"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        m_parser.addOption(option);
    }
    // reverse is the one Qt option here that takes no value.
    QCommandLineOption reverse(QStringLiteral("reverse"));
    reverse.setFlags(QCommandLineOption::HiddenFromHelp);
    m_parser.addOption(reverse);
}

QString ProgramCommandLine::helpText() const {
    return m_parser.helpText();
}

QString ProgramCommandLine::versionText() const {
    return m_program + QLatin1Char(' ') + EmbeddedVersion::text() + QLatin1Char('\n');
}

void ProgramCommandLine::acceptArguments(const QString& name, const QString& description,
                                         const QString& syntax, int most) {
    m_parser.addPositionalArgument(name, description, syntax);
    // m_mostArguments starts at 0, so a program that never calls this refuses every positional
    // argument.
    m_mostArguments = most;
}

QString ProgramCommandLine::errorFor(const QStringList& arguments) {
    const bool parsed = m_parser.parse(arguments);
    // mid(most) keeps only the surplus: with most 1 and arguments a b, extra is [b]; a limit of -1
    // means no surplus.
    const QStringList extra =
        m_mostArguments < 0 ? QStringList() : m_parser.positionalArguments().mid(m_mostArguments);
    if (parsed && extra.isEmpty())
        return QString();
    QString what;
    if (!m_parser.unknownOptionNames().isEmpty()) {
        const QString name = m_parser.unknownOptionNames().constFirst();
        // A one-letter name gets one dash and a longer name two, so x becomes -x and foo becomes
        // --foo.
        what = QStringLiteral("Unbekannte Option „%1%2“.")
                   .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
    } else if (!extra.isEmpty()) {
        what = QStringLiteral("Unerwartetes Argument „%1“.").arg(extra.constFirst());
    } else {
        // A missing value ("--style" at the end); Qt's text, German when its translation is loaded.
        what = m_parser.errorText();
    }
    // The result is, for example, "prog: Unbekannte Option „--foo“. Hilfe: prog --help" with a
    // closing newline.
    return QStringLiteral("%1: %2 Hilfe: %1 --help\n").arg(m_program, what);
}

int ProgramCommandLine::process(const QStringList& arguments) {
    const QString error = errorFor(arguments);
    if (!error.isEmpty()) {
        print(stderr, error);
        // The error check runs first, so "--help --foo" fails instead of printing help.
        return kUsageError;
    }
    if (m_parser.isSet(kHelp)) {
        print(stdout, helpText());
        return 0;
    }
    if (m_parser.isSet(kVersion)) {
        print(stdout, versionText());
        return 0;
    }
    // The debug flag and the arguments are stored only when the program goes on to run.
    m_debug = m_parser.isSet(kDebug);
    m_arguments = m_parser.positionalArguments();
    return kRunOn;
}
