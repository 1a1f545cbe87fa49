/*
 * Checks CUrlStore, the table of service URLs and file names, against its built-in values and
 * against overrides read from an oem.inf file in the folder passed to its constructor. All slots
 * share one temporary folder: init deletes oem.inf before each slot so every case starts from the
 * built-ins, and writeOemInf replaces the whole file. The all helper gathers the 19 accessors into
 * a map so a case can compare the whole table at once. The last slot covers mUrls, which builds
 * one shared store from the program folder set through tools.
 */
#include "core/CUrlStore.h"
#include "core/mUrls.h"
#include "core/tools.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The endpoint table: built-in values and their oem.inf overrides.
class tst_urlStore : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object, so every slot writes its oem.inf into this same folder.
    QTemporaryDir m_dir;

    void writeOemInf(const QByteArray& content) {
        QFile f(m_dir.filePath("oem.inf"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    // The keys are the accessor names, and everyKeyOverrides relies on them matching the property
    // names in CUrlStore::entries().
    static QMap<QString, QString> all(const CUrlStore& s) {
        return {{"Homepage", s.Homepage()},       {"Helppage", s.Helppage()},
                {"SendSMS", s.SendSMS()},         {"CronSMS", s.CronSMS()},
                {"EditCronSMS", s.EditCronSMS()}, {"Phonebook", s.Phonebook()},
                {"WebGroup", s.WebGroup()},       {"BuyCredits", s.BuyCredits()},
                {"CheckUser", s.CheckUser()},     {"CreateUser", s.CreateUser()},
                {"SmsCount", s.SmsCount()},       {"CheckVersion", s.CheckVersion()},
                {"CheckInfo", s.CheckInfo()},     {"AGB", s.AGB()},
                {"WebGroupDir", s.WebGroupDir()}, {"News", s.News()},
                {"Update", s.Update()},           {"UpdaterName", s.UpdaterName()},
                {"ExeName", s.ExeName()}};
    }

private slots:
    // Runs before each slot, so an override written by one case never leaks into the next.
    void init() { QFile::remove(m_dir.filePath("oem.inf")); }

    void builtins_data() {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        const QString base = "https://sms.velmora.example";
        QTest::newRow("Homepage") << "Homepage" << base;
        QTest::newRow("Helppage") << "Helppage" << base + "/hilfe/";
        QTest::newRow("SendSMS") << "SendSMS" << base + "/smsv3/smsv3.php";
        QTest::newRow("CronSMS") << "CronSMS" << base + "/cronjob/send_repeat.php";
        QTest::newRow("EditCronSMS") << "EditCronSMS" << base + "/terminversand/deleteSMS.php";
        QTest::newRow("Phonebook") << "Phonebook" << base + "/telefonbuch/telefonbuch.php";
        QTest::newRow("WebGroup") << "WebGroup" << base + "/sms/gruppenv2/gruppenv2.php";
        QTest::newRow("BuyCredits") << "BuyCredits" << base + "/sms/buyCredits.php";
        QTest::newRow("CheckUser") << "CheckUser" << base + "/sms/checkUser.php";
        QTest::newRow("CreateUser") << "CreateUser" << base + "/sms/createUser.php";
        QTest::newRow("SmsCount") << "SmsCount" << base + "/sms/count.php?email=";
        QTest::newRow("CheckVersion") << "CheckVersion" << base + "/update/version";
        QTest::newRow("CheckInfo") << "CheckInfo" << base + "/update/infoVersion";
        QTest::newRow("AGB") << "AGB" << base + "/sms_agb/sms_agb.htm";
        QTest::newRow("WebGroupDir") << "WebGroupDir" << base + "/sms/gruppenv2/";
        QTest::newRow("News") << "News" << base + "/news.htm";
        QTest::newRow("Update") << "Update" << base + "/update/velmora";
        QTest::newRow("UpdaterName") << "UpdaterName"
                                     << "VelmoraUpdater";
        QTest::newRow("ExeName") << "ExeName"
                                 << "velmora";
    }
    void builtins() {
        QFETCH(QString, property);
        QFETCH(QString, value);
        const CUrlStore store(m_dir.path());
        QCOMPARE(all(store).value(property), value);
        // The generic lookup by property name must agree with the typed accessor.
        QCOMPARE(store.value(property), value);
    }

    void oneOverrideChangesOneEntry() {
        // Built before the file exists, so it holds the built-ins to compare against.
        const CUrlStore builtin(m_dir.path());
        // This line uses a lowercase section and key, spaces around '=' and a quoted value. The
        // override still lands, so the file is read without regard to case, with quotes and
        // padding stripped.
        writeOemInf("[urls]\nsendsms = \"http://127.0.0.1:8080/smsv3/smsv3.php\"\n");
        const CUrlStore store(m_dir.path());
        const auto before = all(builtin);
        const auto after = all(store);
        QCOMPARE(after.value("SendSMS"), QString("http://127.0.0.1:8080/smsv3/smsv3.php"));
        // Every other entry must keep its built-in value; for example, Homepage stays the base
        // URL.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() != "SendSMS")
                QCOMPARE(after.value(it.key()), it.value());
        }
    }

    void everyKeyOverrides() {
        QByteArray urls = "[URLs]\n";
        // Only entries of the URLs section get a URL override here; the two file names are set
        // through Updater and Main in [Files] below.
        for (const auto& e : CUrlStore::entries()) {
            if (QByteArray(e.section) == "URLs")
                urls += QByteArray(e.key) + "=http://h/" + e.property + "\n";
        }
        writeOemInf(urls + "[Files]\nUpdater=upd2\nMain=main2\n");
        const auto after = all(CUrlStore(m_dir.path()));
        QCOMPARE(after.size(), 19);
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (it.key() == "UpdaterName")
                QCOMPARE(it.value(), QString("upd2"));
            else if (it.key() == "ExeName")
                QCOMPARE(it.value(), QString("main2"));
            else
                QCOMPARE(it.value(), "http://h/" + it.key());
        }
    }

    void emptyOverrideKeepsBuiltin() {
        // An empty value and a value of only spaces both count as absent.
        writeOemInf("[URLs]\nSmsCount=\nCheckVersion=   \n");
        const CUrlStore store(m_dir.path());
        QCOMPARE(store.SmsCount(), QString("https://sms.velmora.example/sms/count.php?email="));
        QCOMPARE(store.CheckVersion(), QString("https://sms.velmora.example/update/version"));
    }

    void overrideTakenWithoutCheck() {
        // An override is used as written: a plain-http URL on another host is not checked against
        // the built-in.
        writeOemInf("[URLs]\nSmsCount=http://h/count.php\n");
        QCOMPARE(CUrlStore(m_dir.path()).SmsCount(), QString("http://h/count.php"));
    }

    void otherFolderUsesBuiltins() {
        writeOemInf("[Files]\nMain=anders\n");
        QTemporaryDir other;
        // A store reads oem.inf only from its own folder, so the empty second folder yields the
        // built-in name.
        QCOMPARE(CUrlStore(other.path()).ExeName(), QString("velmora"));
        QCOMPARE(CUrlStore(m_dir.path()).ExeName(), QString("anders"));
    }

    void singleInstanceFromProgramDir() {
        writeOemInf("[URLs]\nNews=http://h/news\n");
        // The program folder must be set before the reset, because the instance reads oem.inf from
        // that folder when it is built.
        tools::setProgramDirForTests(m_dir.path());
        mUrls::resetForTests();
        CUrlStore& first = mUrls::instance();
        QCOMPARE(first.News(), QString("http://h/news"));
        // Rewriting the file after the first call has no effect: instance keeps returning the same
        // object, built once.
        writeOemInf("[URLs]\nNews=http://h/other\n");
        QCOMPARE(&mUrls::instance(), &first);
        QCOMPARE(mUrls::instance().News(), QString("http://h/news"));
        // Clears the test folder and the shared instance, so nothing run afterwards sees this
        // store or this folder.
        tools::setProgramDirForTests(QString());
        mUrls::resetForTests();
    }
};

QTEST_GUILESS_MAIN(tst_urlStore)
#include "tst_urlStore.moc"
