/*
 * Checks XmlDrop, which builds the XML file for one SMS placed in a server's drop folder, and
 * DropConfirmation, which picks the message shown afterwards. Helpers in the anonymous namespace
 * supply fixed accounts and messages and read files back. documents and writeIntoFolder compare
 * output byte for byte with fixture files under DROP_FIXTURES. controlCharacters parses the
 * written file and recomputes the MD5 digest from what it read, and writeFailures lowers the
 * process file-size limit to force a failing write.
 */
#include "drop/CMD5.h"
#include "drop/DropConfirmation.h"
#include "drop/XmlDrop.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Returns an empty array if the fixture cannot be opened; documents rejects that case, so a
// missing fixture cannot pass as a match.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(DROP_FIXTURES "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

DropSingleAccount singleAccount() {
    // The password holds '<' and '&', so the fixtures show these are escaped in the XML.
    return {QStringLiteral("anna@example.de"), QStringLiteral("ge<heim&"), QStringLiteral("anna")};
}

DropMessage singleMessage() {
    return {QStringLiteral("00491701234567"), QStringLiteral("Praxis"), QStringLiteral("A & B <3 €5"),
            QStringLiteral("Velmora"), QStringLiteral("1.0.1")};
}

DropGroupAccount groupAccount(const QString& key = QStringLiteral("geheim")) {
    return {QStringLiteral("Team & Co"), QStringLiteral("max"), key};
}

DropMessage groupMessage() {
    // Mixes umlauts, curly quotes, the euro sign and Ж, which has no Windows-1252 byte.
    return {QStringLiteral("00436641234567"), QStringLiteral("Müller"),
            QStringLiteral("Grüße “Hallo” > 5€ Ж"), QStringLiteral("Velmora"), QStringLiteral("1.0.1")};
}

// The text of every element under <SMS>, as a reader of the file sees it.
QMap<QString, QString> readBack(const QByteArray& bytes, QString* error) {
    QMap<QString, QString> values;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        // The SMS root and the application element are skipped. readElementText consumes each
        // element up to its end tag, and a name seen twice keeps its last text.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() != QLatin1String("SMS") &&
            xml.name() != QLatin1String("application"))
            values.insert(xml.name().toString(), xml.readElementText());
    }
    // error is written only on a parse error, so the caller must pass an empty string.
    if (xml.hasError())
        *error = xml.errorString();
    return values;
}

QStringList filesIn(const QString& dir) {
    // Hidden and system files are listed too, so a leftover temporary file from a write would show
    // up.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class TestDropXml : public QObject {
    Q_OBJECT
private slots:
    void documents_data();
    void documents();
    void recipient_data();
    void recipient();
    void controlCharacters_data();
    void controlCharacters();
    void fileNames();
    void writeIntoFolder();
    void writeFailures();
    void confirmation_data();
    void confirmation();
    void confirmationCount();
};

void TestDropXml::documents_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("single") << XmlDrop::toBytes(XmlDrop::singleDocument(singleAccount(), singleMessage()))
                            << fixture("single.xml");
    QTest::newRow("group") << XmlDrop::toBytes(XmlDrop::groupDocument(groupAccount(), groupMessage()))
                           << fixture("group.xml");
    // Only the digest follows the secret key.
    QTest::newRow("group, other key")
        << XmlDrop::toBytes(XmlDrop::groupDocument(groupAccount(QStringLiteral("geheim2")), groupMessage()))
        << fixture("group-key2.xml");
}

void TestDropXml::documents() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(bytes, expected);
}

void TestDropXml::recipient_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("written");
    QTest::newRow("0049") << "00491701234567"
                          << "+491701234567";
    // Only a leading 00 becomes '+'; the 00 later in the number stays.
    QTest::newRow("only the first 00") << "0049170010"
                                       << "+49170010";
    QTest::newRow("no 00") << "491701234567"
                           << "491701234567";
}

void TestDropXml::recipient() {
    QFETCH(QString, number);
    QFETCH(QString, written);
    QCOMPARE(XmlDrop::recipientWithPlus(number), written);
}

void TestDropXml::controlCharacters_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("writtenText");
    QTest::newRow("substitute in the text") << "Team"
                                            << "Praxis" << QString("Termin\x1A morgen") << "Termin morgen";
    // fromLatin1 with length 7 keeps the NUL, where a plain C string would end.
    QTest::newRow("NUL in the sender") << "Team" << QString::fromLatin1("Pra\0xis", 7) << "Hallo"
                                       << "Hallo";
    QTest::newRow("escape in the group, tab and LF stay")
        << QString("Te\x1B"
                   "am")
        << "Praxis" << QString("a\tb\nc\x01\x1F") << QString("a\tb\nc");
}

