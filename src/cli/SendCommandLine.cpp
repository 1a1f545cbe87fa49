/*
 * Turns the arguments of the command-line sender into a SendCommand, reading every file they name
 * along the way, so that a bad argument or an unreadable file ends the call with a message before
 * anything is sent. parse() resets the result, lets QCommandLineParser check the options, then
 * runs readText, readRecipients and readSchedule in that order. Each reader records its first
 * error through fail() and stops the chain. readCsv takes rows as the shared import code does, but
 * first checks the text's placeholders against the file's columns. gatewayNumber and scheduleTime
 * are static helpers for the --to number and the --schedule time.
 */
#include "cli/SendCommandLine.h"

#include "bulk/BulkImport.h"
#include "bulk/BulkPace.h"
#include "bulk/BulkRun.h"
#include "bulk/ImportSource.h"
#include "bulk/MsmsFile.h"
#include "bulk/MultiSmsList.h"
#include "core/Cp1252.h"
#include "schedule/CronRuleBuilder.h"

#include <QCommandLineOption>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {
// Each option name is used both to declare the option in the constructor and to query it in parse
// and the readers, so one constant keeps the two spellings equal.
const QString kTo = QStringLiteral("to");
const QString kName = QStringLiteral("name");
const QString kText = QStringLiteral("text");
const QString kTextFile = QStringLiteral("text-file");
const QString kFile = QStringLiteral("file");
const QString kCsv = QStringLiteral("csv");
const QString kSchedule = QStringLiteral("schedule");
const QString kDryRun = QStringLiteral("dry-run");
const QString kJson = QStringLiteral("json");
const QString kPasswordFile = QStringLiteral("password-file");
const QString kAllowDuplicates = QStringLiteral("allow-duplicates");
const QString kResume = QStringLiteral("resume");
const QString kRestart = QStringLiteral("restart");
const QString kPace = QStringLiteral("pace");
const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");
const QString kDebug = QStringLiteral("debug");

// A text file as people write them: UTF-8 (with or without its mark), else Windows-1252.
bool readTextFile(const QString& path, QString* text) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The whole file is read at once. An unreadable file makes the caller report it; an empty file
    // decodes to empty text, which readText refuses later.
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    // A leading byte order mark decodes to U+FEFF and is dropped, so it never reaches the message.
    QString decoded = utf8.decode(bytes);
    if (decoded.startsWith(QChar(0xFEFF)))
        decoded.remove(0, 1);
    // Any byte sequence that is not valid UTF-8 sets the decoder's error flag; the bytes are then
    // decoded again from the start as Windows-1252, and that result replaces the UTF-8 attempt
    // entirely.
    if (utf8.hasError())
        decoded = Cp1252::decode(bytes);
    *text = decoded;
    return true;
}
} // namespace

