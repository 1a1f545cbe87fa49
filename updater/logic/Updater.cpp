/*
 * Drives one updater run from the client's file version to an installed new client. askVersion
 * reads the installed version and asks the server, and versionCheckOf turns the reply into a
 * VersionCheck, which start, checkVersion or runUpdate receive through a callback. On the update
 * path, onRunVersion checks the folder, startDownload hands the work to an UpdateDownload, and
 * onDownloaded installs the result through ClientReplacer. fail and succeed both start the client
 * before finish emits the result. The clock, ending processes, starting programs and messages all
 * go through the hooks.
 */
#include "Updater.h"

#include "ClientReplacer.h"
#include "TrustAnchor.h"
#include "UpdateDownload.h"
#include "UpdaterSettings.h"

#include "core/QuitGate.h"
#include "core/VersionNumber.h"
#include "net/FetchRequest.h"
#include "platform/base/FileVersionRecord.h"
#include "platform/base/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kTitle = QString::fromLatin1(Updater::Title);

// Malformed gets its own text; RequestFailed and any other outcome get the unreachable-server
// text.
QString userTextFor(Updater::VersionCheck::Outcome outcome) {
    if (outcome == Updater::VersionCheck::Outcome::Malformed)
        return QStringLiteral("Der Update-Server hat keine gültige Versionsangabe geliefert.\r\n"
                              "Bitte versuchen Sie es später erneut.");
    return QStringLiteral("Der Update-Server ist nicht erreichbar.\r\nBitte versuchen Sie es später erneut.");
}

// Only failed checks reach this from onRunVersion, so Newer and NotNewer never need a reason here.
QString logReasonFor(Updater::VersionCheck::Outcome outcome) {
    switch (outcome) {
    case Updater::VersionCheck::Outcome::ClientUnreadable:
        return QStringLiteral("client version unreadable");
    case Updater::VersionCheck::Outcome::Malformed:
        return QStringLiteral("server version text malformed");
    default:
        return QStringLiteral("version request failed");
    }
}

// Appended to the user texts of the no-key, download and install failures.
const QString kKeptText = QStringLiteral("\r\nDie bisherige Version bleibt installiert.");

// None and Request leave the switch and share the general download text.
QString userTextFor(UpdateDownload::Failure failure) {
    switch (failure) {
    case UpdateDownload::Failure::Check:
        return QStringLiteral("Das heruntergeladene Update ist beschädigt oder stammt nicht vom Hersteller "
                              "und wurde verworfen.");
    case UpdateDownload::Failure::OtherFile:
        return QStringLiteral("Das angebotene Update ist nicht für dieses Programm bestimmt und wurde "
                              "verworfen.");
    case UpdateDownload::Failure::Inconsistent:
        return QStringLiteral("Der Update-Server macht widersprüchliche Angaben: Die angekündigte Version "
                              "stimmt nicht mit der signierten überein.\r\nBitte versuchen Sie es später "
                              "erneut.");
    case UpdateDownload::Failure::NoKey:
        return QStringLiteral("Für Updates ist kein gültiger Herstellerschlüssel eingerichtet, mit dem sich "
                              "die Echtheit eines Updates prüfen ließe.\r\nDas Update wurde daher nicht "
                              "heruntergeladen.");
    case UpdateDownload::Failure::Expired:
        return QStringLiteral("Die Update-Informationen des Servers sind veraltet.\r\nBitte versuchen Sie "
                              "es später erneut.");
    case UpdateDownload::Failure::Cancelled:
        return QStringLiteral("Das Update wurde abgebrochen.");
    case UpdateDownload::Failure::Stalled:
        return QStringLiteral("Der Update-Server sendet seit 30 Sekunden keine Daten mehr; der Download "
                              "wurde abgebrochen.\r\nBitte versuchen Sie es später erneut.");
    case UpdateDownload::Failure::DiskFull:
        return QStringLiteral("Im Programmordner ist nicht genug Speicherplatz für das Update frei.");
    case UpdateDownload::Failure::ReadOnly:
        return QStringLiteral("Der Programmordner ist schreibgeschützt; das Update kann dort nicht "
                              "gespeichert werden.");
    case UpdateDownload::Failure::None:
    case UpdateDownload::Failure::Request:
        break;
    }
    return QStringLiteral("Das Update konnte nicht heruntergeladen werden.");
}

} // namespace

