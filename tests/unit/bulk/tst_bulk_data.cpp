/*
 * Unit tests for the bulk SMS data layer: MsmsFile loads and saves semicolon-separated lists into
 * a MultiSmsList, SmsSizing and SmsCost estimate message counts, and the list offers editing and
 * an item model. They also cover BulkRun's personalisation and number checks, WebGroup's link and
 * page handling, and OptOutList's storage. Most slots write their input files into one temporary
 * directory owned by the test object, reusing fixed names and rewriting each file before use. The
 * helpers write and read whole files, flatten list entries into comparable strings, and drop root
 * for checks that depend on folder permissions. Tests that change process-wide limits or
 * permissions restore them afterwards.
 */
#include "bulk/BulkRun.h"
#include "bulk/MsmsFile.h"
#include "bulk/MultiSmsList.h"
#include "bulk/OptOutList.h"
#include "bulk/WebGroup.h"
#include "gateway/SmsCost.h"
#include "gateway/SmsSizing.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <functional>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns an empty array when the file cannot be opened, so an unreadable file compares like an
// empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the check as an ordinary user: as root, folder permissions would not apply, so it runs
// in a child process that has given up root (user "nobody").
bool asOrdinaryUser(const std::function<bool()>& check) {
    if (geteuid() != 0)
        return check();
    // The group is dropped before the user, since after setuid an unprivileged process may no
    // longer change its group.
    const pid_t child = fork();
    if (child == 0) {
        const bool ok = setgid(65534) == 0 && setuid(65534) == 0 && check();
        // _exit skips the parent's atexit handlers and stdio flushing, so the child cannot flush
        // or tear down the test framework's state a second time.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    // A failed fork, a child killed by a signal, or a nonzero exit code all count as a failed
    // check.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// True only when every byte was written; a short write counts as failure.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Flattens each entry to "id|name|number|frei1|frei2", so a whole list, order included, is checked
// in one QCOMPARE. The multi-argument arg fills %2 to %5 in one pass, so a field that looks like a
// placeholder is not substituted again.
QStringList rows(const MultiSmsList& list) {
    QStringList out;
    for (const auto& e : list.entries())
        out << QStringLiteral("%1|%2|%3|%4|%5").arg(e.id).arg(e.name, e.number, e.frei1, e.frei2);
    return out;
}

const QString kFixtures = QStringLiteral(BULK_FIXTURES);

} // namespace

class TestBulkData : public QObject {
    Q_OBJECT
private slots:
    void load_data();
    void load();
    void saveRoundTrip();
    void saveFailureKeepsOldFile_data();
    void saveFailureKeepsOldFile();
    void saveIntoMissingFolder();
    void saveWhereNoFileCanBeCreated();
    void hugeFieldEstimate();
    void editing();
    void model();
    void personalise_data();
    void personalise();
    void groupLinks_data();
    void groupLinks();
    void groupFile();
    void optOutListKeepsNumbersInTheSentForm();

private:
    // Created once for the whole run; files written into it persist between slots until the object
    // is destroyed.
    QTemporaryDir m_dir;
};

void TestBulkData::load_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("fixedUp");
    // Each row gives the raw bytes, whether load succeeds, the expected rows and whether a
    // national number was completed. For example, 01701234567 loses its single leading zero and
    // gains 0049, giving 00491701234567.
    QTest::newRow("international") << QByteArray("Anna;00491701234567;Termin;Montag;\r\n") << true
                                   << QStringList{"1|Anna|00491701234567|Termin|Montag"} << false;
    QTest::newRow("national numbers")
        << QByteArray("Name;00436641234567;a;b;\r\nName2;01701234567;;\r\n") << true
        << QStringList{"1|Name|00436641234567|a|b", "2|Name2|00491701234567||"} << true;
    QTest::newRow("two fields") << QByteArray("Name;0170123\r\n") << true
                                << QStringList{"1|Name|0049170123||"} << true;
    // With only three fields the third is not read as a free text: both free texts stay empty.
    QTest::newRow("three fields: no free texts") << QByteArray("Name;00491701234567;Text\r\n") << true
                                                 << QStringList{"1|Name|00491701234567||"} << false;
    // Completed by dropping its first digit it would reach a stranger: kept, and not sent.
    QTest::newRow("no leading zero: kept as written")
        << QByteArray("X;1701234567;;;\r\n") << true << QStringList{"1|X|1701234567||"} << false;
    QTest::newRow("plus sign: kept as written")
        << QByteArray("X;+491701234567;;;\r\n") << true << QStringList{"1|X|+491701234567||"} << false;
    // The rows show that lines of at most three characters, such as ";;;", an empty line or "abc",
    // are skipped, while ";;;;" and "Anna" make the whole load fail.
    QTest::newRow("short lines skipped")
        << QByteArray(";;;\r\n\r\nabc\r\nA;0049;;;\r\n") << true << QStringList{"1|A|0049||"} << false;
    QTest::newRow("more fields ignored")
        << QByteArray("A;0049;1;2;3;4\r\n") << true << QStringList{"1|A|0049|1|2"} << false;
    QTest::newRow("windows-1252") << QByteArray("J\xf6rg;0049;\x80;\x93;\r\n") << true
                                  << QStringList{QStringLiteral("1|Jörg|0049|€|\u201C")} << false;
    QTest::newRow("LF only") << QByteArray("A;0049;;;\nB;0043;;;\n") << true
                             << QStringList{"1|A|0049||", "2|B|0043||"} << false;
    QTest::newRow("empty number fails")
        << QByteArray("A;0049;;;\r\n;;;;\r\n") << false << QStringList() << false;
    QTest::newRow("no second field fails")
        << QByteArray("A;0049;;;\r\nAnna\r\n") << false << QStringList() << false;
    // An empty file loads successfully and still clears the entry added before.
    QTest::newRow("empty file") << QByteArray() << true << QStringList() << false;
}

