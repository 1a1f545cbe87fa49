/*
 * Tests the bulk import end to end: ImportSource::read decodes a file through ImportText, picks
 * CSV or vCard, and yields MultiSmsEntry records through CsvMapping or VCardReader; BulkImport
 * then normalises numbers, counts missing, invalid and duplicate ones, and adds the rest to a
 * MultiSmsList. Other cases drive the pieces directly: separator detection, the vCard number
 * choice, joining first and last names, and the default country for bare numbers. Further cases
 * cover the German report text and the CsvWriter export read back through the same import.
 * Decoding cases check byte order marks and broken UTF-16.
 */
#include "bulk/BulkImport.h"
#include "bulk/CsvMapping.h"
#include "bulk/CsvReader.h"
#include "bulk/CsvWriter.h"
#include "bulk/ImportSource.h"
#include "bulk/ImportText.h"
#include "bulk/MsmsFile.h"
#include "bulk/MultiSmsList.h"
#include "bulk/VCardReader.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The fixture folder comes from the IMPORT_FIXTURES macro, which the build must define; each
// fixture row joins it with a file name.
const QString kFixtures = QStringLiteral(IMPORT_FIXTURES);

// "name|number|frei1|frei2" per record.
QStringList lines(const QList<MultiSmsEntry>& entries) {
    // One string per entry lets a single QCOMPARE check all four fields and their order, and a
    // failure prints readable differences.
    QStringList out;
    for (const MultiSmsEntry& e : entries)
        out << QStringList{e.name, e.number, e.frei1, e.frei2}.join(u'|');
    return out;
}

// A file that cannot be opened gives an empty array, so the comparison that uses it fails instead
// of the test aborting.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestBulkImport : public QObject {
    Q_OBJECT
private slots:
    void readsFixtures_data();
    void readsFixtures();
    void badFilesAreRefused_data();
    void badFilesAreRefused();
    void vCardNumberChoice_data();
    void vCardNumberChoice();
    void firstAndLastNameJoined_data();
    void firstAndLastNameJoined();
    void separatorDetection_data();
    void separatorDetection();
    void addsWithTheDuplicateRule();
    void defaultCountryCompletesBareNumbers_data();
    void defaultCountryCompletesBareNumbers();
    void reportText();
    void exportRoundTrip();
    void brokenUtf16IsReplaced();
    void byteOrderMarkTakenOnce_data();
    void byteOrderMarkTakenOnce();
    void exportKeepsExistingFileOnFailure();
};

void TestBulkImport::readsFixtures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("records"); // after the guessed mapping, numbers as in the file
    QTest::addColumn<QStringList>("numbers"); // in the list's form

    // The fourth record repeats the first record's number in national form and stays in the
    // expected numbers, because readsFixtures adds with duplicates allowed; "Ohne Nummer" has an
    // empty number and is counted as without number.
    QTest::newRow("semicolon, UTF-8 with mark, titles, line break in a field")
        << "semicolon_bom.csv"
        << "UTF-8"
        << ";"
        << QStringList{"Jörg Müller|+49 170 1234567|Montag|Raum \"Süd\"",
                       "Weiß; Anna|0171/2345678|Zeile eins\r\nZeile zwei|", "Ohne Nummer||Dienstag|",
                       "Müller Doppelt|0170 1234567||"}
        << QStringList{"00491701234567", "00491712345678", "", "00491701234567"};
    QTest::newRow("comma, UTF-8 without mark, no titles")
        << "comma_plain.csv"
        << "UTF-8"
        << ","
        << QStringList{"Anna Beispiel|00491701111111||", "Bernd Übel|+43 664 1234567||",
                       "Carla|0041791234567||"}
        << QStringList{"00491701111111", "00436641234567", "0041791234567"};
    QTest::newRow("tab, Windows-1252")
        << "tab_cp1252.txt"
        << "Windows-1252"
        << "\t" << QStringList{"Günther|0176 9876543|50 €|", "Zoë „Z“|0049 152 1111111|x|"}
        << QStringList{"00491769876543", "00491521111111"};
    QTest::newRow("UTF-16 with mark")
        << "unicode_text.txt"
        << "UTF-16"
        << "\t" << QStringList{"Ärzte GmbH|+49 (0)170 5550000||"} << QStringList{"00491705550000"};
    QTest::newRow("vCard 3.0: folded name, the mobile number, card without number")
        << "contacts30.vcf"
        << "UTF-8"
        << "" << QStringList{"Dr. Jörg Müller|+49 170 7654321||", "Anna Beispiel|0171 2222222||"}
        << QStringList{"00491707654321", "00491712222222"};
    QTest::newRow("vCard 4.0: tel addresses, quoted types")
        << "contacts40.vcf"
        << "UTF-8"
        << "" << QStringList{"Élodie Durand|+33-6-12345678||"} << QStringList{"0033612345678"};
    QTest::newRow("vCard 2.1: quoted-printable, bare types")
        << "contacts21.vcf"
        << "UTF-8"
        << "" << QStringList{"Jörg Müller|0170 3333333||"} << QStringList{"00491703333333"};
}