// The log is update.log in the program folder, and HTTP uses the system proxy settings.
Updater::Updater(const QString& programDir, UpdaterHooks hooks, QObject* parent)
    : QObject(parent), m_dir(programDir), m_hooks(std::move(hooks)), m_urls(programDir),
      m_log(QDir(programDir).filePath(QStringLiteral("update.log"))) {
    m_http.setAccessType(HttpClient::SystemProxy);
}

QString Updater::clientPath() const {
    return QDir(m_dir).filePath(m_urls.ExeName());
}

QString Updater::previousClientPath() const {
    return ClientReplacer(clientPath()).previousPath();
}

QString Updater::downloadPath() const {
    return QDir(m_dir).filePath(QStringLiteral("update.dat"));
}

QString Updater::logPath() const {
    return m_log.path();
}

QString Updater::fallbackLogPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/velmora/update.log");
}

// Returns true as soon as the program folder's log takes the line. Otherwise the fallback folder
// is created if needed and the line is prefixed with the program folder. Example: with a read-only
// /opt/v the fallback gets "/opt/v: Update failed: …" and m_loggedElsewhere turns true.
bool Updater::log(const QString& message) {
    // The package's files belong to dpkg: even when root runs the updater of the package's
    // installation, nothing is written beside them.
    if (!ProgramFolder::isPackageInstallation(m_dir) && m_log.append(m_hooks.now(), message))
        return true;
    const QString elsewhere = fallbackLogPath();
    QDir().mkpath(QFileInfo(elsewhere).absolutePath());
    const bool kept = UpdateLog(elsewhere).append(m_hooks.now(), m_dir + QStringLiteral(": ") + message);
    // Once set, it stays true until fail clears it.
    m_loggedElsewhere = m_loggedElsewhere || kept;
    return kept;
}

// m_download is a QPointer, so it is null when no download is under way, after onDownloaded has
// taken it, or once it has been deleted.
void Updater::cancel() {
    if (m_download)
        m_download->cancel();
}

// failure must point to a Failure; it is written only when the answer is true. Writable is the
// only answer that lets the update go on. For a package-managed folder, the log reason tells this
// installation's own package apart from another user's.
bool Updater::folderRefuses(Failure* failure) const {
    switch (ProgramFolder::check(m_dir)) {
    case ProgramFolder::Access::Writable:
        return false;
    case ProgramFolder::Access::PackageManaged:
        *failure = {ProgramFolder::isPackageInstallation(m_dir)
                        ? QStringLiteral("installed by the system package")
                        : QStringLiteral("program folder belongs to another user (a system package)"),
                    ProgramFolder::packageManagerText()};
        return true;
    case ProgramFolder::Access::ReadOnly:
        break;
    }
    *failure = {QStringLiteral("program folder is read-only"), ProgramFolder::readOnlyText(m_dir)};
    return true;
}

void Updater::startClient() {
    // A session that ends starts nothing.
    if (QuitGate::terminating())
        return;
    m_hooks.startProgram(clientPath(), m_dir);
}

void Updater::start() {
    // This runs before askVersion, which reads the version record of the file at clientPath().
    ClientReplacer(clientPath()).restoreIfMissing();
    askVersion([this](const VersionCheck& check) { emit started(startFor(check)); });
}

// Maps the check onto what the window does next. Ask comes only for a newer version in a writable
// folder. Every failure shows its message here except ClientUnreadable, whose message askVersion
// has already shown.
Updater::Start Updater::startFor(const VersionCheck& check) {
    switch (check.outcome) {
    case VersionCheck::Outcome::Newer: {
        // Told before the question, so that nobody downloads what cannot be installed.
        Failure refused;
        if (!folderRefuses(&refused))
            return Start::Ask;
        log(QStringLiteral("Update not possible: ") + refused.reason);
        m_hooks.message(UpdaterHooks::Icon::Information, kTitle, refused.userText);
        return Start::Quit;
    }
    case VersionCheck::Outcome::NotNewer:
        return Start::NoUpdate;
    case VersionCheck::Outcome::ClientUnreadable:
        return Start::Quit; // the version record has said why
    case VersionCheck::Outcome::RequestFailed:
    case VersionCheck::Outcome::Malformed:
        break;
    }
    m_hooks.message(UpdaterHooks::Icon::Critical, kTitle, userTextFor(check.outcome));
    return Start::Quit;
}

