// Version answer, news number, and the update download: basic authentication on the file and a
// manifest beside it whose Ed25519 signature verifies with the public key.
#include "common/ProviderProcess.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>

namespace {
using Headers = QList<QPair<QByteArray, QByteArray>>;

Headers basic(const QByteArray& user, const QByteArray& password) {
    return {{"Authorization", "Basic " + (user + ':' + password).toBase64()}};
}

// Returns true only when the detached Ed25519 signature verifies over the exact manifest bytes
// with the public key. Both the signature and the key arrive as Base64 text that may carry
// surrounding whitespace.
bool verifies(const QByteArray& manifest, const QByteArray& signatureLine,
              const QByteArray& publicKeyBase64) {
    // trimmed() strips surrounding whitespace, such as the single newline that ends the .sig body,
    // before the text is decoded.
    const QByteArray sig = QByteArray::fromBase64(signatureLine.trimmed());
    const QByteArray pk = QByteArray::fromBase64(publicKeyBase64.trimmed());
    // libsodium reads exactly crypto_sign_BYTES (64) signature bytes and
    // crypto_sign_PUBLICKEYBYTES (32) key bytes. A decoded value of any other length is rejected
    // here rather than passed to it.
    if (sig.size() != crypto_sign_BYTES || pk.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    // crypto_sign_verify_detached returns 0 for a good signature and -1 for any mismatch, so the
    // comparison yields the bool.
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.constData()),
                                       reinterpret_cast<const unsigned char*>(manifest.constData()),
                                       quint64(manifest.size()),
                                       reinterpret_cast<const unsigned char*>(pk.constData())) == 0;
}
} // namespace

// All slots share one provider process started in initTestCase. The package, version and news
// number that one slot sets are therefore what later slots see; slots run in declaration order.
class tst_providerUpdate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void versionAndNews();
    void download_data();
    void download();
    void manifestVerifies();
    void tampering_data();
    void tampering();
    void keyFileAndCredentialsFromFlags();

private:
    ProviderProcess m_provider;
    // The package served for download: the 11-byte prefix plus 5000 bytes of 0x7f, 5011 bytes in
    // all. The manifest's length line must therefore read 5011.
    const QByteArray m_file = QByteArray("ELF-client-") + QByteArray(5000, '\x7f');
};

void tst_providerUpdate::initTestCase() {
    // sodium_init returns 0 on first use, 1 if already initialised and -1 on failure, hence the >=
    // 0 check. It must succeed before verifies() is called.
    QVERIFY(sodium_init() >= 0);
    // The provider starts with version 1.0.1 and no update package. versionAndNews relies on that
    // state for its expected 404 answers.
    QVERIFY(m_provider.start({QStringLiteral("--version-text"), QStringLiteral("1.0.1")}));
}

void tst_providerUpdate::versionAndNews() {
    QCOMPARE(m_provider.request("GET", "/update/version").body, QByteArray("1.0.1"));
    QCOMPARE(m_provider.request("GET", "/update/infoVersion").body, QByteArray("1"));
    // The version and news number are changed while the provider runs, and the next answers must
    // follow. A negative number comes back as "-1" and also appears in the news page.
    m_provider.setVersionText(QStringLiteral("2.4.100"));
    m_provider.setInfoNumber(-1);
    QCOMPARE(m_provider.request("GET", "/update/version").body, QByteArray("2.4.100"));
    QCOMPARE(m_provider.request("GET", "/update/infoVersion").body, QByteArray("-1"));
    QVERIFY(QString::fromUtf8(m_provider.request("GET", "/news.htm").body)
                .contains(QStringLiteral("Ausgabe Nr. -1")));
    // Without a package there is nothing to fetch, with or without credentials.
    QCOMPARE(m_provider.request("GET", "/update/velmora.exe", {}, basic("vmup", "Ladeweg")).status, 404);
    QCOMPARE(m_provider.request("GET", "/update/velmora.exe.manifest").status, 404);
}

// Only the exact user and password pass; the password is case-sensitive. An Authorization header
// with a scheme other than Basic counts as no credentials.
void tst_providerUpdate::download_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<int>("status");
    QTest::newRow("no credentials") << QByteArray("/update/velmora.exe") << Headers{} << 401;
    QTest::newRow("wrong user") << QByteArray("/update/velmora.exe") << basic("admin", "Ladeweg") << 401;
    QTest::newRow("wrong password") << QByteArray("/update/velmora.exe") << basic("vmup", "ladeweg") << 401;
    QTest::newRow("not basic") << QByteArray("/update/velmora.exe")
                               << Headers{{"Authorization", "Bearer Ladeweg"}} << 401;
    QTest::newRow("right") << QByteArray("/update/velmora.exe") << basic("vmup", "Ladeweg") << 200;
    // The same file is also served under the name without the .exe suffix.
    QTest::newRow("right, file name without .exe")
        << QByteArray("/update/velmora") << basic("vmup", "Ladeweg") << 200;
}

void tst_providerUpdate::download() {
    QFETCH(QByteArray, path);
    QFETCH(Headers, headers);
    QFETCH(int, status);
    // Each row sets the package again, so no row depends on the rows before it.
    QVERIFY(m_provider.setUpdate(m_file, QStringLiteral("1.0.2")));
    const ProviderProcess::Response r = m_provider.request("GET", path, {}, headers);
    QCOMPARE(r.status, status);
    // A refusal must announce the Basic scheme and must not carry even the first ten bytes of the
    // package.
    if (status == 401) {
        QVERIFY(r.head.contains("WWW-Authenticate: Basic realm="));
        QVERIFY(!r.body.contains(m_file.left(10)));
    } else {
        QCOMPARE(r.body, m_file);
    }
}