void TestBulkData::load() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(QStringList, entries);
    QFETCH(bool, fixedUp);
    const QString path = m_dir.filePath(QStringLiteral("load.msms"));
    QVERIFY(writeAll(path, bytes));
    MultiSmsList list;
    list.addEntry("old", "0049", "", ""); // a load replaces what was there
    // When a load fails, the expected rows are empty, so neither the old entry nor the lines read
    // so far remain.
    QCOMPARE(MsmsFile::load(path, list), ok);
    QCOMPARE(rows(list), entries);
    // The fix-up flag is compared only after a successful load.
    if (ok)
        QCOMPARE(list.prefixFixedUp(), fixedUp);
}

void TestBulkData::saveRoundTrip() {
    MultiSmsList list;
    QVERIFY(MsmsFile::load(kFixtures + "/roundtrip.msms", list));
    QCOMPARE(rows(list),
             (QStringList{"1|Anna Beispiel|00491701234567|Termin|Montag",
                          QStringLiteral("2|Jörg Müller|00436641234567|5 €|"), "3||0041791234567||"}));
    const QString path = m_dir.filePath(QStringLiteral("copy.msms"));
    QList<int> steps;
    // A null error pointer is accepted; the callback receives each entry's 1-based position in
    // order.
    QVERIFY(MsmsFile::save(path, list.entries(), nullptr, [&](int i) { steps << i; }));
    QCOMPARE(steps, (QList<int>{1, 2, 3}));
    // The saved bytes must equal the fixture exactly, covering encoding, line ends and trailing
    // separators.
    QCOMPARE(readAll(path), readAll(kFixtures + "/roundtrip.msms"));

    // A second file without national numbers after one with them: no fix-up reported.
    QVERIFY(MsmsFile::load(kFixtures + "/national.msms", list));
    QVERIFY(list.prefixFixedUp());
    // The flag describes only the latest load, so each load resets it.
    QVERIFY(MsmsFile::load(path, list));
    QVERIFY(!list.prefixFixedUp());
}