// XML 1.0 forbids most control characters; the server refused such a file although the
// client had reported it forwarded.
void TestDropXml::controlCharacters() {
    QFETCH(QString, group);
    QFETCH(QString, sender);
    QFETCH(QString, text);
    QFETCH(QString, writtenText);
    const DropGroupAccount account{group, QStringLiteral("max"), QStringLiteral("geheim")};
    DropMessage message = groupMessage();
    message.sender = sender;
    message.text = text;
    QTemporaryDir dir;
    const auto r = XmlDrop::writeGroupDrop(dir.path(), account, message);
    QVERIFY2(r.ok, qPrintable(r.error));

    QString error;
    const auto values = readBack(readAll(r.path), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The expected group is the input with the escape character removed.
    QCOMPARE(values.value("group"), QString(group).remove(QChar(0x1B)));
    QCOMPARE(values.value("from"), QStringLiteral("Praxis"));
    QCOMPARE(values.value("text"), writtenText);
    // The server recomputes the digest from what it read, with its own copy of the key.
    const QString fromFile = values.value("group") + values.value("user") + values.value("to") +
                             values.value("from") + values.value("text") + values.value("name") +
                             values.value("version");
    // The digest covers group, user, to, from, text, name and version followed by the key. So
    // control characters must be stripped before hashing, or a digest recomputed from the file
    // would not match.
    QCOMPARE(values.value("hash"), CMD5().digestHex(fromFile + account.secretKey));
}

void TestDropXml::fileNames() {
    const QString a = XmlDrop::newFileName();
    const QString b = XmlDrop::newFileName();
    const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.xml$"));
    QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
    QVERIFY(a != b);
}

void TestDropXml::writeIntoFolder() {
    QTemporaryDir dir;
    const auto r = XmlDrop::writeGroupDrop(dir.path(), groupAccount(), groupMessage());
    QVERIFY2(r.ok, qPrintable(r.error));
    // Exactly one file: the write leaves no temporary or partial file behind.
    QCOMPARE(filesIn(dir.path()), QStringList{QFileInfo(r.path).fileName()});
    QCOMPARE(readAll(r.path), fixture("group.xml"));
    const auto second = XmlDrop::writeSingleDrop(dir.path(), singleAccount(), singleMessage());
    QVERIFY(second.ok);
    QCOMPARE(readAll(second.path), fixture("single.xml"));
    // The second write adds a file under a fresh name rather than replacing the first.
    QCOMPARE(filesIn(dir.path()).size(), 2);
}

void TestDropXml::writeFailures() {
    QTemporaryDir dir;
    // A folder that does not exist makes the write fail with an error text, and the folder is not
    // created.
    const auto missing = XmlDrop::writeSingleDrop(dir.filePath("gone"), singleAccount(), singleMessage());
    QVERIFY(!missing.ok);
    QVERIFY(!missing.error.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath("gone")));

    // The file system refuses every byte past 100: no partial file may reach the folder.
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // With the limit in force, writing past it raises SIGXFSZ, whose default action ends the
    // process; with the signal ignored, the write fails instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const auto cut = XmlDrop::writeFile(dir.path(), XmlDrop::newFileName(), QByteArray(5000, 'x'));
    // The limit and handler are restored before any check, so the remaining checks and later slots
    // run with the normal limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!cut.ok);
    // After the failed 5000-byte write the folder must be empty.
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void TestDropXml::confirmation_data() {
    using V = DropConfirmation::Variant;
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("group");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("text");
    QTest::newRow("two characters is missing")
        << "C:" << true << false << int(V::MissingFolder)
        << QStringLiteral(
               "Das Verzeichnis des Velmora Server fehlt. Wählen Sie ein Verzeichnis unter Optionen/Velmora "
               "Server aus.");
    // Single wins when both the single and group flags are set.
    QTest::newRow("single") << "C:\\x" << true << true << int(V::Single)
                            << QStringLiteral("Die SMS wurde unter Berücksichtigung der angegebenen "
                                              "Kontodaten an den Velmora Server weitergeleitet.");
    QTest::newRow("group") << "/srv/drop" << false << true << int(V::Group)
                           << QStringLiteral("Die SMS wurde unter Berücksichtigung der angegebenen "
                                             "Gruppendaten an den Velmora Server weitergeleitet.");
    QTest::newRow("no account") << "/srv/drop" << false << false << int(V::NoAccount)
                                << QStringLiteral(
                                       "Sie müssen unter Optionen/Velmora Server ein Konto auswählen");
}

void TestDropXml::confirmation() {
    QFETCH(QString, folder);
    QFETCH(bool, single);
    QFETCH(bool, group);
    QFETCH(int, variant);
    QFETCH(QString, text);
    const auto v = DropConfirmation::variant(folder, single, group);
    QCOMPARE(int(v), variant);
    QCOMPARE(DropConfirmation::text(v), text);
}

void TestDropXml::confirmationCount() {
    DropConfirmation c;
    // start(n) arms the count: partDone returns true only on the nth call, then false until start
    // is called again.
    c.start(2);
    QVERIFY(!c.partDone());
    QVERIFY(c.partDone()); // after the second file
    QVERIFY(!c.partDone());
    c.start(1);
    QVERIFY(c.partDone());
}

QTEST_GUILESS_MAIN(TestDropXml)
#include "tst_drop_xml.moc"
