/*
 * Checks ToolRegistry, the INI-backed settings store addressed by key paths, and cOptionen, the
 * options record saved into it. Before every test, the per-user settings file is deleted and the
 * mOptionen singleton reset. The machine-wide scope is moved into a temporary directory once for
 * the whole run. Values are written through ToolRegistry or, to imitate hand edits, straight
 * through QSettings, then read back both ways. This pins down the stored names, the deletion of
 * blank text, the flag text and the split between per-user and machine-wide roots.
 */
#include "core/ToolRegistry.h"
#include "core/cOptionen.h"
#include "core/mOptionen.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The settings store's semantics and the options record that lives in it.
class tst_settingsStore : public QObject {
    Q_OBJECT
private:
    // The group the options record lives in, as the checks on cOptionen's saved names show.
    const QString kKey = QString::fromLatin1(ToolRegistry::kAppKey);

    // Writes a value the way a user editing the file by hand would.
    void writeRaw(const QString& name, const QString& value) {
        // Same file and format as ToolRegistry, under the group that kKey names, so ToolRegistry
        // and cOptionen see these values. QSettings writes them out when s leaves scope.
        QSettings s(ToolRegistry::settingsFilePath(), QSettings::IniFormat);
        s.setValue("Software/Brennfeld/SMS/" + name, value);
    }