// Declares every option with its German help text. Entries with a third string take a value, named
// by that string in the help; the others are plain switches. -h and -v are the only short names.
SendCommandLine::SendCommandLine() {
    m_parser.setApplicationDescription(QStringLiteral(
        "velmora-send versendet SMS über das Gateway Ihres Anbieters, mit den Einstellungen und dem "
        "Konto von Velmora.\n"
        "Kennwort: VELMORA_PASSWORD, --password-file oder das in Velmora gespeicherte.\n"
        "Rückgabewert: 0, wenn das Gateway jede Nachricht bestätigt hat; 1, wenn eine abgelehnt oder nicht\n"
        "gesendet wurde oder ihr Ausgang unklar ist; 2 bei falschem Aufruf, fehlendem Konto oder\n"
        "abgelehnten Zugangsdaten."));
    m_parser.addOptions({
        {{QStringLiteral("h"), kHelp}, QStringLiteral("Zeigt diese Hilfe an.")},
        {{QStringLiteral("v"), kVersion}, QStringLiteral("Zeigt die Versionsnummer an.")},
        {kTo, QStringLiteral("Rufnummer des Empfängers (z. B. 01701234567 oder +491701234567)."),
         QStringLiteral("nummer")},
        {kName, QStringLiteral("Name des Empfängers (nur mit --to)."), QStringLiteral("name")},
        {kText, QStringLiteral("Text der Nachricht; in Listen mit %name%, %frei1%, %frei2%."),
         QStringLiteral("text")},
        {kTextFile, QStringLiteral("Liest den Text aus einer Datei (UTF-8 oder Windows-1252)."),
         QStringLiteral("datei")},
        {kFile, QStringLiteral("Sendet an jeden Eintrag einer MultiSMS-Datei (.msms)."),
         QStringLiteral("datei")},
        {kCsv,
         QStringLiteral("Sendet an jede Zeile einer CSV-Datei (Spalten an den Überschriften erkannt: Name, "
                        "Nummer, Freitext 1 und 2)."),
         QStringLiteral("datei")},
        {kSchedule,
         QStringLiteral("Terminversand zum angegebenen Zeitpunkt, z. B. \"24.12.2026 09:30\" oder "
                        "\"2026-12-24 09:30\"."),
         QStringLiteral("zeitpunkt")},
        {kAllowDuplicates,
         QStringLiteral("Sendet auch an Zeilen der CSV-Datei, deren Rufnummer schon in einer früheren Zeile "
                        "steht (sonst werden sie übersprungen).")},
        {kResume,
         QStringLiteral("Ging diese Liste schon mit diesem Text hinaus (unterbrochen oder in den letzten 24 "
                        "Stunden): sendet nur an die, die ihn noch nicht bekommen haben.")},
        {kRestart, QStringLiteral("Ging diese Liste schon mit diesem Text hinaus: sendet trotzdem an alle.")},
        {kPace,
         QStringLiteral("Höchstens so viele Anfragen pro Minute (0 = ohne Pause; ohne die Option: das in "
                        "Velmora eingestellte Tempo)."),
         QStringLiteral("anzahl")},
        {kDryRun, QStringLiteral("Zeigt nur die Vorschau (Texte, Teile, Credits); nichts wird gesendet.")},
        {kJson, QStringLiteral("Gibt je Anfrage ein JSON-Objekt in einer Zeile aus.")},
        {kPasswordFile, QStringLiteral("Liest das Kennwort aus der ersten Zeile der Datei."),
         QStringLiteral("datei")},
        {kDebug, QStringLiteral("Schreibt Diagnosemeldungen (velmora.*) auf die Konsole.")},
    });
}

QString SendCommandLine::helpText() const {
    return m_parser.helpText();
}

// Stores the message and returns false, so a reader can end with return fail(...) and the caller
// finds the message through errorText().
bool SendCommandLine::fail(const QString& error) {
    m_error = error;
    return false;
}

// Each call starts from a fresh SendCommand and an empty error, so one parser can read several
// argument lists. --help and --version return 0 before any other check, so they succeed even
// without text or recipient. After that, the readers run left to right and stop at the first
// failure, keeping its message.
int SendCommandLine::parse(const QStringList& arguments, const QDateTime& now) {
    m_command = SendCommand();
    m_error.clear();
    if (!m_parser.parse(arguments)) {
        const QStringList unknown = m_parser.unknownOptionNames();
        // An unknown option is named with one dash when its name is a single letter and with two
        // otherwise: an unknown x gives „-x“, an unknown foo gives „--foo“. Other parse errors use
        // the parser's own text.
        m_error = unknown.isEmpty()
                      ? m_parser.errorText()
                      : QStringLiteral("Unbekannte Option „%1%2“.")
                            .arg(unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--"),
                                 unknown.first());
        return kUsageError;
    }
    if (m_parser.isSet(kHelp) || m_parser.isSet(kVersion))
        return 0;
    // No positional arguments are accepted; every value must follow an option.
    if (!m_parser.positionalArguments().isEmpty()) {
        m_error = QStringLiteral("Unerwartetes Argument „%1“.").arg(m_parser.positionalArguments().first());
        return kUsageError;
    }
    m_debug = m_parser.isSet(kDebug);
    m_command.dryRun = m_parser.isSet(kDryRun);
    m_command.json = m_parser.isSet(kJson);
    m_command.passwordFile = m_parser.value(kPasswordFile);
    // kRunOn is -1, so it cannot be mistaken for the 0 or 2 that parse returns as exit statuses.
    if (!readText() || !readRecipients() || !readSchedule(now))
        return kUsageError;
    return kRunOn;
}

