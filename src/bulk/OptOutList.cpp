/*
 * Keeps the opt-out numbers in a file, in memory both as a list in file order and as a set for
 * lookups. load and save pass every number through normalised and drop empty results and repeats,
 * so the list and the set always hold the same numbers. load empties both before reading, so a
 * file that cannot be read leaves no numbers; save replaces them only after the new file has been
 * committed.
 */
#include "bulk/OptOutList.h"

#include "bulk/BulkNumber.h"
#include "core/ToolRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString OptOutList::defaultPath() {
    return QFileInfo(ToolRegistry::settingsFilePath()).dir().filePath(QStringLiteral("sperrliste.txt"));
}

OptOutList::OptOutList(const QString& path) : m_path(path) {}

bool OptOutList::load(QString* error) {
    m_list.clear();
    m_numbers.clear();
    QFile f(m_path);
    // No file yet counts as an empty list and as success.
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Die Sperrliste „%1“ kann nicht gelesen werden (%2).")
                         .arg(m_path, f.errorString());
        return false;
    }
    // The empty piece after the final line break normalises to empty and is dropped.
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QString number = normalised(QString::fromUtf8(line));
        if (!number.isEmpty() && !m_numbers.contains(number)) {
            m_list << number;
            m_numbers.insert(number);
        }
    }
    return true;
}

bool OptOutList::save(const QStringList& numbers, QString* error) {
    // Creates the settings folder for a first save; if that fails, opening the file below fails
    // and reports it.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QStringList kept;
    QSet<QString> seen;
    for (const QString& typed : numbers) {
        const QString number = normalised(typed);
        if (!number.isEmpty() && !seen.contains(number)) {
            kept << number;
            seen.insert(number);
        }
    }
    QSaveFile f(m_path);
    // An empty list writes an empty file; otherwise every number, the last included, ends with a
    // line break.
    const QByteArray bytes = kept.isEmpty() ? QByteArray() : kept.join(u'\n').toUtf8() + '\n';
    if (!f.open(QIODevice::WriteOnly) ||
        !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("Die Sperrliste „%1“ kann nicht gespeichert werden (%2).")
                         .arg(m_path, f.errorString());
        return false;
    }
    // Only after commit, so a failed save keeps the numbers that were in memory before.
    m_list = kept;
    m_numbers = seen;
    return true;
}

QString OptOutList::normalised(const QString& typed) {
    const QString number = BulkNumber::fromImported(typed);
    // Empty for anything not dialable, which load and save then drop.
    return BulkNumber::isDialable(number) ? number : QString();
}

QString OptOutList::skippedText(const QString& name, const QString& number) {
    return QStringLiteral("Sperrliste: \"%1\" (%2) - der Eintrag wurde übersprungen.").arg(name, number);
}