void TestBulkImport::readsFixtures() {
    QFETCH(QString, file);
    QFETCH(QString, encoding);
    QFETCH(QString, separator);
    QFETCH(QStringList, records);
    QFETCH(QStringList, numbers);

    ImportSource source;
    QString error;
    // QVERIFY2 prints the reader's error text, so a refused fixture shows why.
    QVERIFY2(ImportSource::read(kFixtures + u'/' + file, &source, &error), qPrintable(error));
    QCOMPARE(source.encoding, encoding);
    // An empty separator marks a vCard row, which has no separator to compare, so only the kind is
    // checked.
    if (separator.isEmpty()) {
        QCOMPARE(source.kind, ImportSource::Kind::VCard);
    } else {
        QCOMPARE(source.kind, ImportSource::Kind::Csv);
        QCOMPARE(QString(source.table.separator), separator);
    }
    const QList<MultiSmsEntry> got = source.records();
    QCOMPARE(lines(got), records);

    // A fresh list and duplicates allowed mean every record with a number is listed, in file
    // order.
    MultiSmsList list;
    const BulkImport import(got);
    const BulkImport::Report report = import.addTo(list, true);
    // Empty strings in the numbers column mark records without a number; removing them leaves what
    // the list should hold, and the difference is withoutNumber. For the semicolon fixture: four
    // numbers, one empty, so taken 3 and withoutNumber 1.
    QStringList expected = numbers;
    expected.removeAll(QString());
    QStringList listed;
    for (const MultiSmsEntry& e : list.entries())
        listed << e.number;
    QCOMPARE(listed, expected);
    QCOMPARE(report.taken, int(expected.size()));
    QCOMPARE(report.withoutNumber, int(numbers.size() - expected.size()));
}

void TestBulkImport::badFilesAreRefused_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // Blank lines give the same message as a zero-length file, while a missing file gets the
    // unreadable message instead.
    QTest::newRow("empty") << "empty.csv" << ImportText::kEmptyFile;
    QTest::newRow("blank lines only") << "blank_lines.csv" << ImportText::kEmptyFile;
    QTest::newRow("binary") << "binary.csv" << ImportText::kNotText;
    QTest::newRow("missing") << "does_not_exist.csv" << ImportText::kUnreadable;
}

void TestBulkImport::badFilesAreRefused() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    ImportSource source;
    QString error;
    // Only the returned flag and the error text are checked, not the source's contents after a
    // refusal.
    QVERIFY(!ImportSource::read(kFixtures + u'/' + file, &source, &error));
    QCOMPARE(error, message);
}

