/*
 * Reads delimited text into rows of fields. One scanner, records, does all the splitting.
 * detectSeparator runs it once per candidate separator over at most 20 records and keeps the
 * best-scoring split. parse runs it over the whole text with the chosen separator. readFile
 * decodes through ImportText and then goes through readText, which fails only when no record is
 * left.
 */
#include "bulk/CsvReader.h"

#include "bulk/ImportText.h"

#include <QHash>

namespace {

// Records are split with the quoting rules; maxRecords < 0 reads all.
QList<QStringList> records(const QString& text, QChar separator, int maxRecords) {
    QList<QStringList> out;
    QStringList row;
    QString field;
    bool quoted = false;
    bool fieldStarted = false; // something was read for this record
    const qsizetype n = text.size();
    auto endRecord = [&] {
        row.append(field);
        field.clear();
        // Empty lines and lines of separators only (spreadsheets write those) are no records.
        bool blank = true;
        for (const QString& f : row)
            blank = blank && f.trimmed().isEmpty();
        if (!blank)
            out.append(row);
        row.clear();
        fieldStarted = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes, separators and line breaks are plain text. A doubled quote adds one
            // quote, and a single one ends the quoting. Characters after the closing quote are
            // appended to the same field.
            if (c == u'"') {
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.append(c);
            }
            continue;
        }
        // A quote after text already in the field, as in ab"c, is kept as an ordinary character.
        if (c == u'"' && field.trimmed().isEmpty()) {
            // An opening quote; blanks before it belong to no value.
            field.clear();
            quoted = true;
            fieldStarted = true;
        } else if (c == separator) {
            row.append(field);
            field.clear();
            fieldStarted = true;
        } else if (c == u'\r' || c == u'\n') {
            // CR LF counts as one line end, and a lone CR or a lone LF each ends a record.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            endRecord();
            // The limit is checked only at line ends, so a record is never cut. Dropped blank
            // lines do not count towards it.
            if (maxRecords >= 0 && out.size() >= maxRecords)
                return out;
        } else {
            field.append(c);
            fieldStarted = true;
        }
    }
    // Flushes a last record that has no final line break. After a final line break, field and row
    // are already empty, so nothing is added.
    if (fieldStarted || !field.isEmpty() || !row.isEmpty())
        endRecord();
    return out;
}

} // namespace

int CsvReader::Table::columnCount() const {
    int n = 0;
    for (const QStringList& r : rows)
        n = qMax(n, int(r.size()));
    return n;
}

QChar CsvReader::detectSeparator(const QString& text) {
    constexpr int kSample = 20;
    const QChar candidates[] = {u';', u'\t', u','};
    QChar best = u';';
    double bestScore = 0;
    for (QChar sep : candidates) {
        const QList<QStringList> sample = records(text, sep, kSample);
        if (sample.isEmpty())
            continue;
        // The most frequent field count, and how many records have it.
        QHash<qsizetype, int> counts;
        for (const QStringList& r : sample)
            ++counts[r.size()];
        qsizetype mode = 0;
        int modeRecords = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            // Ties in record count go to the larger field count, so the result does not depend on
            // hash order.
            if (it.value() > modeRecords || (it.value() == modeRecords && it.key() > mode)) {
                mode = it.key();
                modeRecords = it.value();
            }
        }
        // Fewer than two fields means this separator does not split the sample.
        if (mode < 2)
            continue;
        // Consistency first; among equally consistent splits the one into more fields.
        const double score =
            double(modeRecords) / double(sample.size()) * 1000.0 + double(qMin<qsizetype>(mode, 999));
        if (score > bestScore) {
            bestScore = score;
            best = sep;
        }
    }
    // When no candidate scored, ";" is returned.
    return best;
}

QList<QStringList> CsvReader::parse(const QString& text, QChar separator) {
    return records(text, separator, -1);
}

bool CsvReader::readText(const QString& text, Table* table, QString* error) {
    // Only separator and rows are set here; the table's encoding is left as it is.
    table->separator = detectSeparator(text);
    table->rows = parse(text, table->separator);
    if (table->rows.isEmpty()) {
        if (error)
            *error = ImportText::kEmptyFile;
        return false;
    }
    return true;
}

bool CsvReader::readFile(const QString& path, Table* table, QString* error) {
    const ImportText::Decoded d = ImportText::readFile(path);
    if (!d.ok()) {
        if (error)
            *error = d.error;
        return false;
    }
    // The encoding is set before readText, so it stays set even when readText then fails.
    table->encoding = d.encoding;
    return readText(d.text, table, error);
}
