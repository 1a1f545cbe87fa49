// velmora-release-sign: makes a release key, or signs a built client for the updater. The
// secret key lives in a file outside the source tree; only its public half goes into the build
// (VELMORA_RELEASE_PUBLIC_KEYS).
#include "logic/TrustAnchor.h"
#include "logic/UpdateManifest.h"

#include "platform/base/EmbeddedVersion.h"
#include "platform/base/FileVersionRecord.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <sodium.h>

namespace {

// Prints the error to stderr under the tool's name and returns exit status 1, so callers can
// return it directly.
int fail(const QString& text) {
    std::fprintf(stderr, "velmora-release-sign: %s\n", text.toUtf8().constData());
    return 1;
}

void say(const QString& text) {
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failure leaves
// no half-written file at the path. The permissions are set before any bytes go in. The failing
// step's error text is reported together with the path.
bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions,
               QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(permissions) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// A libsodium Ed25519 secret key contains its public key, so the public half is taken from it
// rather than stored separately.
QByteArray publicOf(const QByteArray& secret) {
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0');
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(pk.data()),
                                 reinterpret_cast<const unsigned char*>(secret.constData()));
    return pk;
}

// Refuses an existing path, so a key is never lost by being overwritten. A folder created here is
// set to owner-only access; an existing folder is left as it is.
int newKey(const QString& path) {
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("%1 exists already; a release key is never overwritten").arg(path));
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder) &&
        (!QDir().mkpath(folder) ||
         !QFile::setPermissions(folder,
                                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)))
        return fail(QStringLiteral("cannot create %1").arg(folder));
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray sk(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pk.data()),
                        reinterpret_cast<unsigned char*>(sk.data()));
    QString error;
    // Stored as one base64 line, readable and writable only by the owner (0600).
    const bool written =
        writeFile(path, sk.toBase64() + '\n', QFileDevice::ReadOwner | QFileDevice::WriteOwner, &error);
    // Cleared whether or not the write succeeded, before the result is checked.
    sodium_memzero(sk.data(), size_t(sk.size()));
    if (!written)
        return fail(error);
    say(QStringLiteral("secret key: %1").arg(path));
    say(QStringLiteral("public key: %1").arg(QString::fromLatin1(pk.toBase64())));
    return 0;
}

// Reads and checks the secret key, derives the version text from the client's file version, and
// composes and signs the manifest. It then writes the client, the manifest, its signature and the
// version text into the output folder.
int sign(const QString& keyPath, const QString& clientPath, const QString& outDir, int days) {
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(keyPath, keyFile.errorString()));
    // Any read bit for group or others refuses the key, for example mode 0644; modes 0600 and 0400
    // pass.
    if (keyFile.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther))
        return fail(QStringLiteral("%1 is readable by others; make it 0600 first").arg(keyPath));
    // Whitespace around the key, such as the newline newKey writes, is trimmed before decoding.
    // Anything that does not decode to 64 bytes is refused.
    QByteArray secret = QByteArray::fromBase64(keyFile.readAll().trimmed());
    if (secret.size() != crypto_sign_SECRETKEYBYTES)
        return fail(QStringLiteral("%1 is not a base64 Ed25519 secret key of 64 bytes").arg(keyPath));

    const FileVersionRecord record = FileVersionRecord::read(clientPath);
    if (!record.isValid())
        return fail(QStringLiteral("%1: %2").arg(clientPath, record.errorMessage()));
    const QStringList parts = record.fileVersion().split(QLatin1Char('.'));
    // What the updater compares: major, minor and the fourth part, the revision.
    const QString version = QStringLiteral("%1.%2.%3").arg(parts.value(0), parts.value(1), parts.value(3));
    QFile client(clientPath);
    if (!client.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(clientPath, client.errorString()));
    const QByteArray bytes = client.readAll();

    // The manifest names the file it is for: the updater installs it only under that name.
    const QString name = QFileInfo(clientPath).fileName();
    // The expiry is the current UTC time plus the given number of days.
    const QByteArray manifest =
        UpdateManifest::compose(name, version, bytes, QDateTime::currentDateTimeUtc().addDays(days));
    QByteArray signature(crypto_sign_BYTES, '\0');
    // A detached 64-byte signature over the exact manifest bytes; the manifest itself is written
    // unchanged beside it.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(manifest.constData()),
                         quint64(manifest.size()),
                         reinterpret_cast<const unsigned char*>(secret.constData()));
    // Derived before the secret is cleared on the next line.
    const QByteArray publicKey = publicOf(secret).toBase64();
    sodium_memzero(secret.data(), size_t(secret.size()));

    const QDir out(outDir);
    QString error;
    // Owner read and write plus read for group and others (0644); the client file also gets
    // execute bits for all (0755).
    const auto readable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // The steps stop at the first failure. Only mkpath fails without setting an error text, and
    // that case gives the generic message.
    if (!QDir().mkpath(outDir) ||
        !writeFile(out.filePath(name), bytes,
                   readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther,
                   &error) ||
        !writeFile(out.filePath(name + QStringLiteral(".manifest")), manifest, readable, &error) ||
        !writeFile(out.filePath(name + QStringLiteral(".manifest.sig")), signature.toBase64() + '\n',
                   readable, &error) ||
        !writeFile(out.filePath(QStringLiteral("version")), version.toLatin1() + '\n', readable, &error))
        return fail(error.isEmpty() ? QStringLiteral("cannot create %1").arg(outDir) : error);

    say(QStringLiteral("version %1 signed into %2").arg(version, QDir::toNativeSeparators(outDir)));
    say(QStringLiteral("public key: %1").arg(QString::fromLatin1(publicKey)));
    // Only a note: the files are written and the exit status stays 0 even when this build does not
    // accept the key.
    if (!TrustAnchor::builtInKeys().contains(QString::fromLatin1(publicKey)))
        std::fprintf(stderr,
                     "velmora-release-sign: note: this build does not trust the key; configure it "
                     "with -DVELMORA_RELEASE_PUBLIC_KEYS=%s\n",
                     publicKey.constData());
    return 0;
}