void TestBulkImport::vCardNumberChoice_data() {
    QTest::addColumn<int>("choice"); // VCardReader::NumberChoice
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("skipped");
    using C = VCardReader::NumberChoice;
    // Mobile keeps only Anna's CELL number; Bernd (home only), Fax GmbH (fax only) and Dora (no
    // TEL line) are each skipped with one reason line, in card order.
    QTest::newRow("mobile only (the default)")
        << int(C::Mobile) << QStringList{"Anna|0170 1111111"}
        << QStringList{"Bernd: keine Mobilnummer", "Fax GmbH: nur Fax- oder Pagernummer",
                       "Dora: keine Rufnummer"};
    // With First, Anna still yields the CELL number although her HOME line comes earlier on the
    // card, and Bernd yields his only number.
    QTest::newRow("first number") << int(C::First) << QStringList{"Anna|0170 1111111", "Bernd|030 2222222"}
                                  << QStringList{"Fax GmbH: nur Fax- oder Pagernummer",
                                                 "Dora: keine Rufnummer"};
    // With All, Anna's three voice numbers appear mobile first and then in card order, while her
    // fax and pager lines are dropped.
    QTest::newRow("all numbers, never fax or pager")
        << int(C::All)
        << QStringList{"Anna|0170 1111111", "Anna|030 1111111", "Anna|089 1111111", "Bernd|030 2222222"}
        << QStringList{"Fax GmbH: nur Fax- oder Pagernummer", "Dora: keine Rufnummer"};
}

// A phone's contact often has five numbers; a bulk SMS wants one person once, on a mobile.
void TestBulkImport::vCardNumberChoice() {
    QFETCH(int, choice);
    QFETCH(QStringList, records);
    QFETCH(QStringList, skipped);
    // Four cards: Anna with five TEL lines of mixed types, Bernd with one home number, Fax GmbH
    // with only a fax, and Dora with no TEL line at all.
    const QString cards = QStringLiteral(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nTEL;TYPE=HOME,VOICE:030 1111111\r\n"
        "TEL;TYPE=WORK,FAX:030 1111119\r\nTEL;TYPE=CELL,VOICE:0170 1111111\r\nTEL;TYPE=WORK:089 1111111\r\n"
        "TEL;TYPE=PAGER:0161 1111111\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bernd\r\nTEL;TYPE=HOME:030 2222222\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Fax GmbH\r\nTEL;TYPE=FAX:030 3333333\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Dora\r\nEMAIL:dora@example.org\r\nEND:VCARD\r\n");
    const VCardReader::Result r = VCardReader::parse(cards);
    // Dora counts although she gives no entry, so cards counts parsed cards, not records.
    QCOMPARE(r.cards, 4);
    QStringList left;
    QStringList got;
    // The skip reasons land in left through the out pointer, in the order the cards were read.
    for (const MultiSmsEntry& e : VCardReader::entries(r.contacts, VCardReader::NumberChoice(choice), &left))
        got << e.name + u'|' + e.number;
    QCOMPARE(got, records);
    QCOMPARE(left, skipped);
}

void TestBulkImport::firstAndLastNameJoined_data() {
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QString>("name");
    QTest::newRow("address book export")
        << QStringList{"First Name", "Last Name", "Mobile Phone"}
        << QStringList{"Anna", "Beispiel", "0170 1234567"} << "Anna Beispiel";
    // Nachname comes before Vorname here, yet the name is built first name first, so joining
    // follows what the columns mean and not their position.
    QTest::newRow("German titles") << QStringList{"Nachname", "Vorname", "Handy"}
                                   << QStringList{"Muster", "Bernd", "0171 1234567"} << "Bernd Muster";
    // An empty first name leaves only the last name, with no leading space.
    QTest::newRow("first name empty") << QStringList{"Vorname", "Nachname", "Handy"}
                                      << QStringList{"", "Muster GmbH", "0171 1234567"} << "Muster GmbH";
    QTest::newRow("a name column wins") << QStringList{"Name", "Vorname", "Handy"}
                                        << QStringList{"Carla C.", "Carla", "0171 1234567"} << "Carla C.";
}

void TestBulkImport::firstAndLastNameJoined() {
    QFETCH(QStringList, titles);
    QFETCH(QStringList, row);
    QFETCH(QString, name);
    // The title row is passed as the first row; guess must take it as a header, since only one
    // entry is expected back.
    const QList<QStringList> rows{titles, row};
    const QList<MultiSmsEntry> entries = CsvMapping::guess(rows).entries(rows);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().name, name);
    // The number column is passed through as written; normalisation happens later, in BulkImport.
    QCOMPARE(entries.first().number, row.at(2));
}

