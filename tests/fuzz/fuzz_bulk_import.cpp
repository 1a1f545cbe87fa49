// Address lists from other programs (CSV tables in any encoding, vCard files) and their way into
// the bulk list: reading never fails without a message, every entry taken has a number of
// digits and one-line fields, a table written as CSV reads back as the same rows, and the
// preview of what was taken adds up.
#include "FuzzSupport.h"

#include "bulk/BulkImport.h"
#include "bulk/BulkPreview.h"
#include "bulk/CsvReader.h"
#include "bulk/CsvWriter.h"
#include "bulk/ImportSource.h"
#include "bulk/MultiSmsList.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ImportSource source;
    QString error;
    if (!ImportSource::read(fuzz::writeFile(QStringLiteral("in.csv"), bytes), &source, &error)) {
        FUZZ_CHECK(!error.isEmpty(), QString());
        return 0;
    }
    if (source.kind == ImportSource::Kind::Csv) {
        for (const QStringList& row : source.table.rows) {
            bool blank = true;
            for (const QString& f : row)
                blank = blank && f.trimmed().isEmpty();
            FUZZ_CHECK(!blank, row.join(u'|'));
        }
        // What the export writes, the import reads back unchanged.
        const QByteArray written = CsvWriter::encode(source.table.rows);
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        const QString text = utf8.decode(written.mid(3));
        FUZZ_CHECK(CsvReader::parse(text, u';') == source.table.rows, text.left(200));
    }

    MultiSmsList list;
    list.addEntry(QStringLiteral("alt"), QStringLiteral("00491701234567"), QString(), QString());
    const QList<MultiSmsEntry> records = source.records();
    const BulkImport import(records);
    const int duplicates = import.duplicatesIn(list);
    const BulkImport::Report report = import.addTo(list, false);
    FUZZ_CHECK(report.taken + report.skipped() == records.size(), QString::number(report.taken));
    FUZZ_CHECK(report.duplicates == duplicates, QString::number(duplicates));
    FUZZ_CHECK(list.count() == 1 + report.taken, QString());
    for (int i = 1; i < list.count(); ++i) {
        const MultiSmsEntry& e = list.entryAt(i);
        FUZZ_CHECK(e.id == i + 1, e.name);
        FUZZ_CHECK(!e.number.isEmpty(), e.name);
        for (QChar c : e.number)
            FUZZ_CHECK(c.isDigit() && c.unicode() < 0x80, e.number);
        for (const QString& field : {e.name, e.frei1, e.frei2})
            FUZZ_CHECK(!field.contains(u'\r') && !field.contains(u'\n'), field);
    }

    BulkPreview preview(list.entries(), QStringLiteral("Hallo %name%, %frei1% %frei2%"), SendOptions());
    const BulkPreview::Totals& t = preview.completeTotals();
    qint64 credits = 0;
    for (int i = 0; i < preview.count(); ++i)
        credits += preview.row(i).credits;
    FUZZ_CHECK(t.credits == credits && t.computed == list.count(), QString::number(credits));
    return 0;
}