bool SendCommandLine::readText() {
    const bool inline_ = m_parser.isSet(kText);
    const bool fromFile = m_parser.isSet(kTextFile);
    // inline_ == fromFile is true both when both options are given and when neither is; the
    // message tells the two cases apart.
    if (inline_ == fromFile)
        return fail(inline_ ? QStringLiteral("Bitte nur eines von --text und --text-file angeben.")
                            : QStringLiteral("Bitte geben Sie den Text mit --text oder --text-file an."));
    if (inline_) {
        m_command.text = m_parser.value(kText);
    } else if (!readTextFile(m_parser.value(kTextFile), &m_command.text)) {
        return fail(
            QStringLiteral("Die Textdatei „%1“ kann nicht gelesen werden.").arg(m_parser.value(kTextFile)));
    }
    // A file's last line break is an editor's, not part of the message.
    while (fromFile && (m_command.text.endsWith(u'\n') || m_command.text.endsWith(u'\r')))
        m_command.text.chop(1);
    // By this point, a file holding Hallo followed by CR LF has become just Hallo, while --text
    // keeps trailing breaks as typed. Text that is blank after trimming is refused whatever its
    // source; otherwise leading and inner whitespace stay.
    if (m_command.text.trimmed().isEmpty())
        return fail(QStringLiteral("Der Text der Nachricht ist leer."));
    return true;
}

bool SendCommandLine::readRecipients() {
    const bool one = m_parser.isSet(kTo);
    // Exactly one recipient source is required. The sum counts the options given among --to,
    // --file and --csv, so a count of 0 and a count of 2 or 3 get different messages.
    const int sources = int(one) + int(m_parser.isSet(kFile)) + int(m_parser.isSet(kCsv));
    if (sources != 1)
        return fail(sources > 1
                        ? QStringLiteral("Bitte nur eines von --to, --file und --csv angeben.")
                        : QStringLiteral("Bitte geben Sie einen Empfänger mit --to oder eine Liste mit "
                                         "--file oder --csv an."));
    // These option combinations are checked before any file is opened, so a wrong combination
    // fails without reading a list.
    if (m_parser.isSet(kName) && !one)
        return fail(QStringLiteral("--name gilt nur zusammen mit --to."));
    if (m_parser.isSet(kAllowDuplicates) && !m_parser.isSet(kCsv))
        return fail(QStringLiteral("--allow-duplicates gilt nur zusammen mit --csv."));
    if (m_parser.isSet(kResume) && m_parser.isSet(kRestart))
        return fail(QStringLiteral("Bitte nur eines von --resume und --restart angeben."));
    if ((m_parser.isSet(kResume) || m_parser.isSet(kRestart)) && one)
        return fail(QStringLiteral("--resume und --restart gelten nur für Listen (--file, --csv)."));
    if (m_parser.isSet(kPace)) {
        bool ok = false;
        const int pace = m_parser.value(kPace).toInt(&ok);
        // The value must be a whole number from 0 to BulkPace::kMaxPerMinute: "abc" fails toInt
        // and "-5" fails the range. Without --pace, pacePerMinute keeps its default of -1.
        if (!ok || pace < 0 || pace > BulkPace::kMaxPerMinute)
            return fail(QStringLiteral("„%1“ ist kein gültiges Tempo (0 bis %2 Anfragen pro Minute).")
                            .arg(m_parser.value(kPace))
                            .arg(BulkPace::kMaxPerMinute));
        m_command.pacePerMinute = pace;
    }
    // Giving neither option means Refuse; the check above has already ruled out giving both.
    m_command.rerun = m_parser.isSet(kResume)    ? SendCommand::Rerun::Resume
                      : m_parser.isSet(kRestart) ? SendCommand::Rerun::Restart
                                                 : SendCommand::Rerun::Refuse;
    // A list source hands the rest of the work to its reader; only --to falls through to the
    // single-recipient path below.
    if (m_parser.isSet(kFile))
        return readList(m_parser.value(kFile));
    if (m_parser.isSet(kCsv))
        return readCsv(m_parser.value(kCsv));
    const QString number = gatewayNumber(m_parser.value(kTo));
    // An empty result from gatewayNumber means the typed text is not a number in a form the
    // gateway takes.
    if (number.isEmpty())
        return fail(QStringLiteral("„%1“ ist keine gültige Rufnummer.").arg(m_parser.value(kTo)));
    MultiSmsEntry entry;
    entry.name = m_parser.value(kName);
    entry.number = number;
    m_command.single = true;
    // recipients holds exactly one entry with an optional name; the text is sent as given, without
    // filling placeholders.
    m_command.recipients = {entry};
    return true;
}