void TestBulkImport::separatorDetection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::newRow("semicolon with commas in values") << "a;1,5;x\nb;2,5;y\n"
                                                     << ";";
    QTest::newRow("comma with a quoted semicolon") << "a,\"x;y\",1\nb,z,2\n"
                                                   << ",";
    QTest::newRow("tab") << "a\tb;c\td\ne\tf\tg\n"
                         << "\t";
    // With a single column no candidate separator occurs, and detection falls back to the
    // semicolon.
    QTest::newRow("single column") << "0170123\n0170456\n"
                                   << ";";
    // The line break inside quotes must not end the first record, or the sample would see unequal
    // comma counts.
    QTest::newRow("quoted line break does not split the sample") << "\"a\nb\",1,2\nc,3,4\n"
                                                                 << ",";
}

void TestBulkImport::separatorDetection() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QCOMPARE(QString(CsvReader::detectSeparator(text)), separator);
}

void TestBulkImport::addsWithTheDuplicateRule() {
    MultiSmsList list;
    list.addEntry(QStringLiteral("Vorhanden"), QStringLiteral("00491701234567"),
                  QStringLiteral("00491709999999"), QString());
    const QList<MultiSmsEntry> records = {
        {0, "Neu", "0170 1234567", "", ""},     // same number as the entry typed before
        {0, "Frei", "+49 170 9999999", "", ""}, // equals that entry's free text
        {0, "Ein", "0171 1111111", "", ""},
        {0, "Zwei", "0171/1111111", "", ""}, // duplicate within the file
        {0, "Leer", "  ", "", ""},
        {0, "Kaputt", "0170 ABC", "", ""},
        {0, "Zeilen", "0172 1111111", "eins\r\nzwei\ndrei", ""},
        // Without a country or national prefix there is nothing to complete it with.
        {0, "Fremd", "905-555-1234", "", ""},
        {0, "Klammern", "(111) 555-4444", "", ""},
    };
    const BulkImport import(records);
    // Of the nine records, "Leer" holds only blanks and counts as without number; "Kaputt",
    // "Fremd" and "Klammern" are invalid, the last two because no default country is given. The
    // three duplicates are "Neu" and "Frei" against the typed entry and "Zwei" against "Ein".
    QCOMPARE(import.withoutNumber(), 1);
    QCOMPARE(import.invalidNumber(), 3);
    QCOMPARE(import.duplicatesIn(list), 3);

    // The declined run goes into a copy, so list still holds only the typed entry for the second
    // run below.
    MultiSmsList declined;
    declined.addEntries(list.entries());
    // Passing false declines duplicates: of the five valid records only "Ein" and "Zeilen" are
    // taken, and skipped is 1 + 3 + 3 = 7 over missing, invalid and duplicate numbers.
    const BulkImport::Report r = import.addTo(declined, false);
    QCOMPARE(r.taken, 2);
    QCOMPARE(r.duplicates, 3);
    QCOMPARE(r.duplicateEntries.size(), 3);
    // duplicateEntries keeps the import order, so the in-file duplicate "Zwei" comes third.
    QCOMPARE(r.duplicateEntries.at(2).name, QStringLiteral("Zwei"));
    QCOMPARE(r.skipped(), 7);
    QCOMPARE(declined.count(), 3);
    QCOMPARE(declined.entryAt(1).name, QStringLiteral("Ein"));
    // New ids continue from the typed entry's id 1, so "Ein" gets 2.
    QCOMPARE(declined.entryAt(1).id, 2);
    // The list's fields hold one line, as the edit row does and the data file needs.
    QCOMPARE(declined.entryAt(2).frei1, QStringLiteral("eins zwei drei"));

    // With true all five valid records go in, the three duplicates included, giving 1 + 5 = 6
    // entries.
    const BulkImport::Report all = import.addTo(list, true);
    QCOMPARE(all.taken, 5);
    QCOMPARE(all.duplicates, 0);
    QCOMPARE(list.count(), 6);
    // Every entry has its own id, following the typed one.
    QCOMPARE(list.entryAt(5).id, 6);
}