QString usage() {
    return QStringLiteral(
        "Aufruf: velmora-release-sign --new-key GEHEIMSCHLÜSSEL\n"
        "        velmora-release-sign --key GEHEIMSCHLÜSSEL --client CLIENT --out ORDNER [--expires-days N]\n"
        "\n"
        "Erzeugt einen Release-Schlüssel oder signiert einen gebauten Client für das Updateprogramm.\n"
        "\n"
        "Optionen:\n"
        "  --new-key DATEI      legt einen neuen Schlüssel an und zeigt seine öffentliche Hälfte\n"
        "  --key DATEI          der geheime Schlüssel (nur für seinen Besitzer lesbar, 0600)\n"
        "  --client DATEI       der zu signierende Client\n"
        "  --out ORDNER         Zielordner für Client, Manifest, Signatur und Versionstext\n"
        "  --expires-days N     Gültigkeit des Manifests in Tagen (Vorgabe 90)\n"
        "  -h, --help           zeigt diese Hilfe an\n"
        "  -v, --version        zeigt die Versionsnummer an\n");
}

// --help and --version, alone on the command line: answered before anything else starts.
int answerInformation(const QStringList& args) {
    // Returns -1 when the arguments are not a lone help or version flag, so main goes on to parse
    // them.
    if (args.size() != 1)
        return -1;
    if (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        std::fputs(usage().toUtf8().constData(), stdout);
        return 0;
    }
    if (args[0] == QLatin1String("--version") || args[0] == QLatin1String("-v")) {
        say(QStringLiteral("velmora-release-sign %1").arg(EmbeddedVersion::text()));
        return 0;
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // libsodium must be initialised before any key or signature call.
    if (sodium_init() < 0)
        return fail(QStringLiteral("libsodium cannot start"));
    const QStringList args = app.arguments().mid(1);
    if (const int status = answerInformation(args); status >= 0)
        return status;
    QString key, client, out, fresh;
    // Short, so that a replayed old release stops being accepted soon; releases are re-signed.
    int days = 7;
    // Arguments come in flag-value pairs. A trailing flag with no value, an unknown flag, a day
    // count that is not a number, or a day count of zero or less prints the usage and ends with
    // status 2.
    for (int i = 0; i < args.size(); ++i) {
        const QString& flag = args[i];
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "%s", usage().toUtf8().constData());
            return 2;
        }
        const QString value = args[++i];
        bool ok = true;
        if (flag == QLatin1String("--new-key"))
            fresh = value;
        else if (flag == QLatin1String("--key"))
            key = value;
        else if (flag == QLatin1String("--client"))
            client = value;
        else if (flag == QLatin1String("--out"))
            out = value;
        else if (flag == QLatin1String("--expires-days"))
            days = value.toInt(&ok);
        else
            ok = false;
        if (!ok || days <= 0) {
            std::fprintf(stderr, "%s", usage().toUtf8().constData());
            return 2;
        }
    }
    // --new-key takes precedence, and the other options are then ignored.
    if (!fresh.isEmpty())
        return newKey(fresh);
    // Signing needs all three: key, client and output folder.
    if (key.isEmpty() || client.isEmpty() || out.isEmpty()) {
        std::fprintf(stderr, "%s", usage().toUtf8().constData());
        return 2;
    }
    return sign(key, client, out, days);
}