bool SendCommandLine::readList(const QString& path) {
    MultiSmsList list;
    if (!MsmsFile::load(path, list))
        return fail(QStringLiteral("Die Datei „%1“ konnte nicht geladen werden.").arg(path));
    // A file that loads but holds no entry is refused as well, so a list run never starts empty.
    if (list.count() == 0)
        return fail(QStringLiteral("Die Datei „%1“ enthält keine Empfänger.").arg(path));
    m_command.single = false;
    m_command.recipients = list.entries();
    // Stored as an absolute path so the value does not depend on the working directory of the
    // call.
    m_command.listFile = QFileInfo(path).absoluteFilePath();
    return true;
}

// Rows are taken as the bulk window's import takes them; rows it would skip are counted.
bool SendCommandLine::readCsv(const QString& path) {
    ImportSource source;
    QString error;
    if (!ImportSource::read(path, &source, &error))
        return fail(QStringLiteral("„%1“: %2").arg(path, error));
    // Only a CSV source is checked for a number column here; a mapping.number below 0 means no
    // header was recognised as the number.
    if (source.kind == ImportSource::Kind::Csv && source.mapping.number < 0)
        return fail(QStringLiteral("„%1“: %2").arg(path, ImportSource::kNoNumberColumn));
    // Placeholders are checked before the import, so a text that would send placeholder names
    // fails before any row is taken.
    const QStringList missing = missingPlaceholders(source);
    if (!missing.isEmpty())
        return fail(missingPlaceholdersText(path, missing));
    // The window asks before it adds a number twice; here the answer is the option.
    MultiSmsList list;
    // addTo fills the list from the records; the flag decides whether a number already in the list
    // is added again. The report counts what was left out.
    const BulkImport::Report report =
        BulkImport(source.records()).addTo(list, m_parser.isSet(kAllowDuplicates));
    // If every row was skipped there is nothing to send, and the call is refused.
    if (list.count() == 0)
        return fail(QStringLiteral("„%1“: %2").arg(path, BulkImport::kNothingToImport));
    m_command.single = false;
    m_command.recipients = list.entries();
    // A skipped duplicate still gets the message through its first row.
    const QStringList contacts = source.skippedContacts();
    // Duplicates are taken out of the skip count because they are passed on separately in
    // duplicatesSkipped; contacts the source itself skipped are added. For example, 5 skipped rows
    // of which 2 are duplicates, plus 1 skipped contact, give 4.
    m_command.importSkipped = report.skipped() - report.duplicates + int(contacts.size());
    m_command.importReport = BulkImport::reportText(report) + BulkImport::skippedContactsText(contacts);
    m_command.duplicatesSkipped = report.duplicateEntries;
    m_command.listFile = QFileInfo(path).absoluteFilePath();
    return true;
}