void TestBulkData::saveFailureKeepsOldFile_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("limit");
    QTest::newRow("fails while writing") << 2000 << 4096;
    // Three entries such as "Name 0;00491700;a;b;\r\n" come to 66 bytes, past the 50-byte limit,
    // so the write crossing the limit is only partly accepted instead of failing outright.
    QTest::newRow("short last write") << 3 << 50;
}

void TestBulkData::saveFailureKeepsOldFile() {
    QFETCH(int, entries);
    QFETCH(int, limit);
    const QString path = m_dir.filePath(QStringLiteral("keep.msms"));
    const QByteArray old("Alt;00491701234567;;;\r\n");
    QVERIFY(writeAll(path, old));
    QList<MultiSmsEntry> many;
    for (int i = 0; i < entries; ++i)
        many.append({i + 1, QStringLiteral("Name %1").arg(i), QStringLiteral("0049170%1").arg(i), "a", "b"});

    // Let the file system refuse every byte past the limit: the write fails midway.
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // By default a write past RLIMIT_FSIZE raises SIGXFSZ and ends the process; ignoring it makes
    // the write fail with EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = rlim_t(limit);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    MsmsFile::SaveError error;
    const bool ok = MsmsFile::save(path, many, &error);
    // Limit and handler are restored before any check, because a failed QVERIFY returns from the
    // slot and would otherwise leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!ok);
    QCOMPARE(readAll(path), old);
    // Hidden files are included so that a temporary or leftover file beside the target would show
    // up in the listing.
    QCOMPARE(QDir(m_dir.path()).entryList({"keep.msms*"}, QDir::Files | QDir::Hidden),
             QStringList{"keep.msms"});
    QVERIFY(error.number != 0);
    QVERIFY(MsmsFile::saveErrorMessage(error).startsWith(
        QStringLiteral("Die Datei konnte leider nicht gespeichert werden.\r\nFehlernummer: ")));
    QVERIFY(
        MsmsFile::saveErrorMessage(error).contains(QStringLiteral("\r\nBeschreibung: ") + error.description));
}

void TestBulkData::saveIntoMissingFolder() {
    MsmsFile::SaveError error;
    QVERIFY(!MsmsFile::save(m_dir.filePath("missing/liste.msms"), {{1, "A", "0049", "", ""}}, &error));
    QVERIFY(!error.description.isEmpty());
    QCOMPARE(error.number, ENOENT); // the system's number, not Qt's
    QVERIFY(MsmsFile::saveErrorMessage(error).contains(QStringLiteral("Fehlernummer: %1\r\n").arg(ENOENT)));
    // The extension is added unless the name already ends in ".msms"; the comparison is
    // case-sensitive, so "liste.MSMS" gains a second extension.
    QCOMPARE(MsmsFile::withExtension("liste"), QStringLiteral("liste.msms"));
    QCOMPARE(MsmsFile::withExtension("liste.msms"), QStringLiteral("liste.msms"));
    QCOMPARE(MsmsFile::withExtension("liste.MSMS"), QStringLiteral("liste.MSMS.msms"));
}

