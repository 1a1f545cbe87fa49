#include "bulk/MsmsFile.h"

#include "bulk/MultiSmsList.h"
#include "core/Cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace MsmsFile {

QString lineFor(const MultiSmsEntry& e) {
    return e.name + QLatin1Char(';') + e.number + QLatin1Char(';') + e.frei1 + QLatin1Char(';') + e.frei2 +
           QLatin1Char(';');
}

QByteArray encode(const QList<MultiSmsEntry>& entries) {
    QByteArray bytes;
    for (const MultiSmsEntry& e : entries)
        bytes += Cp1252::encode(lineFor(e)) + "\r\n";
    return bytes;
}

QStringList decodeLines(const QByteArray& bytes) {
    QString text = Cp1252::decode(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool load(const QString& path, MultiSmsList& list) {
    list.clearPrefixFixup();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        list.Clear();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        list.Clear();
        return false;
    }
    return list.replaceFromLines(decodeLines(bytes));
}

namespace {

// The system's error number of the last failed call, with its text; Qt's own code and text
// where the system reported none (a short write that was not an error to the system).
void noteFailure(const QFileDevice& file, int systemError, SaveError* error) {
    if (!error)
        return;
    if (systemError != 0) {
        error->number = systemError;
        error->description = QString::fromLocal8Bit(std::strerror(systemError));
    } else if (file.error() != QFileDevice::NoError) {
        error->number = int(file.error());
        error->description = file.errorString();
    } else {
        error->number = int(QFileDevice::WriteError);
        error->description = QStringLiteral("Die Datei wurde nicht vollständig geschrieben.");
    }
}

// Safe form: a temporary file beside the target replaces it only when complete.
bool saveThroughTemporaryFile(QSaveFile& file, const QByteArray& bytes) {
    // A short write (disk full, size limit) can pass the buffered write unnoticed.
    return file.write(bytes) == bytes.size() && file.flush() && file.size() == bytes.size() && file.commit();
}

// For a folder where the user may write the file but not create one beside it.
bool saveDirectly(QFile& file, const QByteArray& bytes) {
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
           file.flush() && file.size() == bytes.size();
}

} // namespace

bool save(const QString& path, const QList<MultiSmsEntry>& entries, SaveError* error,
          const std::function<void(int)>& progress) {
    QByteArray bytes;
    for (int i = 0; i < entries.size(); ++i) {
        if (progress)
            progress(i + 1);
        bytes += Cp1252::encode(lineFor(entries.at(i))) + "\r\n";
    }

    QSaveFile safe(path);
    errno = 0;
    if (safe.open(QIODevice::WriteOnly)) {
        errno = 0;
        if (saveThroughTemporaryFile(safe, bytes))
            return true;
        const int systemError = errno;
        noteFailure(safe, systemError, error);
        safe.cancelWriting();
        return false;
    }
    const int openError = errno;
    // The temporary file could not be created. Where the folder refuses new files but the
    // target itself may be written, write it in place.
    const QFileInfo target(path);
    if (!target.isFile() || !target.isWritable()) {
        noteFailure(safe, openError, error);
        return false;
    }
    QFile direct(path);
    errno = 0;
    if (saveDirectly(direct, bytes))
        return true;
    noteFailure(direct, errno, error);
    return false;
}

QString saveErrorMessage(const SaveError& error) {
    return QStringLiteral("Die Datei konnte leider nicht gespeichert werden.\r\nFehlernummer: ") +
           QString::number(error.number) + QStringLiteral("\r\nBeschreibung: ") + error.description;
}

QString withExtension(const QString& path) {
    return path.endsWith(kExtension) ? path : path + kExtension;
}

} // namespace MsmsFile
