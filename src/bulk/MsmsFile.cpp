#include "bulk/MsmsFile.h"

#include "bulk/MultiSmsList.h"
#include "core/Cp1252.h"

#include <QFile>
#include <QSaveFile>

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

bool save(const QString& path, const QList<MultiSmsEntry>& entries, SaveError* error,
          const std::function<void(int)>& progress) {
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    qint64 written = 0;
    for (int i = 0; ok && i < entries.size(); ++i) {
        if (progress)
            progress(i + 1);
        const QByteArray line = Cp1252::encode(lineFor(entries.at(i))) + "\r\n";
        ok = file.write(line) == line.size();
        written += line.size();
    }
    // A short write (disk full, size limit) can pass the buffered write unnoticed; the
    // previous file is replaced only by a complete one.
    ok = ok && file.flush() && file.size() == written && file.commit();
    if (!ok) {
        if (error) {
            error->number =
                file.error() == QFileDevice::NoError ? int(QFileDevice::WriteError) : int(file.error());
            error->description = file.error() == QFileDevice::NoError
                                     ? QStringLiteral("Die Datei wurde nicht vollständig geschrieben.")
                                     : file.errorString();
        }
        file.cancelWriting();
    }
    return ok;
}

QString saveErrorMessage(const SaveError& error) {
    return QStringLiteral("Die Datei konnte leider nicht gespeichert werden.\r\nFehlernummer: ") +
           QString::number(error.number) + QStringLiteral("\r\nBeschreibung: ") + error.description;
}

QString withExtension(const QString& path) {
    return path.endsWith(kExtension) ? path : path + kExtension;
}

} // namespace MsmsFile
