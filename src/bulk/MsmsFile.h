#pragma once

#include "bulk/MultiSmsEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class MultiSmsList;

// The ".msms" data file: Windows-1252 text, one entry per line ending in CR LF, each line
// name ";" number ";" free text 1 ";" free text 2 ";".
namespace MsmsFile {

inline const QString kExtension = QStringLiteral(".msms");
inline const QString kLoadFailed = QStringLiteral("Die Datei konnte nicht geladen werden.");
inline const QString kPrefixAdded =
    QStringLiteral("Den Rufnummern wurde die Vorwahl für Deutschland hinzugefügt. Die gespeicherte Datei "
                   "wurde nicht verändert. "
                   "Bitte speichern Sie die neuen Nummern bei Bedarf ab.");
inline const QString kOverwriteQuestion =
    QStringLiteral("Die Datei existiert bereits.\r\nWollen Sie die Datei überschreiben?");
inline const QString kNewFileQuestion =
    QStringLiteral("Alle nicht gespeicherten Informationen gehen verloren.\r\nMöchten Sie wirklich eine neue "
                   "Datei anlegen?");
inline const QString kDuplicateQuestion = QStringLiteral(
    "Ein Eintrag mit dieser Nummer existiert schon.\r\nMöchten Sie diesen trotzdem hinzufügen?");
inline const QString kNumberMissingTitle = QStringLiteral("MultiSMS - Rufnummer fehlt");
inline const QString kNumberMissing = QStringLiteral("Sie müssen eine Telefonummer eingeben.");
inline const QString kOnlyNumbersWarn = QStringLiteral("Die Rufnummer darf nur Zahlen enthalten.");
inline const QString kOpenTitle = QStringLiteral("Datendatei öffnen");
inline const QString kSaveTitle = QStringLiteral("Datendatei speichern");
inline const QString kFilter = QStringLiteral("MultiSMS Datendatei (*.msms)");
inline const QString kAllFilesFilter = QStringLiteral("All Files (*.*)");

// One written line without its CR LF.
QString lineFor(const MultiSmsEntry& entry);
// The whole file's bytes.
QByteArray encode(const QList<MultiSmsEntry>& entries);
// The lines of a file's bytes (ends of line CR LF, LF or CR).
QStringList decodeLines(const QByteArray& bytes);

// Loads the file into the list (its prefix fix-up flag tells whether numbers were given the
// German prefix). On any error the list is left empty and false is returned.
bool load(const QString& path, MultiSmsList& list);

struct SaveError {
    int number = 0;
    QString description;
};
// Writes to a temporary file beside the target and replaces the target only when all was
// written, so a failure never destroys the previous file. Where no file can be created in
// the folder but the target may be written, it is written in place. progress(i) follows
// each entry. The error carries the system's error number.
bool save(const QString& path, const QList<MultiSmsEntry>& entries, SaveError* error = nullptr,
          const std::function<void(int)>& progress = {});
// "Die Datei konnte leider nicht gespeichert werden." with the error's number and text.
QString saveErrorMessage(const SaveError& error);

// A chosen save name with ".msms" appended unless it already ends so (exact case).
QString withExtension(const QString& path);

} // namespace MsmsFile
