/*
 * Exercises the INI reader, the oem.inf branding lookups, OleColor parsing and the small tools
 * helpers against files written into one temporary directory. Before each test, init points the
 * tools program directory at that directory, deletes any oem.inf there and resets Branding, so
 * every lookup sees only what the test itself wrote. Each data-driven test pairs a _data slot that
 * fills rows with a slot that fetches them by column name, so column names and types must match
 * between the two. cleanupTestCase drops the directory override once the run ends.
 */
#include "core/Branding.h"
#include "core/OleColor.h"
#include "core/iniHandler.h"
#include "core/tools.h"
#include "platform/base/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

// The INI reader, oem.inf branding, colour values and the small helpers of tools.
class tst_branding : public QObject {
    Q_OBJECT
private:
    // Serves as the program folder for every test. A file written here stays until it is
    // overwritten or removed, which is why init deletes oem.inf.
    QTemporaryDir m_dir;

    // Returns the full path of name inside m_dir so callers can pass it straight to the reader
    // under test.
    QString writeFile(const QString& name, const QByteArray& content) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        // Truncate matters because oem.inf is rewritten mid-test with shorter content, and
        // left-over bytes of the earlier write would otherwise survive as extra lines.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        // f closes when it leaves scope, so the content is flushed before the caller reads the
        // path.
        return path;
    }

