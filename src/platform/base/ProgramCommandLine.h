#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The command line every Velmora program shares: --help and --version in German, --debug,
// and a clear German error with exit status 2 for anything it does not know. Works before
// any window system is touched, so "--version" runs over SSH.
class ProgramCommandLine {
public:
    static constexpr int kRunOn = -1;
    static constexpr int kUsageError = 2;

    ProgramCommandLine(const QString& programName, const QString& description);

    // Parses and answers --help/--version/errors on stdout/stderr. Returns kRunOn when the
    // program should start, else the exit status.
    int process(const QStringList& arguments);
    bool debug() const { return m_debug; }

    // A program that takes arguments names them here (shown by --help), with how many it takes
    // at most (-1: any number); any other program refuses them.
    void acceptArguments(const QString& name, const QString& description, const QString& syntax,
                         int most = -1);
    // The arguments after process() has let the program run.
    QStringList arguments() const { return m_arguments; }

    // What --help prints.
    QString helpText() const;
    // What --version prints: "velmora 1.0.1", the version of the embedded record.
    QString versionText() const;
    // The German error for arguments that cannot be parsed; empty when they can.
    QString errorFor(const QStringList& arguments);

private:
    void addQtOptions();

    QString m_program;
    QCommandLineParser m_parser;
    bool m_debug = false;
    int m_mostArguments = 0;
    QStringList m_arguments;
};
