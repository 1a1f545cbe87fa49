#include "core/ToolRegistry.h"
#include "core/cOptionen.h"
#include "platform/base/DataProtection.h"
#include "platform/base/KeyFileKeyStore.h"
#include "platform/base/SecretCipher.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Stored secrets without any Secret Service: the private key file, the protected form in the
// store, legacy plain values and values another user's key cannot open.
class tst_secrets : public QObject {
    Q_OBJECT
private:
    const QString kKey = QString::fromLatin1(ToolRegistry::kAppKey);

    static QByteArray storeFile() {
        QFile f(ToolRegistry::settingsFilePath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    static int modeOf(const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }
    void writeRaw(const QString& name, const QString& value) {
        QSettings s(ToolRegistry::settingsFilePath(), QSettings::IniFormat);
        s.setValue("Software/Brennfeld/SMS/" + name, value);
    }

private slots:
    void initTestCase() {
        // No session bus at all, as on a server or in CI.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void init() {
        QFile::remove(ToolRegistry::settingsFilePath());
        QDir(KeyFileKeyStore::defaultFolder()).removeRecursively();
        DataProtection::resetForTests();
    }

    void cipher_data() {
        QTest::addColumn<QString>("plain");
        QTest::newRow("ascii") << "Kennwort1";
        QTest::newRow("umlauts and euro") << QString::fromUtf8("Grüße €");
        QTest::newRow("empty") << "";
    }
    void cipher() {
        QFETCH(QString, plain);
        const QByteArray key = SecretCipher::newKey();
        const QString stored = SecretCipher::encrypt(key, plain, "Password");
        QVERIFY(stored.startsWith("vmenc1:"));
        QVERIFY(!plain.isEmpty() ? !stored.contains(plain) : true);
        QString back;
        QVERIFY(SecretCipher::decrypt(key, stored, "Password", &back));
        QCOMPARE(back, plain);
        // Same text, new nonce: the stored forms differ.
        QVERIFY(SecretCipher::encrypt(key, plain, "Password") != stored);
    }

    void cipherRefuses_data() {
        QTest::addColumn<int>("fault");
        QTest::newRow("another key") << 0;
        QTest::newRow("another value name") << 1;
        QTest::newRow("one byte changed") << 2;
        QTest::newRow("cut short") << 3;
        QTest::newRow("no prefix") << 4;
        QTest::newRow("not base64") << 5;
    }
    void cipherRefuses() {
        QFETCH(int, fault);
        QByteArray key = SecretCipher::newKey();
        QString stored = SecretCipher::encrypt(key, "geheim", "Password");
        QString context = "Password";
        QByteArray blob = QByteArray::fromBase64(stored.mid(7).toLatin1());
        switch (fault) {
        case 0:
            key = SecretCipher::newKey();
            break;
        case 1:
            context = "xmlSecretKey";
            break;
        case 2:
            blob[30] = char(blob[30] ^ 1);
            stored = "vmenc1:" + QString::fromLatin1(blob.toBase64());
            break;
        case 3:
            stored = "vmenc1:" + QString::fromLatin1(blob.left(30).toBase64());
            break;
        case 4:
            stored = stored.mid(7);
            break;
        case 5:
            stored = "vmenc1:***";
            break;
        }
        QString back = "unverändert";
        QVERIFY(!SecretCipher::decrypt(key, stored, context, &back));
        QCOMPARE(back, QString("unverändert"));
    }

    void noClearTextInTheStore() {
        cOptionen o;
        o.setUsername("anna@example.org");
        o.setKennwort("Kennwort-4711");
        o.setXmlSecretKey("Gruppenschluessel");
        o.setWebProxyUserPasswd("Proxy-Pass");
        o.save();
        QCOMPARE(DataProtection::backend(), DataProtection::Backend::KeyFile);

        const QByteArray file = storeFile();
        QVERIFY(file.contains("anna@example.org"));
        for (const char* secret : {"Kennwort-4711", "Gruppenschluessel", "Proxy-Pass"})
            QVERIFY2(!file.contains(secret), secret);
        for (const char* name : {"Password", "xmlSecretKey", "webProxyUserPasswd"})
            QVERIFY(ToolRegistry::getValue(kKey, name).startsWith("vmenc1:"));

        KeyFileKeyStore store;
        QCOMPARE(modeOf(store.folder()), 0700);
        QCOMPARE(modeOf(store.filePath()), 0600);

        const cOptionen back;
        QCOMPARE(back.kennwort(), QString("Kennwort-4711"));
        QCOMPARE(back.xmlSecretKey(), QString("Gruppenschluessel"));
        QCOMPARE(back.WebProxyUserPasswd(), QString("Proxy-Pass"));
    }

    void legacyPlainValueIsMigrated() {
        writeRaw("Password", "alt-klartext");
        cOptionen o;
        QCOMPARE(o.kennwort(), QString("alt-klartext"));
        o.save();
        QVERIFY(ToolRegistry::getValue(kKey, "Password").startsWith("vmenc1:"));
        QVERIFY(!storeFile().contains("alt-klartext"));
        QCOMPARE(cOptionen().kennwort(), QString("alt-klartext"));
    }

    void anotherUsersKeyReadsEmpty() {
        QTemporaryDir first;
        QTemporaryDir second;
        QFile::setPermissions(first.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(second.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        DataProtection::setKeyStoreForTests(std::make_unique<KeyFileKeyStore>(first.path()));
        {
            cOptionen o;
            o.setKennwort("nur-fuer-mich");
            o.save();
        }
        const QString stored = ToolRegistry::getValue(kKey, "Password");

        DataProtection::setKeyStoreForTests(std::make_unique<KeyFileKeyStore>(second.path()));
        cOptionen other;
        QCOMPARE(other.kennwort(), QString(""));
        // Saving without touching the password keeps the other key's value intact.
        other.setUsername("b@example.org");
        other.save();
        QCOMPARE(ToolRegistry::getValue(kKey, "Password"), stored);
        // A new password replaces it.
        other.setKennwort("neu");
        other.save();
        QVERIFY(ToolRegistry::getValue(kKey, "Password") != stored);
        QCOMPARE(cOptionen().kennwort(), QString("neu"));
    }

    void unsafeKeyFileIsRefused_data() {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode");
        QTest::newRow("file readable by others") << 0700 << 0644;
        QTest::newRow("file readable by the group") << 0700 << 0640;
        QTest::newRow("folder open to others") << 0755 << 0600;
    }
    void unsafeKeyFileIsRefused() {
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        {
            cOptionen o;
            o.setKennwort("erstes");
            o.save();
        }
        KeyFileKeyStore store;
        QVERIFY(QFile::exists(store.filePath()));
        ::chmod(QFile::encodeName(store.filePath()).constData(), mode_t(fileMode));
        ::chmod(QFile::encodeName(store.folder()).constData(), mode_t(folderMode));
        const QString stored = ToolRegistry::getValue(kKey, "Password");

        DataProtection::resetForTests();
        cOptionen o;
        QCOMPARE(o.kennwort(), QString(""));
        QCOMPARE(DataProtection::backend(), DataProtection::Backend::Unavailable);
        QVERIFY(!DataProtection::problem().isEmpty());
        o.setKennwort("zweites");
        o.save();
        // Neither written in clear nor lost: the stored value stays as it was.
        QCOMPARE(ToolRegistry::getValue(kKey, "Password"), stored);
        QVERIFY(!storeFile().contains("zweites"));
    }

    void emptySecretNeedsNoKey() {
        writeRaw("Password", "x");
        cOptionen o;
        o.setKennwort("");
        o.save();
        QVERIFY(!ToolRegistry::valueNames(kKey).contains("Password"));
        QVERIFY(!QFile::exists(KeyFileKeyStore().filePath()));
    }
};

QTEST_GUILESS_MAIN(tst_secrets)
#include "tst_secrets.moc"