void tst_providerUpdate::manifestVerifies() {
    const QByteArray key = m_provider.publicKey();
    // A fixed expiry makes the whole manifest text predictable, byte for byte.
    QVERIFY(m_provider.setUpdate(m_file, QStringLiteral("1.0.2"), QStringLiteral("2031-01-02T03:04:05Z")));
    QCOMPARE(m_provider.request("GET", "/update/version").body, QByteArray("1.0.2"));
    const QByteArray manifest = m_provider.request("GET", "/update/velmora.exe.manifest").body;
    // The manifest is checked line by line: the format-2 header, product, file name without
    // suffix, version, hex SHA-256 of the package, its length (5011) and expiry. Every line, the
    // last included, ends in a newline.
    const QByteArray expected = "velmora-update-manifest 2\nproduct: Velmora\nfile: velmora\n"
                                "version: 1.0.2\nsha256: " +
                                QCryptographicHash::hash(m_file, QCryptographicHash::Sha256).toHex() +
                                "\nlength: " + QByteArray::number(m_file.size()) +
                                "\nexpires: 2031-01-02T03:04:05Z\n";
    QCOMPARE(manifest, expected);
    const QByteArray sig = m_provider.request("GET", "/update/velmora.exe.manifest.sig").body;
    // The signature file is exactly one line: Base64 text and a single trailing newline.
    QVERIFY(sig.endsWith('\n'));
    QCOMPARE(sig.count('\n'), 1);
    QVERIFY(verifies(manifest, sig, key));
    // The name without .exe returns the identical signature.
    QCOMPARE(m_provider.request("GET", "/update/velmora.manifest.sig").body, sig);
}

// Each row damages one part. A damaged signature must fail verification while the digest still
// matches the file. A damaged file keeps a good signature but no longer matches the signed digest.
void tst_providerUpdate::tampering_data() {
    QTest::addColumn<QString>("tamper");
    QTest::addColumn<bool>("signatureOk");
    QTest::addColumn<bool>("digestOk");
    QTest::newRow("signature") << QStringLiteral("sig") << false << true;
    QTest::newRow("file") << QStringLiteral("file") << true << false;
}

void tst_providerUpdate::tampering() {
    QFETCH(QString, tamper);
    QFETCH(bool, signatureOk);
    QFETCH(bool, digestOk);
    // The fourth argument names the part the provider damages when it publishes version 1.0.3.
    QVERIFY(m_provider.setUpdate(m_file, QStringLiteral("1.0.3"), QString(), tamper));
    const QByteArray manifest = m_provider.request("GET", "/update/velmora.exe.manifest").body;
    const QByteArray sig = m_provider.request("GET", "/update/velmora.exe.manifest.sig").body;
    const QByteArray file =
        m_provider.request("GET", "/update/velmora.exe", {}, basic("vmup", "Ladeweg")).body;
    QCOMPARE(verifies(manifest, sig, m_provider.publicKey()), signatureOk);
    // The digest is recomputed from the bytes actually served, in the manifest's own line format.
    // Finding it in the manifest means the signed text vouches for that file.
    const QByteArray digest = "sha256: " + QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex();
    QCOMPARE(manifest.contains(digest), digestOk);
}

void tst_providerUpdate::keyFileAndCredentialsFromFlags() {
    QTemporaryDir dir;
    // The provider binary generates its own key pair into the temporary folder and must exit with
    // code 0.
    QCOMPARE(QProcess::execute(QStringLiteral(VELMORA_BIN_DIR "/velmora-provider"),
                               {QStringLiteral("--gen-key"), dir.path()}),
             0);
    QFile secret(dir.filePath(QStringLiteral("secret.key")));
    // Masking with the group and other read bits must leave nothing, so only the owner can read
    // the secret key.
    QCOMPARE(secret.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    QFile pub(dir.filePath(QStringLiteral("public.key")));
    QVERIFY(pub.open(QIODevice::ReadOnly));
    // trimmed() keeps a trailing newline in the file from spoiling the comparison with the
    // provider's reported key.
    const QByteArray publicKey = pub.readAll().trimmed();
    QFile client(dir.filePath(QStringLiteral("velmora")));
    QVERIFY(client.open(QIODevice::WriteOnly));
    client.write(m_file);
    client.close();

    ProviderProcess other;
    QVERIFY(
        other.start({QStringLiteral("--update-file"), client.fileName(), QStringLiteral("--update-version"),
                     QStringLiteral("3.1.28"), QStringLiteral("--update-key"), secret.fileName(),
                     QStringLiteral("--update-user"), QStringLiteral("paket"),
                     QStringLiteral("--update-password"), QStringLiteral("Zugang9")}));
    // Given only the secret key file, the second provider reports the same public key that
    // --gen-key wrote.
    QCOMPARE(other.publicKey(), publicKey);
    const QByteArray manifest = other.request("GET", "/update/velmora.exe.manifest").body;
    QVERIFY(manifest.contains("version: 3.1.28\n"));
    QVERIFY(verifies(manifest, other.request("GET", "/update/velmora.exe.manifest.sig").body, publicKey));
    // The flags replace the default credentials: the old pair is refused and the new pair receives
    // the package.
    QCOMPARE(other.request("GET", "/update/velmora.exe", {}, basic("vmup", "Ladeweg")).status, 401);
    QCOMPARE(other.request("GET", "/update/velmora.exe", {}, basic("paket", "Zugang9")).body, m_file);
    // The password given as a flag must not appear in the provider's log.
    QVERIFY(!other.logText().contains(QStringLiteral("Zugang9")));
}

QTEST_GUILESS_MAIN(tst_providerUpdate)
#include "tst_providerUpdate.moc"