void Updater::checkVersion() {
    askVersion([this](const VersionCheck& check) { emit versionChecked(check); });
}

// When the record cannot be read, the callback runs at once, before askVersion returns. Otherwise
// it runs later, when the server's reply arrives.
void Updater::askVersion(std::function<void(const VersionCheck&)> then) {
    VersionCheck check;
    const FileVersionRecord record = FileVersionRecord::read(clientPath());
    if (!record.isValid()) {
        m_hooks.message(UpdaterHooks::Icon::NoIcon, kTitle, record.errorMessage());
        check.outcome = VersionCheck::Outcome::ClientUnreadable;
        then(check);
        return;
    }
    // Major, minor and revision: the third part of a file version is not used.
    const QStringList parts = record.fileVersion().split(QLatin1Char('.'));
    check.installed =
        VersionNumber::fromParts(parts.value(0).toInt(), parts.value(1).toInt(), parts.value(3).toInt());

    FetchRequest* request = m_http.get(m_urls.CheckVersion());
    // The partly filled check is captured by value, so the reply is judged against the installed
    // number read here.
    connect(request, &FetchRequest::finished, this,
            [check, then](const FetchResult& reply) mutable { then(versionCheckOf(check, reply)); });
}

// Only an ok reply with status 200 is read. The comparison is strict, so an announced version
// equal to or older than the installed one is NotNewer.
Updater::VersionCheck Updater::versionCheckOf(VersionCheck check, const FetchResult& reply) {
    if (!reply.ok || reply.status != 200) {
        check.outcome = VersionCheck::Outcome::RequestFailed;
        return check;
    }
    check.serverText = reply.text();
    if (!VersionNumber::parseServerText(check.serverText.trimmed(), &check.announced)) {
        check.outcome = VersionCheck::Outcome::Malformed;
        return check;
    }
    check.outcome =
        check.installed < check.announced ? VersionCheck::Outcome::Newer : VersionCheck::Outcome::NotNewer;
    return check;
}

// m_loggedElsewhere is cleared first, so the hint about the fallback file appears only when this
// line went there. An empty user text means the user was told already, and then no message is
// shown, not even the hint. The client is started in every case.
Updater::Result Updater::fail(const Failure& failure) {
    m_loggedElsewhere = false;
    const bool logged = log(QStringLiteral("Update failed: ") + failure.reason);
    QString text = failure.userText;
    if (!text.isEmpty() && logged && m_loggedElsewhere)
        text += QStringLiteral("\r\nDer Grund ist in %1 vermerkt.")
                    .arg(QDir::toNativeSeparators(fallbackLogPath()));
    if (!text.isEmpty())
        m_hooks.message(UpdaterHooks::Icon::Critical, kTitle, text);
    startClient();
    return Result::Failed;
}

void Updater::runUpdate() {
    log(QStringLiteral("Searching Updates..."));
    askVersion([this](const VersionCheck& check) { onRunVersion(check); });
}

// The order of the checks matters: a failed check ends the run first, then no update, then a
// refusing folder, then a pending termination. Only after all of these does a download begin,
// framed by progressStarted and progressStopped.
void Updater::onRunVersion(const VersionCheck& check) {
    if (check.failed()) {
        // For ClientUnreadable, askVersion has already shown the record's error, so the failure
        // carries no user text.
        const bool told = check.outcome == VersionCheck::Outcome::ClientUnreadable;
        return finish(fail({logReasonFor(check.outcome), told ? QString() : userTextFor(check.outcome)}));
    }
    if (check.outcome != VersionCheck::Outcome::Newer) {
        log(QStringLiteral("No Update found."));
        return finish(succeed(Result::NoUpdate));
    }
    Failure refused;
    if (folderRefuses(&refused))
        return finish(fail(refused));
    // The signal came while the server was asked: nothing is fetched any more.
    if (QuitGate::terminating())
        return finish(fail({QStringLiteral("ended by a signal"), QString()}));
    emit progressStarted();
    Failure failure;
    // On success the run continues in onDownloaded. When the download cannot start, the progress
    // is stopped here, because onDownloaded will not run.
    if (!startDownload(check, &failure)) {
        emit progressStopped();
        finish(fail(failure));
    }
}