// A folder where the user may write the file but not create one: no temporary file is
// possible, so the file is written in place; a new file there is refused with EACCES.
void TestBulkData::saveWhereNoFileCanBeCreated() {
    QTemporaryDir outer;
    const QString folder = outer.filePath(QStringLiteral("nur-lesen"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/liste.msms");
    QVERIFY(writeAll(path, "Alt;0049170;;;\r\n"));
    // The outer folder is opened to other users so the unprivileged child can reach the inner one.
    QVERIFY(chmod(QFile::encodeName(outer.path()).constData(), 0755) == 0);
    QVERIFY(chmod(QFile::encodeName(path).constData(), 0666) == 0);
    // Read and execute only: entries in the folder can be opened, but no new file can be created
    // there.
    QVERIFY(chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    const QList<MultiSmsEntry> entries{{1, QStringLiteral("Neu"), QStringLiteral("0049171"), "a", "b"}};

    QVERIFY(asOrdinaryUser([&] { return MsmsFile::save(path, entries); }));
    QCOMPARE(readAll(path), QByteArray("Neu;0049171;a;b;\r\n"));
    // Only the original file exists afterwards, showing the save wrote in place rather than
    // through a side file.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"liste.msms"});
    QVERIFY(asOrdinaryUser([&] {
        MsmsFile::SaveError error;
        return !MsmsFile::save(folder + QStringLiteral("/neu.msms"), entries, &error) &&
               error.number == EACCES;
    }));
    // Write permission is restored so the temporary directory can remove its contents when it goes
    // out of scope.
    QVERIFY(chmod(QFile::encodeName(folder).constData(), 0755) == 0);
}

// A name of nine million characters under 250 placeholders passed 32 bits, turned the bulk
// counters negative and let the credit check pass.
void TestBulkData::hugeFieldEstimate() {
    const int nameSize = 9000000;
    const QString path = m_dir.filePath(QStringLiteral("huge.msms"));
    QVERIFY(writeAll(path, QByteArray(nameSize, 'x') + ";00491701234567;;;\r\nBen;00491707654321;;;\r\n"));
    MultiSmsList list;
    QVERIFY(MsmsFile::load(path, list));
    // Maximum sizes are read only after recalcMaxSizes; every test here calls it before the
    // getters.
    list.recalcMaxSizes();
    QCOMPARE(list.getMaxNameSize(), nameSize);

    QString text;
    for (int i = 0; i < 250; ++i)
        text += QStringLiteral("%name%");
    // 250 placeholders of six characters give 1500, exactly the longest accepted input.
    QCOMPARE(text.size(), SmsSizing::kMaxInputLength);
    const SmsSizing::Counters c = SmsSizing::recalcSmsSize(
        text, false, {list.getMaxNameSize(), list.getMaxFrei1Size(), list.getMaxFrei2Size(), list.count()});
    // Worked numbers: 250 × 9,000,000 = 2,250,000,000 characters, above the int maximum of
    // 2,147,483,647. That gives 14,062,500 SMS per message at 160 characters each, and 28,125,000
    // for the two entries, far above a balance of 1,000,000.
    QCOMPARE(c.expandedSize, qint64(250) * nameSize);
    QCOMPARE(c.smsPerMessage, qint64(250) * nameSize / 160);
    QCOMPARE(c.bulkSmsTotal, 2 * c.smsPerMessage);
    QVERIFY(SmsCost::balanceTooLow(1000000, c.bulkSmsTotal));

    // Where even 64 bits cannot hold the total, it stays at the largest count.
    const int most32 = std::numeric_limits<int>::max();
    const SmsSizing::Counters most = SmsSizing::recalcSmsSize(
        QStringLiteral("%name%%frei1%%frei2%").repeated(250), false, {most32, most32, most32, most32});
    QVERIFY(most.smsPerMessage > 0);
    QCOMPARE(most.bulkSmsTotal, std::numeric_limits<qint64>::max());
}

void TestBulkData::editing() {
    MultiSmsList list;
    // addEntry returns the new entry's id, counted from 1.
    QCOMPARE(list.addEntry("Anna", "00491701234567", "Termin", "0170999"), 1);
    QCOMPARE(list.addEntry("Bernd", "0043664", "", ""), 2);
    // Duplicates are checked against numbers and free texts alike, ignoring case, on whole values
    // only: "0043" does not match "0043664".
    QVERIFY(list.hasDuplicateNumber("0170999")); // equals a free text
    QVERIFY(list.hasDuplicateNumber("termin"));  // case ignored
    QVERIFY(!list.hasDuplicateNumber("0043"));
    // applyEdit addresses an entry by id, deleteEntry by row; after row 0 (id 1) is deleted,
    // editing id 1 fails.
    QVERIFY(list.applyEdit(2, "Bernd B", "0043665", "x", "yy"));
    QVERIFY(list.deleteEntry(0));
    QVERIFY(!list.applyEdit(1, "gone", "", "", ""));
    QCOMPARE(list.addEntry("Carla", "0041", "", ""), 3); // the counter goes on
    list.recalcMaxSizes();
    // The maxima come from the remaining entries: "Bernd B" has 7 characters, "x" 1 and "yy" 2.
    QCOMPARE(list.getMaxNameSize(), 7);
    QCOMPARE(list.getMaxFrei1Size(), 1);
    QCOMPARE(list.getMaxFrei2Size(), 2);
    list.Clear();
    list.recalcMaxSizes();
    QCOMPARE(list.getMaxNameSize(), 0);
    QCOMPARE(list.parseLine("Dora;0049;;;"), MultiSmsList::LineResult::Added);
    // After Clear the id counter starts again at 1.
    QCOMPARE(list.entryAt(0).id, 1);
    QCOMPARE(list.parseLine(";;;"), MultiSmsList::LineResult::Skipped);
    QCOMPARE(list.parseLine(";;;;"), MultiSmsList::LineResult::Failed);
    QCOMPARE(list.count(), 1);
}

void TestBulkData::model() {
    MultiSmsList list;
    // addEntry inserts through the model's row signals, one rowsInserted per entry.
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    list.addEntry("Anna", "0049", "f1", "f2");
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(list.columnCount(), 4);
    const QStringList captions{"Name", "Nummer", "Freitext1", "Freitext2"};
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(list.headerData(c, Qt::Horizontal).toString(), captions.at(c));
        QCOMPARE(list.data(list.index(0, c)).toString(), (QStringList{"Anna", "0049", "f1", "f2"}).at(c));
    }
    // IdRole exposes the entry id, which the four visible columns do not show.
    QCOMPARE(list.data(list.index(0, 0), MultiSmsList::IdRole).toInt(), 1);
}

void TestBulkData::personalise_data() {
    QTest::addColumn<QString>("tmpl");
    QTest::addColumn<QString>("text");
    QTest::newRow("name and frei1") << "Hallo %name%, Ihr Termin: %frei1%"
                                    << "Hallo Anna Beispiel, Ihr Termin: Montag";
    // Placeholders match only in exact lowercase; "%Name%" stays as written while the empty frei2
    // becomes nothing.
    QTest::newRow("exact case") << "Hallo %Name%%frei2%"
                                << "Hallo %Name%";
    QTest::newRow("repeated") << "%frei1%%frei1%"
                              << "MontagMontag";
}

void TestBulkData::personalise() {
    QFETCH(QString, tmpl);
    QFETCH(QString, text);
    const MultiSmsEntry e{1, "Anna Beispiel", "00491701234567", "Montag", ""};
    QCOMPARE(BulkRun::personalise(tmpl, e), text);
    QCOMPARE(BulkRun::recipientNumber("00491701234567"), QStringLiteral("00491701234567"));
    // A number with a single leading zero gets 0049 in its place; numbers without a leading zero,
    // with a plus sign or empty yield an empty result.
    QCOMPARE(BulkRun::recipientNumber("01701234567"), QStringLiteral("00491701234567"));
    QCOMPARE(BulkRun::recipientNumber("1701234567"), QString());
    QCOMPARE(BulkRun::recipientNumber("+491701234567"), QString());
    QCOMPARE(BulkRun::recipientNumber(""), QString());
    // A non-empty number without a leading zero counts as invalid, an empty one does not, and
    // "0170" is accepted despite its length.
    QVERIFY(BulkRun::hasInvalidNumber({1, "X", "9055551234", "", ""}));
    QVERIFY(!BulkRun::hasInvalidNumber({1, "X", "", "", ""}));
    QVERIFY(!BulkRun::hasInvalidNumber({1, "X", "0170", "", ""}));
    QCOMPARE(BulkRun::progressText(2, 3), QStringLiteral("Es wurden bereits 2 von 3 SMS versendet."));
}

void TestBulkData::groupLinks_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("close");
    QTest::addColumn<QString>("file");
    const QString dir = QStringLiteral("http://h/sms/gruppenv2/");
    QTest::newRow("gruppe//") << "http://gruppe//kunden.msms" << true << false << dir + "kunden.msms";
    QTest::newRow("gruppe://") << "http://gruppe://kunden.msms" << true << false << dir + "kunden.msms";
    QTest::newRow("scheme only") << "gruppe://kunden.msms" << true << false << dir + "kunden.msms";
    QTest::newRow("close") << "close://" << false << true << "";
    // Matching is case-sensitive, so "Gruppe" is not a group link.
    QTest::newRow("exact case") << "http://Gruppe://x" << false << false << "";
    QTest::newRow("other page") << "http://h/sms/gruppenv2/gruppenv2.php" << false << false << "";
}

void TestBulkData::groupLinks() {
    QFETCH(QString, link);
    QFETCH(bool, group);
    QFETCH(bool, close);
    QFETCH(QString, file);
    QCOMPARE(WebGroup::isGroupLink(link), group);
    QCOMPARE(WebGroup::isCloseLink(link), close);
    if (group)
        QCOMPARE(WebGroup::groupFileAddress(link, "http://h/sms/gruppenv2/"), file);
}

void TestBulkData::groupFile() {
    QCOMPARE(WebGroup::pageUrl("http://h/g.php", "a+b@x.de", "p&w #1"),
             QStringLiteral("http://h/g.php?email=a%2Bb@x.de&passwort=p%26w%20%231"));
    // The text mixes LF and CRLF endings and starts with spaces, which the rows show are removed
    // from the first name.
    const QString text = QStringLiteral("  A;01701234567;x;y;\nB;0043664;;;\r\nC;0041;;;\n");
    MultiSmsList list;
    QVERIFY(list.replaceFromLines(WebGroup::lines(text)));
    QCOMPARE(rows(list), (QStringList{"1|A|00491701234567|x|y", "2|B|0043664||", "3|C|0041||"}));
    QVERIFY(list.prefixFixedUp());
    // One broken line makes the whole replacement fail and leaves the list empty rather than
    // partly filled.
    QVERIFY(!list.replaceFromLines(WebGroup::lines(QStringLiteral("A;0049;;;\nBroken\n"))));
    QCOMPARE(list.count(), 0);
}

// However a number was typed or imported, the list holds it as the run sends it; lines that
// are no number are dropped, and the file is the user's alone.
void TestBulkData::optOutListKeepsNumbersInTheSentForm() {
    QTemporaryDir dir;
    // The "sub" folder does not exist yet; the successful save shows it gets created.
    const QString path = dir.filePath(QStringLiteral("sub/sperrliste.txt"));
    OptOutList list(path);
    QVERIFY(list.load()); // no file yet: empty
    QVERIFY(list.numbers().isEmpty());
    // Spaces, slashes and the plus sign are normalised, "+49" becoming "0049". The two spellings
    // of the same number collapse into one, while text, the empty line and the number without a
    // leading zero are dropped.
    QVERIFY(list.save(
        {"+49 170 1234567", "0170/1234567", "0043 664 1234567", "kein Anschluss", "", "1701234567"}));
    QCOMPARE(list.numbers(), QStringList({"00491701234567", "00436641234567"}));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Only the owner may read or write the list.
    QCOMPARE(st.st_mode & 0777, 0600u);

    OptOutList again(path);
    QVERIFY(again.load());
    QVERIFY(again.contains(QStringLiteral("00491701234567")));
    // normalised removes parentheses and dashes, so a differently typed number still matches its
    // stored form.
    QVERIFY(again.contains(OptOutList::normalised(QStringLiteral("+43 (664) 123-45-67"))));
    QVERIFY(!again.contains(QStringLiteral("00491709999999")));

    // A folder in place of the file makes load fail with a message beginning "Die Sperrliste".
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder.txt"))));
    QString error;
    QVERIFY(!OptOutList(dir.filePath(QStringLiteral("folder.txt"))).load(&error));
    QVERIFY(error.startsWith(QStringLiteral("Die Sperrliste")));
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is defined in this file.
QTEST_GUILESS_MAIN(TestBulkData)
#include "tst_bulk_data.moc"