// Placeholders of the text that no column of the file fills: each row would carry the
// placeholder's name instead of the value meant.
QStringList SendCommandLine::missingPlaceholders(const ImportSource& source) const {
    const bool csv = source.kind == ImportSource::Kind::Csv;
    // %name% counts as filled for any non-CSV source and for a CSV with a name column; %frei1% and
    // %frei2% count only for a CSV with those columns. A CSV with name and number columns and the
    // text "Hallo %name%, %frei1%" yields just %frei1%.
    const struct {
        const char* placeholder;
        bool filled;
    } fields[] = {{"%name%", !csv || source.mapping.name >= 0},
                  {"%frei1%", csv && source.mapping.frei1 >= 0},
                  {"%frei2%", csv && source.mapping.frei2 >= 0}};
    QStringList missing;
    // Placeholders are listed in the fixed order of the table, whatever their order in the text.
    for (const auto& f : fields) {
        if (!f.filled && m_command.text.contains(QLatin1String(f.placeholder)))
            missing << QLatin1String(f.placeholder);
    }
    return missing;
}

QString SendCommandLine::missingPlaceholdersText(const QString& path, const QStringList& missing) {
    // One placeholder takes the singular phrase; several are joined with commas after the plural
    // phrase.
    const QString which = missing.size() == 1
                              ? QStringLiteral("den Platzhalter %1").arg(missing.first())
                              : QStringLiteral("die Platzhalter %1").arg(missing.join(QStringLiteral(", ")));
    return QStringLiteral(
               "Der Text verwendet %1, aber „%2“ hat keine Spalte dafür. Es wurde nichts gesendet.")
        .arg(which, path);
}

bool SendCommandLine::readSchedule(const QDateTime& now) {
    // Without --schedule, job stays empty and the command sends at once.
    if (!m_parser.isSet(kSchedule))
        return true;
    const QDateTime when = scheduleTime(m_parser.value(kSchedule));
    if (!when.isValid())
        return fail(QStringLiteral("„%1“ ist kein gültiger Zeitpunkt (z. B. \"24.12.2026 09:30\").")
                        .arg(m_parser.value(kSchedule)));
    // A time equal to now is refused, as is one before it. now comes from parse's argument, which
    // defaults to the current time.
    if (when <= now)
        return fail(QStringLiteral("Der Zeitpunkt %1 liegt nicht in der Zukunft.")
                        .arg(when.toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
    // The same one-off job the scheduling dialog hands over for a single date.
    CCronjob job;
    job.setStartTime(CronRuleBuilder::formatDateTime(when) + QLatin1Char(' '));
    job.setCronString(QStringLiteral("0"));
    job.setEndTime(QStringLiteral("0"));
    m_command.job = job;
    return true;
}

QString SendCommandLine::gatewayNumber(const QString& typed) {
    QString n = typed;
    // Spaces, slashes, parentheses and hyphens are removed first, and a leading + becomes 00. What
    // remains must be a 0 followed by at least four digits and nothing else: "+49 170 1234567"
    // becomes "00491701234567" and passes, while "170123" and "0170-12a" fail. A passing number is
    // handed to BulkRun::recipientNumber for its final form.
    n.remove(QRegularExpression(QStringLiteral("[ /()\\-]")));
    if (n.startsWith(u'+'))
        n = QStringLiteral("00") + n.mid(1);
    static const QRegularExpression digits(QStringLiteral("^0[0-9]{4,}$"));
    if (!digits.match(n).hasMatch())
        return QString();
    return BulkRun::recipientNumber(n);
}

QDateTime SendCommandLine::scheduleTime(const QString& text) {
    // simplified() trims the ends and folds inner runs of whitespace into one space, so extra
    // spaces between date and time still match. The formats are tried in order and the first valid
    // result wins; the last one also accepts day and month without leading zeros and a one-digit
    // hour.
    const QString t = text.simplified();
    for (const QString& format : {QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                  QStringLiteral("dd.MM.yyyy HH:mm"), QStringLiteral("d.M.yyyy H:mm")}) {
        const QDateTime when = QDateTime::fromString(t, format);
        if (when.isValid())
            return when;
    }
    return QDateTime();
}
