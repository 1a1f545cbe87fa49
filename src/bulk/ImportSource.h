#pragma once

#include "bulk/CsvMapping.h"
#include "bulk/CsvReader.h"
#include "bulk/MultiSmsEntry.h"
#include "bulk/VCardReader.h"

#include <QList>
#include <QString>

// A file chosen for import, read once: a vCard file gives its recipients at once, a table
// gives its rows and a guessed column mapping that the user may change before the records
// are taken.
struct ImportSource {
    enum class Kind { Csv, VCard };

    Kind kind = Kind::Csv;
    QString encoding;
    CsvReader::Table table;                                                // Csv
    CsvMapping mapping;                                                    // Csv: the guess
    QList<VCardReader::Card> contacts;                                     // VCard
    VCardReader::NumberChoice numbers = VCardReader::NumberChoice::Mobile; // VCard: the user may change it
    int cardsWithoutNumber = 0;

    static inline const QString kFilter =
        QStringLiteral("Adresslisten (*.csv *.txt *.vcf *.vcard);;CSV-Dateien (*.csv *.txt);;vCard-Dateien "
                       "(*.vcf *.vcard);;Alle Dateien (*)");
    static inline const QString kTitle = QStringLiteral("Empfänger importieren");
    static inline const QString kNoNumberColumn =
        QStringLiteral("In der Datei wurde keine Spalte mit Rufnummern gefunden.");

    // False with a German message for a file that cannot be read, is empty, is no text, or
    // holds no vCard although it begins like one.
    static bool read(const QString& path, ImportSource* source, QString* error);

    // The records with this mapping (vCard: the numbers chosen). Numbers as written in the file.
    QList<MultiSmsEntry> records(const CsvMapping& columns) const;
    QList<MultiSmsEntry> records() const { return records(mapping); }
    // vCard: "name: reason" for each contact the number choice leaves out.
    QStringList skippedContacts() const;
};
