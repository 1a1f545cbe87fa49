/*
 * Turns the provider's command-line arguments into a ProviderConfig, or into a German error
 * message. The constructor declares every option once. parse() resets the config to its defaults,
 * lets QCommandLineParser split the arguments, rejects unknown options and positional arguments,
 * records the help and version requests, and then hands over to readValues(). readValues()
 * range-checks each numeric value, rejects flag combinations that do not fit together, and copies
 * the other values unchanged. The first problem found stops the parse and is kept for error(), and
 * config() then holds whatever was read up to that point.
 */
#include "ProviderCommandLine.h"

#include <QDir>
#include <QStandardPaths>

namespace {
// Fails for text that is not a whole number and for values outside low..high; *out is written only
// on success, so on failure the caller's target keeps its old value.
bool toInt(const QString& text, int low, int high, int* out) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    *out = v;
    return true;
}

QCommandLineOption flag(const QString& name, const QString& help) {
    return QCommandLineOption(name, help);
}
// The value name is the placeholder that the help text shows after the option, as in "--port <n>".
QCommandLineOption valued(const QString& name, const QString& value, const QString& help) {
    return QCommandLineOption(name, help, value);
}
} // namespace

ProviderCommandLine::ProviderCommandLine() {
    m_parser.setApplicationDescription(QStringLiteral(
        "Lokaler Ersatz für den Dienst des SMS-Anbieters: beantwortet die Anfragen des Clients, "
        "verwaltet Konten, Guthaben, Telefonbuch, Gruppen und Aufträge in SQLite."));
    // Help and version are declared as ordinary options, so parse() only records them and the
    // caller reads helpRequested() and versionRequested(). Only "fault" is read with values() and
    // may be repeated.
    m_parser.addOptions({
        QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                           QStringLiteral("Zeigt diese Hilfe an.")),
        QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                           QStringLiteral("Zeigt die Versionsnummer an.")),
        valued(QStringLiteral("data"), QStringLiteral("ordner"),
               QStringLiteral("Datenordner (Vorgabe ~/.local/share/velmora-provider)")),
        valued(QStringLiteral("listen"), QStringLiteral("adresse"),
               QStringLiteral("Adresse, auf der gelauscht wird (Vorgabe 127.0.0.1)")),
        valued(QStringLiteral("port"), QStringLiteral("n"), QStringLiteral("Port (Vorgabe 0: ein freier)")),
        valued(QStringLiteral("tls-cert"), QStringLiteral("datei"),
               QStringLiteral("Zertifikat (PEM, mit Kette) für HTTPS auf einem zweiten, freien Port")),
        valued(QStringLiteral("tls-key"), QStringLiteral("datei"),
               QStringLiteral("privater Schlüssel (PEM) zum Zertifikat von --tls-cert")),
        flag(QStringLiteral("demo"), QStringLiteral("legt das Demo-Konto mit Kontakten und einer Gruppe an")),
        valued(QStringLiteral("demo-password"), QStringLiteral("kennwort"),
               QStringLiteral("Kennwort des Demo-Kontos (Vorgabe: einmal je Datenordner erzeugt)")),
        flag(QStringLiteral("record"),
             QStringLiteral("hält die Anfragen für GET /admin/requests im Speicher")),
        flag(QStringLiteral("quiet"), QStringLiteral("kein Anfrageprotokoll auf stderr")),
        valued(QStringLiteral("version-text"), QStringLiteral("text"),
               QStringLiteral("Antwort der Versionsadresse (z. B. 1.0.1)")),
        valued(QStringLiteral("info-number"), QStringLiteral("n"), QStringLiteral("Antwort der News-Nummer")),
        valued(QStringLiteral("update-file"), QStringLiteral("datei"),
               QStringLiteral("die Client-Datei, die als Update angeboten wird")),
        valued(QStringLiteral("update-version"), QStringLiteral("text"),
               QStringLiteral("Version im Update-Manifest (Vorgabe: der Versionstext)")),
        valued(QStringLiteral("update-key"), QStringLiteral("datei"),
               QStringLiteral("geheimer Ed25519-Schlüssel (base64), der das Manifest signiert")),
        valued(
            QStringLiteral("demo-update"), QStringLiteral("client"),
            QStringLiteral("bietet CLIENT mit um eins erhöhter Revision an, signiert mit einem Schlüssel im "
                           "Datenordner, dem die Installation neben CLIENT vertraut (trusted-update-keys)")),
        valued(QStringLiteral("update-user"), QStringLiteral("name"),
               QStringLiteral("Benutzer der Update-Anmeldung (Vorgabe vmup)")),
        valued(QStringLiteral("update-password"), QStringLiteral("kennwort"),
               QStringLiteral("Kennwort der Update-Anmeldung (Vorgabe Ladeweg)")),
        valued(QStringLiteral("update-expiry-days"), QStringLiteral("n"),
               QStringLiteral("Gültigkeit des Manifests in Tagen (Vorgabe 7)")),
        valued(
            QStringLiteral("fault"), QStringLiteral("adresse=art"),
            QStringLiteral("delay:MS | noanswer | reset | closeafter | resetafter | huge:BYTES | garbage | "
                           "status:CODE | reply:TEXT (mehrfach möglich)")),
        valued(QStringLiteral("max-body"), QStringLiteral("bytes"),
               QStringLiteral("größter angenommener Anfragerumpf (Vorgabe 1048576)")),
        valued(QStringLiteral("read-timeout-ms"), QStringLiteral("n"),
               QStringLiteral("so lange darf eine begonnene Anfrage stocken (Vorgabe 10000)")),
        valued(QStringLiteral("write-oem"), QStringLiteral("ordner"),
               QStringLiteral("schreibt ORDNER/oem.inf mit allen Adressen auf diesen Dienst")),
        valued(QStringLiteral("gen-key"), QStringLiteral("ordner"),
               QStringLiteral("schreibt secret.key und public.key in ORDNER und endet")),
    });
}

