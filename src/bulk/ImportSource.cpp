/*
 * Reads an import file once and decides its kind. vCard text goes to VCardReader, and its parsed
 * contacts are kept. Any other text is read as a CSV table with a guessed column mapping. records
 * and skippedContacts later turn the stored data into list entries, according to kind.
 */
#include "bulk/ImportSource.h"

#include "bulk/ImportText.h"
#include "bulk/VCardReader.h"

bool ImportSource::read(const QString& path, ImportSource* source, QString* error) {
    const ImportText::Decoded d = ImportText::readFile(path);
    if (!d.ok()) {
        if (error)
            *error = d.error;
        return false;
    }
    *source = ImportSource();
    source->encoding = d.encoding;
    if (VCardReader::looksLikeVCard(d.text)) {
        source->kind = Kind::VCard;
        const VCardReader::Result r = VCardReader::parse(d.text);
        if (r.cards == 0) {
            if (error)
                *error = VCardReader::kNoCards;
            return false;
        }
        source->contacts = r.contacts;
        source->cardsWithoutNumber = r.cardsWithoutNumber;
        return true;
    }
    source->kind = Kind::Csv;
    if (!CsvReader::readText(d.text, &source->table, error))
        return false;
    // Set again because readText does not fill the table's encoding.
    source->table.encoding = d.encoding;
    source->mapping = CsvMapping::guess(source->table.rows);
    return true;
}

QList<MultiSmsEntry> ImportSource::records(const CsvMapping& columns) const {
    if (kind == Kind::VCard)
        return VCardReader::entries(contacts, numbers);
    return columns.entries(table.rows);
}

QStringList ImportSource::skippedContacts() const {
    QStringList skipped;
    if (kind == Kind::VCard)
        VCardReader::entries(contacts, numbers, &skipped);
    return skipped;
}