private slots:
    // The order matters: the override comes first so that oem.inf is removed from the test folder,
    // and Branding::resetForTests then drops a product name fixed by an earlier test.
    void init() {
        // tools::oemInfPath is programDir plus "/oem.inf", as programDirIsTheExecutables checks,
        // so this makes every oem.inf lookup land in m_dir.
        tools::setProgramDirForTests(m_dir.path());
        QFile::remove(m_dir.filePath("oem.inf"));
        Branding::resetForTests();
    }
    // An empty path clears the override, so programDir reports the executable's folder again.
    void cleanupTestCase() { tools::setProgramDirForTests(QString()); }

    void readIniValue_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<QString>("expected");

        // CRLF line ends: the plain row expects its value without a trailing carriage return.
        const QByteArray basic = "[Strings]\r\nProductName=Funkbote\r\nCopyright=Muster GmbH\r\n";
        QTest::newRow("plain") << basic << "Strings"
                               << "ProductName"
                               << "Velmora"
                               << "Funkbote";
        // Section and key are matched without regard to case, so STRINGS finds [Strings] and
        // productname finds ProductName.
        QTest::newRow("section and key without case") << basic << "STRINGS"
                                                      << "productname"
                                                      << "Velmora"
                                                      << "Funkbote";
        QTest::newRow("missing key gives default") << basic << "Strings"
                                                   << "Logo"
                                                   << "dflt"
                                                   << "dflt";
        QTest::newRow("missing section gives default") << basic << "Images"
                                                       << "Logo"
                                                       << "dflt"
                                                       << "dflt";
        // A null default makes readIniValue() call the three-argument overload; the expected
        // result is empty but must still be non-null.
        QTest::newRow("no default gives empty") << basic << "Images"
                                                << "Logo" << QString() << "";
        // Blanks are trimmed inside the brackets and around both key and value, while the blank
        // inside "Funk Bote" stays.
        QTest::newRow("blanks around name and value")
            << QByteArray("[ Strings ]\n  ProductName  =   Funk Bote   \n") << "Strings"
            << "ProductName"
            << "x"
            << "Funk Bote";
        // A value made only of blanks counts as missing, so the default comes back instead of an
        // empty string.
        QTest::newRow("blank value is missing") << QByteArray("[Strings]\nProductName=   \n") << "Strings"
                                                << "ProductName"
                                                << "Velmora"
                                                << "Velmora";
        QTest::newRow("empty value is missing") << QByteArray("[Strings]\nProductName=\n") << "Strings"
                                                << "ProductName"
                                                << "Velmora"
                                                << "Velmora";
        // Only the outer pair of quotes comes off: ""Funk"" becomes "Funk" with its inner quotes
        // kept.
        QTest::newRow("one pair of quotes removed")
            << QByteArray("[Strings]\nProductName=\"\"Funk\"\"\n") << "Strings"
            << "ProductName"
            << "x"
            << "\"Funk\"";
        // Single quotes are removed too; the expected " Funk" keeps the leading blank and loses
        // the trailing one.
        QTest::newRow("single quotes removed") << QByteArray("[Strings]\nProductName=' Funk '\n") << "Strings"
                                               << "ProductName"
                                               << "x"
                                               << " Funk";
        // A lone opening quote without a closing partner is left in the value.
        QTest::newRow("unbalanced quote kept") << QByteArray("[Strings]\nProductName=\"Funk\n") << "Strings"
                                               << "ProductName"
                                               << "x"
                                               << "\"Funk";
        // Unlike the unquoted blank row, this gives an empty string rather than the default: the
        // value is not blank while it still has its quotes.
        QTest::newRow("quoted blanks are delivered, then trimmed")
            << QByteArray("[Strings]\nProductName=\"  \"\n") << "Strings"
            << "ProductName"
            << "Velmora"
            << "";
        // The explicit length of 32 keeps the embedded NUL (9 + 1 + 12 + 4 + 1 + 4 + 1 bytes);
        // without it the literal would end at the NUL. The reader then cuts the value there.
        QTest::newRow("cut at NUL") << QByteArray("[Strings]\nProductName=Funk\0Bote\n", 32) << "Strings"
                                    << "ProductName"
                                    << "x"
                                    << "Funk";
        // A line starting with ; is a comment, so only the later, uncommented ProductName counts.
        QTest::newRow("comment line skipped")
            << QByteArray("[Strings]\n;ProductName=Alt\nProductName=Neu\n") << "Strings"
            << "ProductName"
            << "x"
            << "Neu";
        // When a key repeats within a section, the first occurrence wins.
        QTest::newRow("first of two keys")
            << QByteArray("[Strings]\nProductName=Eins\nProductName=Zwei\n") << "Strings"
            << "ProductName"
            << "x"
            << "Eins";
        // The lookup stays inside the requested section; the same key under [Images] is not found.
        QTest::newRow("key of another section not taken")
            << QByteArray("[Images]\nProductName=Bild\n[Strings]\nCopyright=c\n") << "Strings"
            << "ProductName"
            << "Velmora"
            << "Velmora";
        // Only the first = separates name from value, so a trailing = stays part of the value.
        QTest::newRow("equals sign inside value")
            << QByteArray("[URLs]\nSmsCount=http://h/count.php?email=\n") << "URLs"
            << "SmsCount"
            << "x"
            << "http://h/count.php?email=";
        // Without a byte order mark the bytes are decoded as Windows-1252, as the expected text
        // with umlaut and euro sign shows.
        QTest::newRow("windows-1252 umlaut")
            << QByteArray("[Strings]\nCopyright=M\xfcller \x80\n") << "Strings"
            << "Copyright"
            << "x" << QString::fromUtf8("Müller €");
        // A UTF-8 byte order mark switches decoding to UTF-8 and does not become part of the first
        // section name.
        QTest::newRow("utf-8 with byte order mark")
            << QByteArray("\xEF\xBB\xBF[Strings]\nCopyright=M\xC3\xBCller\n") << "Strings"
            << "Copyright"
            << "x" << QString::fromUtf8("Müller");
    }
    void readIniValue() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, defaultValue);
        QFETCH(QString, expected);
        const QString file = writeFile("test.ini", content);
        // The null check picks the overload; see the "no default gives empty" row.
        const QString value = defaultValue.isNull()
                                  ? iniHandler::readIniValue(file, section, key)
                                  : iniHandler::readIniValue(file, section, key, defaultValue);
        QCOMPARE(value, expected);
        // The reader never returns a null QString, even when the result is empty.
        QVERIFY(!value.isNull());
    }

    // A file that does not exist yields the default, just like a missing key.
    void readIniValue_missingFile() {
        QCOMPARE(iniHandler::readIniValue(m_dir.filePath("nope.ini"), "Strings", "ProductName", "Velmora"),
                 QString("Velmora"));
    }

    void productName_data() {
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        // Every row ends with the default name unless oem.inf gives a non-blank ProductName.
        QTest::newRow("no oem.inf") << false << QByteArray() << "Velmora";
        QTest::newRow("empty oem.inf") << true << QByteArray() << "Velmora";
        QTest::newRow("blanks only") << true << QByteArray("[Strings]\nProductName=   \n") << "Velmora";
        QTest::newRow("renamed") << true << QByteArray("[Strings]\nProductName=Funkbote\n") << "Funkbote";
    }
    void productName() {
        QFETCH(bool, withFile);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        if (withFile)
            writeFile("oem.inf", content);
        // Before fixProductName runs, productName gives the default even when oem.inf exists; this
        // relies on the reset in init.
        QCOMPARE(Branding::productName(), QString("Velmora"));
        Branding::fixProductName();
        QCOMPARE(Branding::productName(), expected);
        // Fixed for the run: a later change of the file does not rename the product.
        writeFile("oem.inf", "[Strings]\nProductName=Anders\n");
        Branding::fixProductName();
        QCOMPARE(Branding::productName(), expected);
    }

    // oemValue rereads oem.inf on every call: the defaults come back before the file exists, and
    // each rewrite shows up without a reset. Values come back as raw text, so &H000000FF and True
    // are not converted.
    void oemValueReadAtEachUse() {
        QCOMPARE(Branding::oemValue("Colors", "Header", "-2147483643"), QString("-2147483643"));
        // Without a default argument, a missing value gives an empty string.
        QCOMPARE(Branding::oemValue("Images", "Logo"), QString(""));
        writeFile("oem.inf", "[Colors]\nHeader=&H000000FF\n[Common]\nHideHeaderStrings=True\n");
        QCOMPARE(Branding::oemValue("Colors", "Header", "-2147483643"), QString("&H000000FF"));
        QCOMPARE(Branding::oemValue("Common", "HideHeaderStrings", "false"), QString("True"));
        writeFile("oem.inf", "[Colors]\nHeader=255\n");
        QCOMPARE(Branding::oemValue("Colors", "Header", "-2147483643"), QString("255"));
    }

    // The package's installation reads the conffile in /etc first; the file beside the program
    // serves when /etc has none, and is the only one any other installation reads.
    void packageInstallationReadsItsConffile_data() {
        QTest::addColumn<bool>("packaged");
        QTest::addColumn<bool>("conffile");
        QTest::addColumn<QString>("expected");
        QTest::newRow("package, conffile") << true << true << "Aus etc";
        QTest::newRow("package, no conffile") << true << false << "Beim Programm";
        QTest::newRow("portable, conffile of a package") << false << true << "Beim Programm";
    }
    void packageInstallationReadsItsConffile() {
        QFETCH(bool, packaged);
        QFETCH(bool, conffile);
        QFETCH(QString, expected);
        QTemporaryDir etc;
        // Points the /etc lookup at a temporary directory so the test never reads or writes the
        // real one.
        ProgramFolder::setPackageConfigDirForTests(etc.path());
        writeFile("oem.inf", "[Strings]\nProductName=Beim Programm\n");
        // The marker file beside the program is what makes this installation count as a package.
        if (packaged)
            writeFile(QLatin1String(ProgramFolder::PackageMarker), "velmora\n");
        if (conffile) {
            QFile f(QDir(etc.path()).filePath("oem.inf"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Strings]\nProductName=Aus etc\n");
        }
        // The choice between the two files shows only through the name that fixProductName fixes.
        Branding::fixProductName();
        const QString name = Branding::productName();
        // Both overrides are undone before QCOMPARE because a failing compare returns from the
        // slot at once; the marker would otherwise turn later tests into package installations.
        ProgramFolder::setPackageConfigDirForTests(QString());
        QFile::remove(m_dir.filePath(QLatin1String(ProgramFolder::PackageMarker)));
        QCOMPARE(name, expected);
    }

    // A directory named oem.inf is not taken for the file, so the lookup falls back to the
    // default.
    void oemInfFolderIsNoFile() {
        QDir(m_dir.path()).mkdir("oem.inf");
        QVERIFY(!tools::fileExists(tools::oemInfPath()));
        QCOMPARE(Branding::oemValue("Strings", "ProductName", "Velmora"), QString("Velmora"));
        QDir(m_dir.path()).rmdir("oem.inf");
    }

    // fileExists is false for an empty path, a missing path and a directory, and true only for an
    // existing file.
    void fileExists() {
        QVERIFY(!tools::fileExists(QString()));
        QVERIFY(!tools::fileExists(m_dir.filePath("missing")));
        QVERIFY(!tools::fileExists(m_dir.path()));
        QVERIFY(tools::fileExists(writeFile("there.txt", "x")));
    }

    void oleColor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("isSystem");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        // Read as a signed 32-bit value, -2147483643 is 0x80000005, the same value as the "system
        // as hex" row; both give system index 5. System colours leave r, g and b at 0.
        QTest::newRow("window colour") << "-2147483643" << true << true << 5 << 0 << 0 << 0;
        QTest::newRow("button face") << "-2147483633" << true << true << 15 << 0 << 0 << 0;
        QTest::newRow("system as hex") << "&H80000005" << true << true << 5 << 0 << 0 << 0;
        // 12632319 is 0x00C0C0FF and the lowest byte is red: r = 0xFF = 255, g = 0xC0 = 192, b =
        // 0xC0 = 192.
        QTest::newRow("marking colour") << "12632319" << true << false << 0 << 255 << 192 << 192;
        // The third byte from the right holds blue, so 0x00FF0000 gives b = 255.
        QTest::newRow("hex blue") << "&H00FF0000" << true << false << 0 << 0 << 0 << 255;
        // A lower-case &h prefix and fewer than eight digits are accepted; ff fills only the red
        // byte.
        QTest::newRow("hex lower case, short") << "&hff" << true << false << 0 << 255 << 0 << 0;
        // A trailing & after the hex digits is accepted.
        QTest::newRow("hex with long marker") << "&H0000FF00&" << true << false << 0 << 0 << 255 << 0;
        QTest::newRow("blanks around") << "  255  " << true << false << 0 << 255 << 0 << 0;
        // Black and an invalid text both give zero channels; only valid tells them apart.
        QTest::newRow("zero is black") << "0" << true << false << 0 << 0 << 0 << 0;
        QTest::newRow("not a number") << "rot" << false << false << 0 << 0 << 0 << 0;
        QTest::newRow("empty") << "" << false << false << 0 << 0 << 0 << 0;
        // 4294967296 is 2^32, one past the largest 32-bit value, so it is rejected.
        QTest::newRow("beyond 32 bits") << "4294967296" << false << false << 0 << 0 << 0 << 0;
        // Nine hex digits do not fit in 32 bits.
        QTest::newRow("too many hex digits") << "&H100000000" << false << false << 0 << 0 << 0 << 0;
        QTest::newRow("bad hex") << "&HXYZ" << false << false << 0 << 0 << 0 << 0;
    }
    void oleColor() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(bool, isSystem);
        QFETCH(int, index);
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        const OleColor c = OleColor::parse(text);
        QCOMPARE(c.valid, valid);
        QCOMPARE(c.isSystem, isSystem);
        QCOMPARE(c.systemIndex, index);
        QCOMPARE(int(c.r), r);
        QCOMPARE(int(c.g), g);
        QCOMPARE(int(c.b), b);
    }

    // A leading sign, a decimal point and an exponent all pass, and so do blanks around the
    // number; text that is empty, only blanks or has a letter or a plus sign inside is rejected.
    void isNumeric_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("digits") << "1234567" << true;
        QTest::newRow("leading zero") << "01701234567" << true;
        QTest::newRow("blanks around") << "  42 " << true;
        QTest::newRow("sign") << "-5" << true;
        QTest::newRow("decimal") << "1.5" << true;
        QTest::newRow("exponent") << "1e3" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks only") << "   " << false;
        QTest::newRow("letter inside") << "12a" << false;
        QTest::newRow("plus inside") << "12+3" << false;
    }
    void isNumeric() {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QCOMPARE(tools::isNumeric(text), numeric);
    }

    void isNumericFollowsLocale() {
        // A default-constructed QLocale copies the current default, so it can be restored at the
        // end.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Under a German default locale the comma is the decimal separator and the dot groups
        // thousands, so both texts count as numbers.
        QVERIFY(tools::isNumeric("1,5"));
        QVERIFY(tools::isNumeric("1.234.567"));
        // "2,5" parses as 2.5, and rounding half to even gives 2.
        QCOMPARE(tools::toInt16("2,5"), qint16(2));
        QLocale::setDefault(saved);
    }

    // Values out of range or not numeric give 0 rather than being clamped, and .5 rounds to the
    // even neighbour: 2.5 gives 2 and 3.5 gives 4.
    void toInt16_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "3" << 3;
        QTest::newRow("negative") << "-32768" << -32768;
        QTest::newRow("max") << "32767" << 32767;
        // 32768 is one past the qint16 maximum and gives 0, not a wrapped -32768.
        QTest::newRow("overflow") << "32768" << 0;
        QTest::newRow("not numeric") << "abc" << 0;
        QTest::newRow("half to even") << "2.5" << 2;
        QTest::newRow("half up to even") << "3.5" << 4;
    }
    void toInt16() {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(int(tools::toInt16(text)), value);
    }

    void flagsAndMax() {
        // Only 1 maps to true; 0 and 2 both map to false.
        QCOMPARE(tools::checkBoxToFlag(1), true);
        QCOMPARE(tools::checkBoxToFlag(2), false);
        QCOMPARE(tools::checkBoxToFlag(0), false);
        QCOMPARE(tools::flagToCheckBox(true), 1);
        QCOMPARE(tools::flagToCheckBox(false), 0);
        // Flags become lower-case text.
        QCOMPARE(tools::flagToText(true), QString("true"));
        QCOMPARE(tools::flagToText(false), QString("false"));
        // maxOf returns a qint16, so the compares use qint16 expectations.
        QCOMPARE(tools::maxOf(3, 7), qint16(7));
        QCOMPARE(tools::maxOf(-1, -4), qint16(-1));
    }

    // This runs with the override cleared; init sets it again before any later test, so no other
    // test is affected.
    void programDirIsTheExecutables() {
        tools::setProgramDirForTests(QString());
        QCOMPARE(tools::programDir(), QCoreApplication::applicationDirPath());
        QCOMPARE(tools::oemInfPath(), QCoreApplication::applicationDirPath() + "/oem.inf");
    }
};

// QTEST_GUILESS_MAIN creates the QCoreApplication that applicationDirPath needs.
QTEST_GUILESS_MAIN(tst_branding)
#include "tst_branding.moc"
