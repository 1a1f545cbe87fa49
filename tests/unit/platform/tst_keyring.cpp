#include "core/ToolRegistry.h"
#include "core/cOptionen.h"
#include "platform/base/DataProtection.h"
#include "platform/base/KeyFileKeyStore.h"
#include "platform/base/KeyringKeyStore.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QtTest>

// Stored secrets with a real Secret Service (gnome-keyring in a private D-Bus session).
class tst_keyring : public QObject {
    Q_OBJECT
private:
    const QString kKey = QString::fromLatin1(ToolRegistry::kAppKey);

    static QByteArray storeFile() {
        QFile f(ToolRegistry::settingsFilePath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // Asks the Secret Service to lock its default collection; reading then needs a prompt
    // nobody can answer here.
    static bool lockDefaultCollection() {
        QDBusMessage call = QDBusMessage::createMethodCall(
            "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock");
        call << QVariant::fromValue(
            QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/secrets/aliases/default")});
        return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
    }

private slots:
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "run through with-keyring.sh");
        QVERIFY(KeyringKeyStore::serviceReachable());
        QFile::remove(ToolRegistry::settingsFilePath());
        QDir(KeyFileKeyStore::defaultFolder()).removeRecursively();
        DataProtection::resetForTests();
    }

    // A key file from the time before the keyring: its key moves into the keyring, and once the
    // keyring has read it back the file goes, since it alone would decrypt the stored password.
    void keyFileGoesOnceKeyringHoldsTheKey() {
        KeyFileKeyStore file;
        const QByteArray earlierKey(32, '\x5a');
        QVERIFY(file.writeKey(earlierKey));
        DataProtection::setKeyStoreForTests(std::make_unique<KeyFileKeyStore>());
        {
            cOptionen o;
            o.setKennwort("aus-der-Dateizeit");
            o.save();
        }
        QCOMPARE(DataProtection::backend(), DataProtection::Backend::KeyFile);
        const QString stored = ToolRegistry::getValue(kKey, "Password");

        DataProtection::resetForTests();
        const cOptionen back;
        QCOMPARE(DataProtection::backend(), DataProtection::Backend::Keyring);
        QCOMPARE(back.kennwort(), QString("aus-der-Dateizeit"));
        QVERIFY(!QFile::exists(file.filePath()));
        QByteArray inKeyring;
        QCOMPARE(KeyringKeyStore().readKey(&inKeyring), SecretKeyStore::ReadResult::Ok);
        QCOMPARE(inKeyring, earlierKey);
        QCOMPARE(ToolRegistry::getValue(kKey, "Password"), stored);
        DataProtection::resetForTests();
    }

    void secretsGoThroughTheKeyring() {
        {
            cOptionen o;
            o.setKennwort("Kennwort-im-Bund");
            o.setXmlSecretKey("xml-geheim");
            o.save();
        }
        QCOMPARE(DataProtection::backend(), DataProtection::Backend::Keyring);
        QVERIFY(!QFile::exists(KeyFileKeyStore().filePath()));
        QVERIFY(ToolRegistry::getValue(kKey, "Password").startsWith("vmenc1:"));
        QVERIFY(!storeFile().contains("Kennwort-im-Bund"));
        QVERIFY(!storeFile().contains("xml-geheim"));

        // A new process (a fresh key lookup) reads the key back from the keyring.
        DataProtection::resetForTests();
        const cOptionen back;
        QCOMPARE(back.kennwort(), QString("Kennwort-im-Bund"));
        QCOMPARE(back.xmlSecretKey(), QString("xml-geheim"));
        QCOMPARE(DataProtection::backend(), DataProtection::Backend::Keyring);
    }

    void keyIsAnEntryOfTheKeyring() {
        KeyringKeyStore store;
        QByteArray key;
        QCOMPARE(store.readKey(&key), SecretKeyStore::ReadResult::Ok);
        QCOMPARE(key.size(), 32);
        KeyringKeyStore otherEntry(QStringLiteral("Velmora"), QStringLiteral("no-such-entry"));
        QCOMPARE(otherEntry.readKey(&key), SecretKeyStore::ReadResult::NotFound);
    }

    // Last: it leaves the keyring locked.
    void refusingKeyringIsNotBypassed() {
        QVERIFY(lockDefaultCollection());
        DataProtection::resetForTests();
        DataProtection::setKeyringTimeoutForTests(1500);
        cOptionen o;
        QCOMPARE(o.kennwort(), QString(""));
        QCOMPARE(DataProtection::backend(), DataProtection::Backend::Unavailable);
        QVERIFY(!DataProtection::problem().isEmpty());
        const QString stored = ToolRegistry::getValue(kKey, "Password");
        QStringList told;
        DataProtection::setProblemReporter([&](const QString& text) { told.append(text); });
        o.setKennwort("neu-aber-nicht-speicherbar");
        o.save();
        o.setKennwort("noch-einmal");
        o.save();
        DataProtection::setProblemReporter({});
        // Once per program run, not per save.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(QStringLiteral("nicht gespeichert")) &&
                     told[0].contains(QStringLiteral("Schlüsselbund ist gesperrt")),
                 qPrintable(told[0]));
        QCOMPARE(ToolRegistry::getValue(kKey, "Password"), stored);
        QVERIFY(!storeFile().contains("neu-aber-nicht-speicherbar"));
        QVERIFY(!QFile::exists(KeyFileKeyStore().filePath()));
    }
};

QTEST_GUILESS_MAIN(tst_keyring)
#include "tst_keyring.moc"
