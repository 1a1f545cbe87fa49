/*
 * Runs the release-sign tool as a child process and checks what it leaves behind against the
 * updater's own parsing and signature checks. A new key is made first, and its file must not be
 * readable by group or others. The public key is taken from the tool's printed output. The built
 * client is then signed into a release folder, whose manifest, copy of the client and version file
 * are compared with the client's bytes and the build's version numbers. Finally the key is made
 * readable by others, and signing with it must then fail.
 */
#include "logic/TrustAnchor.h"
#include "logic/UpdateManifest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The release step: a key made once, then a built client signed into the three files the
// updater fetches, which the updater's own checks accept with the printed public key.
class TestReleaseSign : public QObject {
    Q_OBJECT

    static QString tool() { return QStringLiteral(VELMORA_BIN_DIR "/velmora-release-sign"); }
    // A file that cannot be opened reads as empty bytes, so a missing output fails the comparison
    // that follows instead of stopping the test.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Gives -1 when the tool has not ended within 60 s, otherwise its exit code. Output is read
    // only after the tool ends, with standard error appended after standard output.
    static int run(const QStringList& args, QString* out = nullptr) {
        QProcess p;
        p.start(tool(), args);
        if (!p.waitForFinished(60000))
            return -1;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    }

private slots:
    void signsTheBuiltClient() {
        QTemporaryDir dir;
        const QString key = dir.filePath(QStringLiteral("secret.key"));
        QString out;
        // The tool's output is kept so the printed public key can be found in it.
        QCOMPARE(run({QStringLiteral("--new-key"), key}, &out), 0);
        // Masking with the group and other read bits must leave no bits set: only the owner may
        // read the key.
        QCOMPARE(QFile::permissions(key) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        // Takes the first run of non-blank characters after "public key: "; it is empty when the
        // tool printed no such line.
        const QString publicKey =
            QRegularExpression(QStringLiteral("public key: (\\S+)")).match(out).captured(1);
        QVERIFY2(!publicKey.isEmpty(), qPrintable(out));
        // A key is never overwritten.
        QCOMPARE(run({QStringLiteral("--new-key"), key}), 1);

        const QString client = QStringLiteral(VELMORA_BIN_DIR "/velmora");
        const QString release = dir.filePath(QStringLiteral("release"));
        // The release folder does not exist yet; the tool writes the manifest, its signature, the
        // client copy and the version file into it.
        QCOMPARE(run({QStringLiteral("--key"), key, QStringLiteral("--client"), client,
                      QStringLiteral("--out"), release},
                     &out),
                 0);
        const QByteArray manifestBytes = read(release + QStringLiteral("/velmora.manifest"));
        UpdateManifest manifest;
        QVERIFY(manifest.parse(manifestBytes));
        const QByteArray bytes = read(client);
        QCOMPARE(read(release + QStringLiteral("/velmora")), bytes);
        // QCryptographicHash::hash gives the 32 raw digest bytes, so this compares the parsed hash
        // as bytes, not as hex text.
        QCOMPARE(manifest.sha256(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
        QCOMPARE(manifest.length(), bytes.size());
        // Built from the build's version macros, so major 1, minor 0 and tweak 2 give "1.0.2".
        const QString version = QStringLiteral("%1.%2.%3")
                                    .arg(VELMORA_VERSION_MAJOR)
                                    .arg(VELMORA_VERSION_MINOR)
                                    .arg(VELMORA_VERSION_TWEAK);
        QCOMPARE(manifest.version(), version);
        // The version file holds exactly the version followed by one LF, with no other line end.
        QCOMPARE(read(release + QStringLiteral("/version")), version.toLatin1() + '\n');
        QCOMPARE(manifest.fileName(), QStringLiteral("velmora"));
        QCOMPARE(manifest.product(), QStringLiteral("Velmora"));
        // A week by default: a replayed old release soon stops being accepted.
        QVERIFY(manifest.expires() > QDateTime::currentDateTimeUtc().addDays(6));
        // The expiry was set while the tool ran, before this check, so it is at most seven days
        // from now; the six-day lower bound leaves room for a slow run.
        QVERIFY(manifest.expires() <= QDateTime::currentDateTimeUtc().addDays(7));
        // Checks the signature file against the manifest's exact bytes, using a trust anchor built
        // from nothing but the printed public key.
        QVERIFY(TrustAnchor::fromSetting(publicKey).verify(
            manifestBytes, read(release + QStringLiteral("/velmora.manifest.sig"))));

        // A key others can read is refused.
        QVERIFY(QFile::setPermissions(key, QFile::permissions(key) | QFileDevice::ReadOther));
        // The same arguments that succeeded above now exit with 1; only the key file's permissions
        // changed.
        QCOMPARE(run({QStringLiteral("--key"), key, QStringLiteral("--client"), client,
                      QStringLiteral("--out"), release}),
                 1);
    }
};

QTEST_GUILESS_MAIN(TestReleaseSign)
#include "tst_releaseSign.moc"