bool ProviderCommandLine::fail(const QString& message) {
    m_error = message;
    return false;
}

bool ProviderCommandLine::parse(const QStringList& arguments) {
    // Starting from a fresh ProviderConfig means that a second parse() keeps nothing from the
    // first. The data folder default is built here because it depends on the platform's data
    // location.
    m_config = ProviderConfig();
    m_config.dataDir = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                           .filePath(QStringLiteral("velmora-provider"));
    if (!m_parser.parse(arguments)) {
        if (!m_parser.unknownOptionNames().isEmpty()) {
            // QCommandLineParser reports names without dashes: "x" is shown as "-x" and "colour"
            // as "--colour", matching how each was most likely typed.
            const QString name = m_parser.unknownOptionNames().constFirst();
            return fail(QStringLiteral("Unbekannte Option „%1%2“.")
                            .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name));
        }
        return fail(m_parser.errorText());
    }
    if (!m_parser.positionalArguments().isEmpty())
        return fail(
            QStringLiteral("Unerwartetes Argument „%1“.").arg(m_parser.positionalArguments().constFirst()));
    m_help = m_parser.isSet(QStringLiteral("help"));
    m_version = m_parser.isSet(QStringLiteral("version"));
    // readValues() runs even when help or version was asked for, so "--help --port abc" still
    // fails on the port.
    return readValues();
}

bool ProviderCommandLine::readValues() {
    auto has = [this](const char* name) { return m_parser.isSet(QString::fromLatin1(name)); };
    auto value = [this](const char* name) { return m_parser.value(QString::fromLatin1(name)); };
    // One scratch integer is shared by the range checks whose result is converted or stored
    // elsewhere.
    int n = 0;
    m_config.demo = has("demo");
    m_config.record = has("record");
    m_config.quiet = has("quiet");
    if (has("data"))
        m_config.dataDir = value("data");
    // setAddress() accepts only IP literals, so "--listen localhost" fails while "--listen ::1"
    // passes.
    if (has("listen") && !m_config.listenAddress.setAddress(value("listen")))
        return fail(QStringLiteral("--listen: keine Adresse: %1").arg(value("listen")));
    if (has("port")) {
        // 0 is allowed and means any free port.
        if (!toInt(value("port"), 0, 65535, &n))
            return fail(QStringLiteral("--port: kein Port: %1").arg(value("port")));
        m_config.port = quint16(n);
    }
    // Exactly one of the two is an error. Reading an option that was not given yields an empty
    // string, so both files stay empty when neither is set.
    if (has("tls-cert") != has("tls-key"))
        return fail(QStringLiteral("--tls-cert und --tls-key gehören zusammen"));
    m_config.tlsCertFile = value("tls-cert");
    m_config.tlsKeyFile = value("tls-key");
    if (has("demo-password"))
        m_config.demoPassword = value("demo-password");
    if (has("version-text"))
        m_config.versionText = value("version-text");
    if (has("info-number")) {
        // The value is only checked as a 16-bit number; the text is stored as it was typed, not
        // the parsed integer.
        if (!toInt(value("info-number"), -32768, 32767, &n))
            return fail(QStringLiteral("--info-number: keine 16-Bit-Zahl: %1").arg(value("info-number")));
        m_config.infoNumber = value("info-number");
    }
    if (has("update-file"))
        m_config.updateFile = value("update-file");
    if (has("update-version"))
        m_config.updateVersion = value("update-version");
    if (has("update-key"))
        m_config.updateKeyFile = value("update-key");
    if (has("demo-update"))
        m_config.demoUpdateClient = value("demo-update");
    // The demo update builds its own package and signing key, so an explicit package or key on the
    // same command line is refused.
    if (!m_config.demoUpdateClient.isEmpty() &&
        (!m_config.updateFile.isEmpty() || !m_config.updateKeyFile.isEmpty()))
        return fail(
            QStringLiteral("--demo-update erzeugt sein eigenes Update; --update-file und --update-key "
                           "entfallen dann"));
    if (has("update-user"))
        m_config.updateUser = value("update-user");
    if (has("update-password"))
        m_config.updatePassword = value("update-password");
    // Negative days are accepted, down to -36500; the service adds them to the current time, so
    // such a manifest has already expired.
    if (has("update-expiry-days") &&
        !toInt(value("update-expiry-days"), -36500, 36500, &m_config.updateExpiryDays))
        return fail(QStringLiteral("--update-expiry-days: keine Zahl: %1").arg(value("update-expiry-days")));
    // Every --fault given, in order. Their format is checked later, when the service applies the
    // configuration.
    m_config.faults = m_parser.values(QStringLiteral("fault"));
    if (has("max-body")) {
        // 1 << 30 caps the request body at 1073741824 bytes.
        if (!toInt(value("max-body"), 1, 1 << 30, &n))
            return fail(QStringLiteral("--max-body: keine Größe: %1").arg(value("max-body")));
        m_config.limits.maxBodyBytes = n;
    }
    if (has("read-timeout-ms") &&
        !toInt(value("read-timeout-ms"), 1, 3600 * 1000, &m_config.limits.readTimeoutMs))
        return fail(QStringLiteral("--read-timeout-ms: keine Zeit: %1").arg(value("read-timeout-ms")));
    if (has("write-oem"))
        m_config.oemDir = value("write-oem");
    if (has("gen-key"))
        m_config.genKeyDir = value("gen-key");
    return true;
}
