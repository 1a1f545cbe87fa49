/*
 * Exercises the update manifest parser and the trust anchor's signature check with keys and
 * signatures made here with libsodium's Ed25519 calls. One known-good manifest text is the base
 * for every case: the parse test reads its seven lines back, and each refusal row replaces one
 * substring of it to build a form that must be refused. The anchor tests build anchors from
 * setting strings of Base64 public keys and count the keys accepted. The verify rows sign the good
 * text with a trusted or untrusted key and vary how the signature file is written, or which bytes
 * it is checked against.
 */
#include "logic/TrustAnchor.h"
#include "logic/UpdateManifest.h"

#include <QtTest>

#include <sodium.h>

// The signed manifest's format and the trust anchor's signature check.
class TestUpdateManifest : public QObject {
    Q_OBJECT

    struct Key {
        // Raw key bytes, sized by libsodium's constants for the public and secret halves.
        QByteArray pub, secret;
    };
    // Each call makes a fresh random pair, so no key is shared between rows or runs.
    static Key newKey() {
        Key k{QByteArray(crypto_sign_PUBLICKEYBYTES, '\0'), QByteArray(crypto_sign_SECRETKEYBYTES, '\0')};
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(k.pub.data()),
                            reinterpret_cast<unsigned char*>(k.secret.data()));
        return k;
    }
    static QByteArray sign(const QByteArray& message, const Key& key) {
        QByteArray sig(crypto_sign_BYTES, '\0');
        // Produces a detached signature of crypto_sign_BYTES; the null pointer means the signature
        // length is not written back.
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()),
                             quint64(message.size()),
                             reinterpret_cast<const unsigned char*>(key.secret.constData()));
        return sig;
    }

    // The one accepted form: a tag line, then product, file, version, sha256, length and expires
    // in that order, each as "name: value" and each ending with LF.
    static QByteArray good() {
        return "velmora-update-manifest 2\n"
               "product: Velmora\n"
               "file: velmora\n"
               "version: 1.0.2\n"
               "sha256: 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n"
               "length: 1048576\n"
               "expires: 2030-01-31T23:59:59Z\n";
    }