// A country chosen for the import completes only numbers without any prefix; "+CC" and a
// national "0..." keep their own meaning.
void TestBulkImport::defaultCountryCompletesBareNumbers_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("number"); // "" = not taken
    // The country string is put in front of the digits alone: "905-555-1234" with "001" gives
    // 0019055551234, the dashes dropped.
    QTest::newRow("bare, North America") << "905-555-1234"
                                         << "001"
                                         << "0019055551234";
    QTest::newRow("bare, brackets") << "(111) 555-4444"
                                    << "001"
                                    << "0011115554444";
    QTest::newRow("bare, Germany") << "170 1234567"
                                   << "0049"
                                   << "00491701234567";
    QTest::newRow("bare, no country") << "905-555-1234"
                                      << ""
                                      << "";
    // A national zero ignores the chosen country: "0170 1234567" becomes 00491701234567 even with
    // "001".
    QTest::newRow("national zero kept") << "0170 1234567"
                                        << "001"
                                        << "00491701234567";
    QTest::newRow("own country code kept") << "+43 664 1234567"
                                           << "0049"
                                           << "00436641234567";
    // A leading "00" already names a country, so the chosen "0043" is not applied.
    QTest::newRow("international zeros kept") << "0041 79 1234567"
                                              << "0043"
                                              << "0041791234567";
    QTest::newRow("letters stay invalid") << "ABC 123"
                                          << "0049"
                                          << "";
}

void TestBulkImport::defaultCountryCompletesBareNumbers() {
    QFETCH(QString, raw);
    QFETCH(QString, country);
    QFETCH(QString, number);
    const BulkImport import({{0, "X", raw, "", ""}}, country);
    // An empty expected number means the record must count as invalid and must not reach the list.
    QCOMPARE(import.invalidNumber(), number.isEmpty() ? 1 : 0);
    MultiSmsList list;
    import.addTo(list, false);
    QCOMPARE(list.count(), number.isEmpty() ? 0 : 1);
    if (!number.isEmpty())
        QCOMPARE(list.entryAt(0).number, number);
}

void TestBulkImport::reportText() {
    BulkImport::Report r;
    r.taken = 1;
    // A single entry takes the singular sentence, and with nothing skipped no further section
    // follows.
    QCOMPARE(BulkImport::reportText(r), QStringLiteral("Es wurde 1 Eintrag übernommen."));
    r.taken = 12;
    r.withoutNumber = 2;
    r.duplicates = 1;
    // Skipped is the sum of withoutNumber and duplicates, 2 + 1 = 3, each cause on its own
    // indented line, with lines joined by CRLF.
    QCOMPARE(BulkImport::reportText(r),
             QStringLiteral("Es wurden 12 Einträge übernommen.\r\n\r\nÜbersprungen: 3\r\n  - ohne Rufnummer: "
                            "2\r\n  - Nummer schon in der Liste: 1"));
    QCOMPARE(BulkImport::duplicateQuestion(1),
             QStringLiteral("Ein Eintrag hat eine Nummer, die schon in der Liste steht.\r\nMöchten Sie diese "
                            "trotzdem hinzufügen?"));
}