    QTemporaryDir m_machineDir;

private slots:
    void initTestCase() {
        // Never the real machine-wide file under /etc.
        QVERIFY(m_machineDir.isValid());
        // Applies to every QSettings created later with IniFormat and SystemScope, including the
        // one in userReadIgnoresMachineWideFile.
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_machineDir.path());
    }

    void init() {
        // The file is removed before the reset so that the fresh singleton loads nothing left over
        // from a previous test.
        QFile::remove(ToolRegistry::settingsFilePath());
        mOptionen::resetForTests();
    }

    void storeLivesInTheTestHome() {
        // Passes only when the test environment sets XDG_CONFIG_HOME and the store follows it.
        QVERIFY(ToolRegistry::settingsFilePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    }

    // Empty or all-blank text deletes the value, while other whitespace such as a tab or a line
    // break is stored as it is; long text comes back in full.
    void setValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("plain") << "abc" << true << "abc";
        QTest::newRow("blanks kept") << " a b " << true << " a b ";
        QTest::newRow("blank deletes") << "   " << false << "";
        QTest::newRow("empty deletes") << "" << false << "";
        QTest::newRow("line breaks") << "eins\r\nzwei" << true << "eins\r\nzwei";
        QTest::newRow("only a line break") << "\r\n" << true << "\r\n";
        QTest::newRow("only a tab") << "\t" << true << "\t";
        QTest::newRow("comma and at sign") << "@a, b;c=d" << true << "@a, b;c=d";
        QTest::newRow("long text read in full")
            << QString(5000, QChar('x')) << true << QString(5000, QChar('x'));
    }
    void setValue() {
        QFETCH(QString, text);
        QFETCH(bool, stored);
        QFETCH(QString, readBack);
        // Storing "vorher" first means the deleting rows really delete something, so setValue
        // returns true; deleting a missing value returns false, as deleteOfMissingValueFails
        // shows.
        QVERIFY(ToolRegistry::setValue(kKey, "v", "vorher"));
        QCOMPARE(ToolRegistry::setValue(kKey, "v", text), true);
        QCOMPARE(ToolRegistry::valueNames(kKey).contains("v"), stored);
        QCOMPARE(ToolRegistry::getValue(kKey, "v"), readBack);
    }

    void deleteOfMissingValueFails() {
        // Blank text for a value that does not exist returns false, whether or not its group
        // exists.
        QCOMPARE(ToolRegistry::setValue("Software\\Nirgends", "v", " "), false);
        QVERIFY(ToolRegistry::setValue(kKey, "a", "1"));
        QCOMPARE(ToolRegistry::setValue(kKey, "b", ""), false);
        // deleteValue returns true when the value existed, and a read afterwards gives "".
        QCOMPARE(ToolRegistry::deleteValue(kKey, "a"), true);
        QCOMPARE(ToolRegistry::getValue(kKey, "a"), QString(""));
    }

    void createKey() {
        // createKey returns 1 when it creates the group and 2 when the group already exists; a
        // group that holds a value counts as existing.
        QCOMPARE(ToolRegistry::createKey("Software\\Brennfeld\\SMS\\Neu"), 1);
        QCOMPARE(ToolRegistry::createKey("Software\\Brennfeld\\SMS\\Neu"), 2);
        QVERIFY(ToolRegistry::setValue(kKey, "x", "1"));
        QCOMPARE(ToolRegistry::createKey(kKey), 2);
    }

    void keyPathsShareGroups() {
        // Backslash and slash paths name the same group, and a value in the MRU subgroup does not
        // appear among kKey's own names.
        QVERIFY(ToolRegistry::setValue("Software\\Brennfeld\\SMS\\MRU", "1", "a"));
        QCOMPARE(ToolRegistry::getValue("Software/Brennfeld/SMS/MRU", "1"), QString("a"));
        QVERIFY(!ToolRegistry::valueNames(kKey).contains("1"));
    }

    // Only the exact lower-case text "true" reads as set; "True", "1" and a missing value all read
    // as false.
    void flags_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("flag");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("True") << "True" << false;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("missing") << "" << false;
    }
    void flags() {
        QFETCH(QString, stored);
        QFETCH(bool, flag);
        if (!stored.isEmpty())
            writeRaw("f", stored);
        QCOMPARE(ToolRegistry::getFlag(kKey, "f"), flag);
        QVERIFY(ToolRegistry::setFlag(kKey, "f", true));
        // setFlag stores lower-case "true" and "false", the same text getFlag accepts.
        QCOMPARE(ToolRegistry::getValue(kKey, "f"), QString("true"));
        QVERIFY(ToolRegistry::setFlag(kKey, "f", false));
        QCOMPARE(ToolRegistry::getValue(kKey, "f"), QString("false"));
    }

    void userReadIgnoresMachineWideFile() {
        // What the updater leaves in the machine-wide store must not show through a
        // missing per-user value.
        {
            // With these organization and application names, QSettings writes into the setPath
            // directory at the path checked next.
            QSettings machine(QSettings::IniFormat, QSettings::SystemScope, "Velmora", "velmora");
            machine.setValue("Software/Brennfeld/SMS/Update/LastUpdate", "2024-03-05");
            machine.setValue("Software/Brennfeld/SMS/lastText", "von der Maschine");
        }
        QVERIFY(QFile::exists(m_machineDir.filePath("Velmora/velmora.ini")));
        // A per-user read of a missing value gives "" and does not fall back to the machine-wide
        // file.
        QCOMPARE(ToolRegistry::getValue(ToolRegistry::kUpdateKey, "LastUpdate"), QString(""));
        QCOMPARE(ToolRegistry::getValue(kKey, "lastText"), QString(""));
        // Root::LocalMachine reads the machine-wide file that QSettings wrote above.
        QCOMPARE(
            ToolRegistry::getValue(ToolRegistry::kUpdateKey, "LastUpdate", ToolRegistry::Root::LocalMachine),
            QString("2024-03-05"));
        // Removed so that the machine-wide values do not reach later tests.
        QFile::remove(m_machineDir.filePath("Velmora/velmora.ini"));
    }

    void machineWideRootIsSeparate() {
        QTemporaryDir dir;
        const QString file = dir.filePath("machine.ini");
        ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::LocalMachine, file);
        const auto machine = ToolRegistry::Root::LocalMachine;
        QVERIFY(ToolRegistry::setValue(ToolRegistry::kUpdateKey, "LastUpdate", "2024-03-05", machine));
        QCOMPARE(ToolRegistry::getValue(ToolRegistry::kUpdateKey, "LastUpdate", machine),
                 QString("2024-03-05"));
        // A value written under the machine root stays invisible to a per-user read.
        QCOMPARE(ToolRegistry::getValue(ToolRegistry::kUpdateKey, "LastUpdate"), QString(""));
        QVERIFY(QFile::exists(file));
        ToolRegistry::setSettingsFileForTests(machine, QString());
    }

    // A fresh singleton with no settings file gives false flags, zero and empty text.
    void freshOptions() {
        const cOptionen& o = mOptionen::instance();
        QCOMPARE(o.FirstStartHasRun(), false);
        QCOMPARE(o.InfoVersion(), qint16(0));
        QCOMPARE(o.ProxyAccessType(), QString(""));
        QCOMPARE(o.Username(), QString(""));
        QCOMPARE(o.isLongSmsEnabled(), false);
    }

    void infoVersion_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("value");
        // The stored text becomes a qint16: text that is not numeric, or 40000, which is beyond
        // 32767, gives 0, while negatives are kept.
        QTest::newRow("number") << "3" << 3;
        QTest::newRow("not numeric") << "abc" << 0;
        QTest::newRow("beyond 16 bits") << "40000" << 0;
        QTest::newRow("negative") << "-2" << -2;
    }
    void infoVersion() {
        QFETCH(QString, stored);
        QFETCH(int, value);
        writeRaw("infoVersion", stored);
        // A freshly built cOptionen already holds the raw value written just before, so it reads
        // the store when constructed.
        QCOMPARE(int(cOptionen().InfoVersion()), value);
    }

    // Several stored names differ from the setters that fill them, e.g. setUsername saves eMail,
    // setXmlPfad xmlPath, setIsLongSmsEnabled longSMS and setProxyOptionWebProxy webProxyInUse.
    void saveWritesEveryValueUnderItsName() {
        cOptionen o;
        o.setUsername("anna@example.org");
        o.setIsAbsenderkennung(true);
        o.setAbsenderkennung(" Anna ");
        o.setIsStatusberichtEnabled(true);
        o.setIsAntwortEnabled(true);
        o.setInfoVersion(7);
        o.setIsControlEmail(true);
        o.setContactStoreID("store");
        o.setContactEntryID("entry");
        o.setContactFolderName("Ordner");
        o.setOutlookProfil("Profil");
        o.setFirstStartHasRun(true);
        o.setWaitingForPassword(true);
        o.setDontDisplayMinimizeWarning(true);
        o.setIsLongSmsEnabled(true);
        o.setXmlPfad("/tmp/drop");
        o.setXmlGroup("gruppe");
        o.setXmlUser("nutzer");
        o.setXmlGroupUser(true);
        o.setXmlSingleUser(true);
        o.setXmlIsServerUsed(true);
        o.setProxyAddress("proxy.local");
        o.setProxyPort("3128");
        o.setProxyOptionNoProxy(true);
        o.setProxyOptionDefault(true);
        o.setProxyOptionCustom(true);
        o.setProxyAccessType("2");
        o.setProxyOptionWebProxy(true);
        o.setWebProxyName("wp");
        o.setWebProxyWebAddress("wp.local");
        o.setWebProxyPort("8080");
        o.setWebProxyUserName("wpuser");
        o.save();

        const QStringList expectedText = {
            "eMail=anna@example.org", "Absenderkennung= Anna ",   "infoVersion=7",
            "contactStoreID=store",   "contactEntryID=entry",     "contactFolderName=Ordner",
            "outlookProfile=Profil",  "xmlPath=/tmp/drop",        "xmlGroup=gruppe",
            "xmlUser=nutzer",         "proxyAddress=proxy.local", "proxyPort=3128",
            "proxyAccessType=2",      "webProxyName=wp",          "webProxyAddress=wp.local",
            "webProxyPort=8080",      "webProxyUserName=wpuser"};
        for (const QString& pair : expectedText) {
            // The name is the text before the first =, the value everything after it, so the
            // leading and trailing blanks of " Anna " survive the split.
            const QString name = pair.section('=', 0, 0);
            QCOMPARE(ToolRegistry::getValue(kKey, name), pair.section('=', 1));
        }
        const QStringList flags = {"isAbsenderkennung",
                                   "isStatusberichtEnabled",
                                   "isAntwortEnabled",
                                   "isControlEmail",
                                   "firstStartHasRun",
                                   "waitingForPassword",
                                   "dontDisplayMinimizeWarning",
                                   "longSMS",
                                   "xmlGroupUser",
                                   "xmlSingleUser",
                                   "isXmlServerUsed",
                                   "proxyNoProxy",
                                   "proxyDefault",
                                   "proxyCustom",
                                   "webProxyInUse"};
        for (const QString& name : flags)
            QVERIFY2(ToolRegistry::getFlag(kKey, name), qPrintable(name));

        // A new record reads back what save wrote, blanks around Absenderkennung included.
        const cOptionen back;
        QCOMPARE(back.Absenderkennung(), QString(" Anna "));
        QCOMPARE(back.ContactStoreID(), QString("store"));
        QCOMPARE(back.ContactEntryID(), QString("entry"));
        QCOMPARE(back.XmlPfad(), QString("/tmp/drop"));
        QCOMPARE(back.xmlIsServerUsed(), true);
        QCOMPARE(back.InfoVersion(), qint16(7));
        QCOMPARE(back.WebProxyUserName(), QString("wpuser"));
    }

    void blankTextDeletesOnSave() {
        writeRaw("Absenderkennung", "Alt");
        cOptionen o;
        QCOMPARE(o.Absenderkennung(), QString("Alt"));
        // Blanks-only text is saved as a deletion, so afterwards the name is gone from the group.
        o.setAbsenderkennung("   ");
        o.save();
        QVERIFY(!ToolRegistry::valueNames(kKey).contains("Absenderkennung"));
        QCOMPARE(cOptionen().Absenderkennung(), QString(""));
        // A zero news version is still written.
        QCOMPARE(ToolRegistry::getValue(kKey, "infoVersion"), QString("0"));
    }

    void longStoredTextReadInFull() {
        // 1100 characters come back in full through cOptionen.
        const QString text(1100, QChar('y'));
        writeRaw("xmlPath", text);
        QCOMPARE(cOptionen().XmlPfad(), text);
    }

    void loadAndSaveKeepsContactIds() {
        writeRaw("contactStoreID", "S-1");
        writeRaw("contactEntryID", "E-2");
        // Loading and saving without changes keeps the contact IDs that were stored by hand.
        cOptionen().save();
        QCOMPARE(ToolRegistry::getValue(kKey, "contactStoreID"), QString("S-1"));
        QCOMPARE(ToolRegistry::getValue(kKey, "contactEntryID"), QString("E-2"));
    }

    void instanceIsSingle() {
        cOptionen& a = mOptionen::instance();
        a.setUsername("x@y.z");
        // instance always returns the same object, and a change made through one reference shows
        // in later calls without a save.
        QCOMPARE(&mOptionen::instance(), &a);
        QCOMPARE(mOptionen::instance().Username(), QString("x@y.z"));
    }
};

QTEST_GUILESS_MAIN(tst_settingsStore)
#include "tst_settingsStore.moc"
