#pragma once

#include "bulk/MultiSmsEntry.h"

#include <QList>
#include <QString>

class MultiSmsList;

// Entries read from another program's file, added to the bulk list by the rules of typing:
// an entry needs a number, and a number some entry already has (as number or free text,
// ignoring case) is added only when the user agrees. Numbers are brought into the list's
// form first (BulkNumber::fromImported), and line breaks in values become blanks: the list's
// fields hold one line, like the edit row, and the data file keeps one entry per line.
class BulkImport {
public:
    // defaultCountry: see BulkNumber::fromImported.
    explicit BulkImport(QList<MultiSmsEntry> records, const QString& defaultCountry = QString());

    // Records that would be skipped, and those whose number is already in the list (or earlier
    // in the file) - the latter are what the duplicate question is about.
    int withoutNumber() const { return m_withoutNumber; }
    int invalidNumber() const { return m_invalidNumber; }
    int duplicatesIn(const MultiSmsList& list) const;

    struct Report {
        int taken = 0;
        int withoutNumber = 0;
        int invalidNumber = 0;
        int duplicates = 0; // skipped because the user declined
        QList<MultiSmsEntry> duplicateEntries;
        int skipped() const { return withoutNumber + invalidNumber + duplicates; }
    };
    // Appends the records to the list in file order; duplicates only when addDuplicates.
    Report addTo(MultiSmsList& list, bool addDuplicates) const;

    static QString duplicateQuestion(int duplicates);
    static QString reportText(const Report& report);
    // The address book contacts an import left out, one per line with the reason (empty: none).
    static QString skippedContactsText(const QStringList& contacts);
    static inline const QString kNothingToImport =
        QStringLiteral("Die Datei enthält keine Einträge mit Rufnummer. Es wurde nichts übernommen.");
    static inline const QString kChooseNumberColumn =
        QStringLiteral("Bitte wählen Sie die Spalte mit der Rufnummer aus.");

private:
    QList<MultiSmsEntry> m_records; // numbers cleaned; invalid ones dropped
    int m_withoutNumber = 0;
    int m_invalidNumber = 0;
};