void TestBulkImport::exportRoundTrip() {
    const QList<MultiSmsEntry> entries = {
        {1, "Jörg \"JM\" Müller", "00491701234567", "50 €", "a;b"},
        {2, " Leerzeichen ", "0043664123", "Zeile\r\nzwei", ""},
    };
    const QByteArray bytes = CsvWriter::encodeList(entries);
    // The export opens with the UTF-8 byte order mark and a fixed title row, separated by
    // semicolons and ended by CRLF.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBFName;Nummer;Freitext1;Freitext2\r\n"));
    // Fields holding a quote or the separator are quoted with inner quotes doubled; the euro field
    // has neither and stays bare, in UTF-8.
    QVERIFY(bytes.contains(
        "\"J\xC3\xB6rg \"\"JM\"\" M\xC3\xBCller\";00491701234567;50 \xE2\x82\xAC;\"a;b\"\r\n"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("liste.csv"));
    QString error;
    QVERIFY(CsvWriter::writeFile(path, bytes, &error));
    // The written file must hold exactly the encoded bytes.
    QCOMPARE(readAll(path), bytes);
    ImportSource source;
    QVERIFY(ImportSource::read(path, &source, &error));
    // The exported titles must be taken as a header and mapped to the four fields in column order,
    // so an export imports again unchanged.
    QVERIFY(source.mapping.headerRow);
    QCOMPARE(source.mapping.name, 0);
    QCOMPARE(source.mapping.number, 1);
    QCOMPARE(source.mapping.frei1, 2);
    QCOMPARE(source.mapping.frei2, 3);
    const QList<MultiSmsEntry> back = source.records();
    QCOMPARE(back.size(), 2);
    QCOMPARE(back[0].name, entries[0].name);
    QCOMPARE(back[0].frei2, entries[0].frei2);
    // The CRLF inside a quoted field survives reading; it is BulkImport's adding, shown above,
    // that turns line breaks into spaces.
    QCOMPARE(back[1].frei1, QStringLiteral("Zeile\r\nzwei"));
}

// A lone surrogate cannot be written as UTF-8; it becomes the replacement character on
// reading, so what is taken is what the list and its exports hold.
void TestBulkImport::brokenUtf16IsReplaced() {
    // A valid surrogate pair beside the lone 0xDFFF checks that only the unpaired half is
    // replaced.
    const QString smiley = QString(QChar(0xD83D)) + QChar(0xDE00);
    const QString text = QStringLiteral("Name;Nummer\r\nA") + QChar(0xDFFF) +
                         QStringLiteral("b;0170123\r\nC") + smiley + QStringLiteral(";0170456\r\n");
    // Each UTF-16 unit is written low byte first after the FF FE mark, so the lone surrogate
    // reaches the decoder as it is.
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    const ImportText::Decoded d = ImportText::decode(bytes);
    QVERIFY(d.error.isEmpty());
    // 0xDFFF became U+FFFD and the error stays empty: a broken surrogate is replaced, not refused.
    QVERIFY(d.text.contains(QStringLiteral("A\uFFFDb;")));
    QVERIFY(d.text.contains(QStringLiteral("C") + smiley + QStringLiteral(";")));
    const QList<QStringList> rows = CsvReader::parse(d.text, u';');
    // After dropping the three mark bytes, encoding the parsed rows and parsing them again gives
    // the same rows, so the replaced text survives export.
    QCOMPARE(CsvReader::parse(QString::fromUtf8(CsvWriter::encode(rows).mid(3)), u';'), rows);
}

// The mark that opens a file says its encoding; a second one is the first cell's text.
void TestBulkImport::byteOrderMarkTakenOnce_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                         "A;1");
    // The length 10 is given because the literal holds NUL bytes, which would otherwise end the
    // array at the first one: 4 mark bytes, 4 for "A;" and 2 for "1".
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE\xFF\xFE"
                                          "A\0;\0"
                                          "1\0",
                                          10);
}

void TestBulkImport::byteOrderMarkTakenOnce() {
    QFETCH(QByteArray, bytes);
    const ImportText::Decoded d = ImportText::decode(bytes);
    // For both encodings only the first mark is consumed; the second stays as U+FEFF at the start
    // of the first cell.
    QCOMPARE(d.text, QString(QChar(0xFEFF)) + QStringLiteral("A;1"));
}

void TestBulkImport::exportKeepsExistingFileOnFailure() {
    QTemporaryDir dir;
    // A folder where the file should be: the write fails and says so.
    const QString path = dir.filePath(QStringLiteral("ordner.csv"));
    // A directory at the target path makes the write fail without relying on file permissions.
    QVERIFY(QDir().mkdir(path));
    QString error;
    QVERIFY(!CsvWriter::writeFile(path, QByteArray("x"), &error));
    QVERIFY(error.startsWith(CsvWriter::kWriteFailed));
    // The directory is still there, so a failed write leaves what was at the path in place.
    QVERIFY(QFileInfo(path).isDir());
}

QTEST_GUILESS_MAIN(TestBulkImport)
#include "tst_bulk_import.moc"