// Used for both Updated and NoUpdate; the client is started after the message.
Updater::Result Updater::succeed(Result result) {
    m_hooks.message(UpdaterHooks::Icon::Information, kTitle,
                    QStringLiteral("Das Update wurde durchgeführt."));
    startClient();
    return result;
}

void Updater::finish(Result result) {
    emit finished(result);
}

// Fills the request from the version check, the settings and the hooks' clock. It then needs a
// valid trust anchor before anything is fetched.
bool Updater::startDownload(const VersionCheck& check, Failure* failure) {
    log(QStringLiteral("Update found"));
    log(QStringLiteral("Update start..."));

    qint32 highest = 0;
    VersionNumber::parseServerText(UpdaterSettings::highestAcceptedVersion(), &highest);
    UpdateDownload::Request request;
    request.url = m_urls.Update();
    request.user = UpdaterSettings::downloadUser();
    request.password = UpdaterSettings::downloadPassword();
    request.downloadPath = downloadPath();
    request.clientFileName = m_urls.ExeName();
    // The trimmed announcement is the same text that versionCheckOf parsed.
    request.announcedText = check.serverText.trimmed();
    request.installedNumber = check.installed;
    request.announcedNumber = check.announced;
    request.highestAcceptedNumber = highest;
    request.nowUtc = m_hooks.now().toUTC();
    request.stallMs = m_stallMs;
    const TrustAnchor anchor = TrustAnchor::load(UpdaterSettings::trustedKeys(), m_dir);
    if (!anchor.isValid()) {
        // Without a key nothing could be checked, so nothing is fetched; a leftover of an
        // interrupted run goes all the same.
        QFile::remove(downloadPath());
        *failure = {anchor.state() == TrustAnchor::State::NoKey
                        ? QStringLiteral("no trusted key configured")
                        : QStringLiteral("no valid trusted key configured (%1)").arg(anchor.origin()),
                    userTextFor(UpdateDownload::Failure::NoKey) + kKeptText};
        return false;
    }
    // Parented to the updater; onDownloaded takes it out of m_download and deletes it later.
    m_download = new UpdateDownload(m_http, anchor, this);
    connect(m_download, &UpdateDownload::finished, this, &Updater::onDownloaded);
    m_download->start(request);
    return true;
}

void Updater::onDownloaded(bool downloaded) {
    UpdateDownload* download = m_download;
    // Cleared at once, so a cancel from now on no longer reaches this download.
    m_download = nullptr;
    Failure failure;
    bool installed = false;
    if (downloaded)
        installed = install(*download, &failure);
    else
        failure = {download->reason(), userTextFor(download->failure()) + kKeptText};
    // Not before: ending the running clients lets events run, a deferred delete among them.
    download->deleteLater();
    emit progressStopped();
    // fail or succeed starts the client before finished is emitted.
    finish(installed ? succeed(Result::Updated) : fail(failure));
}

// replaceWith calls the hook that ends the running clients of this path. On failure the downloaded
// file is removed, so no update.dat is left behind.
bool Updater::install(const UpdateDownload& download, Failure* failure) {
    const QString client = clientPath();
    if (!ClientReplacer(client).replaceWith(downloadPath(), [&] { m_hooks.endProcesses(client); })) {
        QFile::remove(downloadPath());
        *failure = {QStringLiteral("client file could not be replaced"),
                    QStringLiteral("Das Update konnte nicht installiert werden.") + kKeptText};
        return false;
    }
    // Recorded only after a successful replacement, so a failed install does not raise the version
    // that later updates must exceed.
    UpdaterSettings::setHighestAcceptedVersion(download.manifest().version());
    log(QStringLiteral("Update done!"));
    // The signed version, not the version text: that is what now lies in the program folder.
    log(QStringLiteral("Version is now: ") + download.manifest().version());
    // LastUpdate uses the same local date form as the log lines.
    UpdaterSettings::writeLastUpdate(UpdateLog::generalDate(m_hooks.now()));
    return true;
}
