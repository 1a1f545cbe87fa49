#pragma once

#include "cli/SendCommand.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct ImportSource;

// The command line of velmora-send: German help, one recipient or a list, the text inline or
// from a file, an optional one-off date for the scheduled send. Files named on it are read
// here, so a mistake in any of them ends the call before anything is sent.
class SendCommandLine {
public:
    static constexpr int kRunOn = -1;
    static constexpr int kUsageError = 2;

    SendCommandLine();

    // Answers --help and --version itself. kRunOn when the command should run, else the exit
    // status; errorText() then says what was wrong.
    int parse(const QStringList& arguments, const QDateTime& now = QDateTime::currentDateTime());
    const SendCommand& command() const { return m_command; }
    QString errorText() const { return m_error; }
    QString helpText() const;
    bool debug() const { return m_debug; }
    bool versionRequested() const { return m_parser.isSet(QStringLiteral("version")); }

    // "01701234567", "+49 170 1234567" or "0049170..." as the gateway takes it ("0049170...");
    // empty when it is not a number.
    static QString gatewayNumber(const QString& typed);
    // "2026-12-24 09:30" or "24.12.2026 09:30"; an invalid date-time when neither.
    static QDateTime scheduleTime(const QString& text);

private:
    bool fail(const QString& error);
    bool readText();
    bool readRecipients();
    bool readList(const QString& path);
    bool readCsv(const QString& path);
    QStringList missingPlaceholders(const ImportSource& source) const;
    static QString missingPlaceholdersText(const QString& path, const QStringList& missing);
    bool readSchedule(const QDateTime& now);

    QCommandLineParser m_parser;
    SendCommand m_command;
    QString m_error;
    bool m_debug = false;
};
