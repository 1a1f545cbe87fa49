/*
 * Runs the bulk list's import and export with every prompt sent through the prompter. An import
 * goes from the file dialog to ImportSource::read, then to the column mapping for CSV tables or
 * the number choice for contacts, then to BulkImport for counting, the duplicate question and
 * adding. A cancel at any dialog returns false before the list is touched. An export asks for a
 * path, makes sure it ends in ".csv", asks before overwriting, then writes all entries.
 */
#include "ui/bulk/BulkImportFlow.h"

#include "bulk/BulkImport.h"
#include "bulk/CsvWriter.h"
#include "bulk/ImportSource.h"
#include "bulk/MsmsFile.h"
#include "bulk/MultiSmsList.h"
#include "core/Branding.h"
#include "platform/gui/Prompter.h"
#include "ui/bulk/frmImportMapping.h"
#include "ui/bulk/frmImportNumbers.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Every message carries the product name as its title.
void tell(QWidget* parent, Prompter::Icon icon, const QString& text) {
    Prompter::instance().message(parent, icon, Branding::productName(), text);
}

} // namespace

bool BulkImportFlow::importInto(QWidget* parent, MultiSmsList& list) {
    const QString path = Prompter::instance().openFileName(parent, ImportSource::kTitle, QDir::homePath(),
                                                           ImportSource::kFilter);
    // An empty path is a cancelled dialog: nothing is shown.
    if (path.isEmpty())
        return false;
    ImportSource source;
    QString error;
    // A file that cannot be read shows the reader's error text, and nothing is imported.
    if (!ImportSource::read(path, &source, &error)) {
        tell(parent, Prompter::Icon::Critical, error);
        return false;
    }
    QList<MultiSmsEntry> records;
    QString defaultCountry;
    // Only the CSV path sets a default country; other sources leave it empty for BulkImport.
    if (source.kind == ImportSource::Kind::Csv) {
        // A number column the guess did not find is one the user can point at.
        frmImportMapping mapping(source.table, source.mapping, parent);
        if (Prompter::instance().execDialog(&mapping) != QDialog::Accepted)
            return false;
        records = source.records(mapping.mapping());
        defaultCountry = mapping.mapping().defaultCountry;
    } else {
        frmImportNumbers numbers(source.contacts, parent);
        if (Prompter::instance().execDialog(&numbers) != QDialog::Accepted)
            return false;
        source.numbers = numbers.choice();
        records = source.records();
    }
    const QStringList skippedContacts = source.skippedContacts();

    const BulkImport import(records, defaultCountry);
    const int duplicates = import.duplicatesIn(list);
    // Worked example: 10 records, 1 without a number, 2 invalid and 3 duplicates leave 4 fresh
    // ones. When fresh and duplicates both come to zero there is nothing that could be added, so
    // only the warning and the skipped contacts are shown.
    const int fresh = int(records.size()) - import.withoutNumber() - import.invalidNumber() - duplicates;
    if (fresh + duplicates == 0) {
        tell(parent, Prompter::Icon::Warning,
             BulkImport::kNothingToImport + BulkImport::skippedContactsText(skippedContacts));
        return false;
    }
    // Duplicates stay out unless the user answers Yes; any other answer still imports the fresh
    // entries.
    bool addDuplicates = false;
    if (duplicates > 0) {
        addDuplicates =
            Prompter::instance().message(parent, Prompter::Icon::Question, Branding::productName(),
                                         BulkImport::duplicateQuestion(duplicates),
                                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    const BulkImport::Report report = import.addTo(list, addDuplicates);
    tell(parent, Prompter::Icon::Information,
         BulkImport::reportText(report) + BulkImport::skippedContactsText(skippedContacts));
    // The report is shown either way; the result tells the caller whether any entry was actually
    // added.
    return report.taken > 0;
}

bool BulkImportFlow::exportList(QWidget* parent, const MultiSmsList& list) {
    QString path = Prompter::instance().saveFileName(parent, CsvWriter::kExportTitle, QDir::homePath(),
                                                     CsvWriter::kFilter);
    if (path.isEmpty())
        return false;
    // A missing extension is added, matched case-insensitively: "list.CSV" stays as it is, "list"
    // becomes "list.csv". The existence check comes after this, so the overwrite question is about
    // the file that will really be written.
    if (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        path += QLatin1String(".csv");
    if (QFileInfo::exists(path)) {
        const auto answer =
            Prompter::instance().message(parent, Prompter::Icon::Question, Branding::productName(),
                                         MsmsFile::kOverwriteQuestion, QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return false;
    }
    QString error;
    // A failed write shows the writer's error text and returns false.
    if (!CsvWriter::writeFile(path, CsvWriter::encodeList(list.entries()), &error)) {
        tell(parent, Prompter::Icon::Critical, error);
        return false;
    }
    return true;
}