private slots:
    // libsodium must be initialised before any key is made; it returns 0, or 1 when it was already
    // initialised, and a negative value on failure.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    void parsesTheSevenLines() {
        UpdateManifest m;
        QVERIFY(m.parse(good()));
        QCOMPARE(m.product(), QStringLiteral("Velmora"));
        QCOMPARE(m.fileName(), QStringLiteral("velmora"));
        QCOMPARE(m.version(), QStringLiteral("1.0.2"));
        QCOMPARE(m.sha256().toHex(),
                 QByteArray("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"));
        // 1048576 is 1 MiB.
        QCOMPARE(m.length(), 1048576);
        QCOMPARE(m.expires(), QDateTime(QDate(2030, 1, 31), QTime(23, 59, 59), Qt::UTC));
    }

    // Each row names a substring of good() and what replaces it; "last LF missing", for example,
    // turns the final "59Z\n" into "59Z", leaving the last line without its end.
    void refusesOtherForms_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("last LF missing") << QByteArray("59Z\n") << QByteArray("59Z");
        // QByteArray::replace changes every match, so each LF in the text becomes CR LF.
        QTest::newRow("CR LF lines") << QByteArray("\n") << QByteArray("\r\n");
        QTest::newRow("extra line") << QByteArray("59Z\n") << QByteArray("59Z\nnote: x\n");
        QTest::newRow("other tag") << QByteArray("manifest 2") << QByteArray("manifest 3");
        // An empty replacement deletes that whole line.
        QTest::newRow("without the file it is for") << QByteArray("file: velmora\n") << QByteArray();
        QTest::newRow("without the product") << QByteArray("product: Velmora\n") << QByteArray();
        QTest::newRow("file name with a folder")
            << QByteArray("file: velmora") << QByteArray("file: ../velmora");
        QTest::newRow("empty file name") << QByteArray("file: velmora") << QByteArray("file: ");
        // Swaps the version and sha256 lines while keeping both values intact, so only the line
        // order is wrong.
        QTest::newRow("lines swapped")
            << QByteArray(
                   "version: 1.0.2\nsha256: 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef")
            << QByteArray("sha256: "
                          "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\nversion: 1.0.2");
        // "abcdef" occurs four times in the hash, but only its last six digits are followed by
        // "\nlength", so only those are changed; "short hash" uses the same anchor to drop one
        // digit, leaving 63.
        QTest::newRow("upper-case hex") << QByteArray("abcdef\nlength") << QByteArray("ABCDEF\nlength");
        QTest::newRow("short hash") << QByteArray("abcdef\nlength") << QByteArray("abcde\nlength");
        // "1048576" occurs only on the length line, so only the length value changes.
        QTest::newRow("length zero") << QByteArray("1048576") << QByteArray("0");
        QTest::newRow("length signed") << QByteArray("1048576") << QByteArray("+1048576");
        QTest::newRow("no UTC mark") << QByteArray("59Z") << QByteArray("59");
        QTest::newRow("impossible date") << QByteArray("2030-01-31") << QByteArray("2030-02-31");
        QTest::newRow("version with letters") << QByteArray("1.0.2") << QByteArray("1.0.2b");
        QTest::newRow("blank after colon doubled") << QByteArray("version: ") << QByteArray("version:  ");
    }
    // A refused text must also leave the version empty, so a failed parse exposes no values read
    // before the fault.
    void refusesOtherForms() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QByteArray text = good();
        // Guards each row: a substring missing from good() would leave the good text unchanged and
        // the row would not test what its name says.
        QVERIFY(text.contains(from));
        text.replace(from, to);
        UpdateManifest m;
        QVERIFY(!m.parse(text));
        QVERIFY(m.version().isEmpty());
    }

    void anchorFromSetting_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("keys"); // 0: trusts nothing
        // Each setting is the Base64 text of a raw public key.
        const QString a = QString::fromLatin1(newKey().pub.toBase64());
        const QString b = QString::fromLatin1(newKey().pub.toBase64());
        // The default build ships no release key.
        QTest::newRow("empty: the built-in keys") << "" << int(TrustAnchor::builtInKeys().size());
        QTest::newRow("one key") << a << 1;
        // A comma with a blank separates the two keys.
        QTest::newRow("two keys") << a + ", " + b << 2;
        // One malformed entry next to a good key makes the whole setting trust no key at all.
        QTest::newRow("a malformed key") << a + " bm90IGEga2V5" << 0;
        // A 32-byte key encodes to 43 characters plus one '=', so dropping the last character
        // removes the padding, and the key is refused.
        QTest::newRow("key without padding") << a.left(a.size() - 1) << 0;
    }
    void anchorFromSetting() {
        QFETCH(QString, setting);
        QFETCH(int, keys);
        const TrustAnchor anchor = TrustAnchor::fromSetting(setting);
        // The anchor counts as valid exactly when it holds at least one key.
        QCOMPARE(anchor.isValid(), keys > 0);
        QCOMPARE(anchor.keys().size(), keys);
    }

    void verify_data() {
        QTest::addColumn<int>("signer"); // 0 or 1: a trusted key; 2: another key
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("valid");
        QTest::newRow("first key, trailing LF") << 0 << "lf" << true;
        QTest::newRow("second key, no line end") << 1 << "bare" << true;
        QTest::newRow("untrusted key") << 2 << "lf" << false;
        QTest::newRow("CR LF") << 0 << "crlf" << false;
        QTest::newRow("two LF") << 0 << "lflf" << false;
        QTest::newRow("URL-safe alphabet") << 0 << "urlsafe" << false;
        QTest::newRow("over other bytes") << 0 << "otherMessage" << false;
    }
    void verify() {
        QFETCH(int, signer);
        QFETCH(QString, form);
        QFETCH(bool, valid);
        // The anchor trusts keys 0 and 1, separated by a single blank; key 2 stands for a signer
        // outside it.
        const Key keys[3] = {newKey(), newKey(), newKey()};
        const TrustAnchor anchor = TrustAnchor::fromSetting(
            QString::fromLatin1(keys[0].pub.toBase64()) + " " + QString::fromLatin1(keys[1].pub.toBase64()));
        const QByteArray sig = sign(good(), keys[signer]);
        // The signature file is Base64 text: "lf" adds one LF and is accepted like the bare form,
        // while "crlf" and "lflf" add line ends that are refused.
        QByteArray file = sig.toBase64();
        if (form == "lf")
            file += '\n';
        else if (form == "crlf")
            file += "\r\n";
        else if (form == "lflf")
            file += "\n\n";
        else if (form == "urlsafe")
            file = sig.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals); // no padding
        // "otherMessage" keeps the signature over the good text but checks it against the text
        // with version 1.0.3.
        const QByteArray message = form == "otherMessage" ? good().replace("1.0.2", "1.0.3") : good();
        QCOMPARE(anchor.verify(message, file), valid);
    }
};

QTEST_GUILESS_MAIN(TestUpdateManifest)
#include "tst_updateManifest.moc"
