/*
 * Assembles the provider from its parts and drives it. The constructor wires the account
 * directory, SMS gateway, account, page, update and admin handlers to one shared store and
 * password hasher. start() opens the store, writes a fresh admin token, applies the command-line
 * settings, optionally seeds the demo account, starts the plain listener and an optional TLS
 * listener, and writes oem.inf last, because that file needs the port actually bound. Each request
 * goes through handle(), which gates /admin/, maps the path to an endpoint name, records the
 * request, applies any configured fault, routes it to a handler and logs one line to stderr.
 */
#include "ProviderService.h"

#include "AdminHandler.h"
#include "DemoUpdate.h"
#include "EndpointTable.h"
#include "HtmlPage.h"
#include "HttpListener.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <QCryptographicHash>

#include <cstdio>
#include <sodium.h>

namespace {
// The query with every secret replaced, and bytes that would garble a log line escaped.
QByteArray loggableTarget(const QByteArray& target) {
    // Parameter names are compared after lowercasing, so "Kennwort=x" is masked as well; a piece
    // without "=" is left as it is.
    static const QList<QByteArray> secrets = {"kennwort", "passwort", "password", "sitzung", "token"};
    const int q = target.indexOf('?');
    QByteArray out = q < 0 ? target : target.left(q);
    if (q >= 0) {
        QList<QByteArray> pieces = target.mid(q + 1).split('&');
        for (QByteArray& p : pieces) {
            const int eq = p.indexOf('=');
            if (eq >= 0 && secrets.contains(p.left(eq).toLower()))
                p = p.left(eq + 1) + "***";
        }
        out += '?' + pieces.join('&');
    }
    QByteArray clean;
    for (char c : out) {
        const unsigned char b = static_cast<unsigned char>(c);
        // Control bytes and non-ASCII bytes become "%" plus two uppercase hex digits, so a newline
        // is written as "%0A" and cannot split the log line.
        if (b < 0x20 || b >= 0x7F)
            clean += '%' + QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        else
            clean += c;
    }
    // The cut happens after escaping, so a logged target never exceeds 300 bytes.
    return clean.left(300);
}
} // namespace

ProviderService::ProviderService(const ProviderConfig& config, QObject* parent)
    : QObject(parent), m_config(config), m_accounts(m_store, m_hashes), m_gateway(m_accounts),
      m_accountHandler(m_accounts, QDir(config.dataDir).filePath(QStringLiteral("mailbox"))),
      m_pages(m_accounts), m_updates(m_store, config.updateUser, config.updatePassword),
      m_admin(new AdminHandler(*this)) {
    // With recording off, requests are not kept for GET /admin/requests.
    m_recorder.setEnabled(config.record);
}

ProviderService::~ProviderService() = default;

bool ProviderService::start() {
    if (!m_store.open(m_config.dataDir)) {
        m_error =
            QStringLiteral("cannot open the data folder %1: %2").arg(m_config.dataDir, m_store.errorString());
        return false;
    }
    // The token exists before any listener starts, and adminAllowed() refuses everything while it
    // is empty.
    if (!writeAdminToken() || !applyConfig())
        return false;
    if (m_config.demo && !seedDemo())
        return false;
    // The listener is created only after the store, configuration and demo data are ready, so no
    // request is served in a half-prepared state. It is parented to this object, which owns it.
    m_listener = new HttpListener(this, m_config.limits, this);
    if (!m_listener->listen(m_config.listenAddress, m_config.port)) {
        m_error = QStringLiteral("cannot listen on %1:%2: %3")
                      .arg(m_config.listenAddress.toString())
                      .arg(m_config.port)
                      .arg(m_listener->errorString());
        return false;
    }
    if (!m_config.tlsCertFile.isEmpty()) {
        m_tlsListener = new HttpListener(this, m_config.limits, this);
        if (!m_tlsListener->useTls(m_config.tlsCertFile, m_config.tlsKeyFile, &m_error))
            return false;
        // The TLS listener uses the same address but always a free port of its own.
        if (!m_tlsListener->listen(m_config.listenAddress, 0)) {
            m_error = QStringLiteral("cannot listen for TLS: %1").arg(m_tlsListener->errorString());
            return false;
        }
    }
    // Written only after listening, because oemInf() takes the port that was actually bound, which
    // is unknown beforehand when --port is 0.
    if (!m_config.oemDir.isEmpty() && !writeOemInf(m_config.oemDir, &m_error))
        return false;
    return true;
}

bool ProviderService::applyConfig() {
    if (!m_config.versionText.isEmpty())
        m_updates.setVersionText(m_config.versionText);
    if (!m_config.infoNumber.isEmpty())
        m_updates.setInfoNumber(m_config.infoNumber);
    for (const QString& f : m_config.faults) {
        const int eq = f.indexOf(QLatin1Char('='));
        // A fault reads "Endpoint=mode", for example "SendSMS=delay:500". A missing "=" or an
        // empty name (eq <= 0), an unknown endpoint, or a mode that m_faults refuses all stop the
        // start.
        if (eq <= 0 || !EndpointTable::isKnown(f.left(eq)) || !m_faults.set(f.left(eq), f.mid(eq + 1))) {
            m_error = QStringLiteral("--fault: not understood: %1").arg(f);
            return false;
        }
    }
    if (!m_config.demoUpdateClient.isEmpty() &&
        !DemoUpdate::prepare(m_config.demoUpdateClient, m_config.dataDir, m_config.updateExpiryDays, m_store,
                             m_updates, &m_error))
        return false;
    if (!m_config.updateKeyFile.isEmpty() &&
        !m_updates.signer().loadSecretKey(m_config.updateKeyFile, &m_error))
        return false;
    if (!m_config.updateFile.isEmpty()) {
        QFile f(m_config.updateFile);
        if (!f.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("--update-file: %1: %2").arg(m_config.updateFile, f.errorString());
            return false;
        }
        // Without --update-version the package carries the version text already set on the update
        // handler, which may come from --version-text above.
        const QString version =
            m_config.updateVersion.isEmpty() ? m_updates.versionText() : m_config.updateVersion;
        // The whole file is held in memory, and the manifest expires updateExpiryDays after the
        // current UTC time.
        m_updates.setPackage(QFileInfo(m_config.updateFile).fileName(), f.readAll(), version,
                             QDateTime::currentDateTimeUtc().addDays(m_config.updateExpiryDays));
    }
    return true;
}

bool ProviderService::writeAdminToken() {
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    // 32 random bytes give a 64-character hex token, and the raw bytes are wiped afterwards. Every
    // start makes a new token, so a token from an earlier run stops working.
    m_adminToken = QByteArray(reinterpret_cast<const char*>(raw), sizeof raw).toHex();
    sodium_memzero(raw, sizeof raw);
    QSaveFile file(QDir(m_config.dataDir).filePath(QLatin1String(AdminTokenFile)));
    // QSaveFile writes to a temporary file and replaces the real one only on commit(). The
    // owner-only permissions are set before the token is written, and the length check includes
    // the newline.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         file.write(m_adminToken + '\n') == m_adminToken.size() + 1 && file.commit();
    if (!written)
        m_error = QStringLiteral("cannot write the admin token into %1: %2")
                      .arg(m_config.dataDir, file.errorString());
    return written;
}

bool ProviderService::adminAllowed(const HttpRequest& request) const {
    // Only connections from the loopback address are considered at all; any other peer is refused
    // whatever header it sends.
    if (!request.peer.isLoopback() || m_adminToken.isEmpty())
        return false;
    // Digests of equal length, compared in constant time.
    const QByteArray given =
        QCryptographicHash::hash(request.header("x-admin-token"), QCryptographicHash::Sha256);
    const QByteArray expected = QCryptographicHash::hash(m_adminToken, QCryptographicHash::Sha256);
    return sodium_memcmp(given.constData(), expected.constData(), size_t(given.size())) == 0;
}

bool ProviderService::seedDemo() {
    // The demo password stays the same for a data folder, so a client that stored it keeps working.
    QFile kept(QDir(m_config.dataDir).filePath(QStringLiteral("demo-password")));
    // Precedence: --demo-password, then the password kept in the data folder, then a newly
    // generated one.
    m_demoPassword = m_config.demoPassword;
    if (m_demoPassword.isEmpty() && kept.open(QIODevice::ReadOnly))
        m_demoPassword = QString::fromUtf8(kept.readAll()).trimmed();
    kept.close();
    if (m_demoPassword.isEmpty())
        m_demoPassword = PasswordHash::generate();
    // The chosen password is written back every time, so a password given once with
    // --demo-password becomes the kept one for later runs. A failed write is not treated as an
    // error.
    QSaveFile keep(kept.fileName());
    if (keep.open(QIODevice::WriteOnly)) {
        keep.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        keep.write(m_demoPassword.toUtf8() + '\n');
        keep.commit();
    }
    const qint64 id = m_accounts.upsert(demoEmail(), m_demoPassword, 500);
    // upsert() returning 0 is its failure signal.
    if (id == 0) {
        m_error = QStringLiteral("cannot create the demo account");
        return false;
    }
    const struct {
        const char* name;
        const char* number;
        bool isPublic;
    } contacts[] = {
        {"Anna Beispiel", "00491701234567", false}, {"Bernd Muster", "00491609876543", false},
        {"Clara Probe", "00436641234567", false},   {"Dieter Schweizer", "0041791234567", false},
        {"Emma Weltweit", "0033612345678", true},
    };
    for (const auto& c : contacts)
        m_store.addContact(
            id, {0, QString::fromUtf8(c.name), QString::fromLatin1(c.number), !c.isPublic, c.isPublic});
    // The demo group is created only while the account has no groups, so a restart does not add a
    // second one. The lines follow createGroup()'s "name;number;free1;free2;" format.
    if (m_store.groups(id).isEmpty())
        PageHandler::createGroup(m_store, id, QStringLiteral("Kunden"),
                                 {QStringLiteral("Anna Beispiel;00491701234567;Montag;10 Uhr;"),
                                  QStringLiteral("Bernd Muster;00491609876543;Dienstag;14 Uhr;"),
                                  QStringLiteral("Clara Probe;00436641234567;Mittwoch;9 Uhr;")});
    return true;
}

QString ProviderService::baseUrl() const {
    return listenerUrl(m_listener);
}

QString ProviderService::tlsBaseUrl() const {
    return listenerUrl(m_tlsListener);
}

int ProviderService::tlsHandshakes() const {
    return m_tlsListener ? m_tlsListener->handshakes() : 0;
}

QString ProviderService::listenerUrl(const HttpListener* listener) {
    // Empty before start(), and for the TLS address when no certificate was given.
    if (!listener)
        return {};
    QString host = listener->address().toString();
    if (listener->address().protocol() == QAbstractSocket::IPv6Protocol)
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return QStringLiteral("%1://%2:%3")
        .arg(listener->isTls() ? QLatin1String("https") : QLatin1String("http"), host)
        .arg(listener->port());
}

QByteArray ProviderService::oemInf() const {
    QByteArray out =
        "; Written by velmora-provider: every service address points at the local stand-in.\n[URLs]\n";
    const QString base = baseUrl();
    for (const QString& name : EndpointTable::names()) {
        const QString path = EndpointTable::builtInPath(name);
        out += name.toLatin1() + '=' + (base + (path == QLatin1String("/") ? QString() : path)).toLatin1() +
               '\n';
    }
    return out;
}

bool ProviderService::writeOemInf(const QString& folder, QString* error) const {
    QSaveFile f(QDir(folder).filePath(QStringLiteral("oem.inf")));
    // The folder is created first; a failure there and a failure to open the file give the same
    // message.
    if (!QDir().mkpath(folder) || !f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write oem.inf into %1: %2").arg(folder, f.errorString());
        return false;
    }
    // Beside the programs, for whoever runs them; only the data folder is private.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                     QFileDevice::ReadOther);
    f.write(oemInf());
    if (!f.commit()) {
        *error = QStringLiteral("cannot write oem.inf into %1: %2").arg(folder, f.errorString());
        return false;
    }
    return true;
}

HttpReply ProviderService::route(const QString& endpoint, const HttpRequest& request) {
    // Names are compared in order, and a name that matches nothing here gets the home page.
    if (endpoint == QLatin1String("SendSMS"))
        return m_gateway.send(request);
    if (endpoint == QLatin1String("CronSMS"))
        return m_gateway.schedule(request);
    if (endpoint == QLatin1String("SmsCount"))
        return m_accountHandler.balance(request);
    if (endpoint == QLatin1String("CheckUser"))
        return m_accountHandler.checkUser(request);
    if (endpoint == QLatin1String("CreateUser"))
        return m_accountHandler.createUser(request);
    if (endpoint == QLatin1String("CheckVersion"))
        return m_updates.version(request);
    if (endpoint == QLatin1String("CheckInfo"))
        return m_updates.info(request);
    if (endpoint == QLatin1String("Update"))
        return m_updates.download(request);
    if (endpoint == QLatin1String("UpdateManifest"))
        return m_updates.manifest(request,
                                  EndpointTable::updateKind(request.path()) == QLatin1String("signature"));
    if (endpoint == QLatin1String("Phonebook"))
        return m_pages.phonebook(request);
    if (endpoint == QLatin1String("WebGroup"))
        return m_pages.groups(request);
    if (endpoint == QLatin1String("WebGroupDir"))
        return m_pages.groupFile(request);
    if (endpoint == QLatin1String("BuyCredits"))
        return m_pages.shop(request);
    if (endpoint == QLatin1String("EditCronSMS"))
        return m_pages.jobs(request);
    if (endpoint == QLatin1String("AGB"))
        return m_pages.terms(request);
    if (endpoint == QLatin1String("News"))
        return m_pages.news(request, m_updates.infoNumber());
    if (endpoint == QLatin1String("Helppage"))
        return m_pages.help(request);
    return m_pages.home(request);
}

HttpReply ProviderService::handle(const HttpRequest& request) {
    const QByteArray path = request.path();
    // Admin paths are checked before the endpoint table, so they are never recorded, never receive
    // faults and never reach route().
    if (path.startsWith("/admin/")) {
        const HttpReply reply =
            adminAllowed(request)
                ? m_admin->handle(request)
                : HttpReply::text(403, QStringLiteral("Fehler: Nur von diesem Rechner aus und mit dem "
                                                      "Verwaltungsschlüssel erlaubt."));
        log(request, QStringLiteral("admin"), reply, QString());
        return reply;
    }
    const QString endpoint = EndpointTable::endpointFor(path);
    // Unknown paths get a 404 page and are logged, but not recorded.
    if (endpoint.isEmpty()) {
        const HttpReply reply =
            HttpReply::html(404, HtmlPage::page(QStringLiteral("Nicht gefunden"),
                                                QStringLiteral("<p>Diese Seite gibt es nicht.</p>")));
        log(request, QStringLiteral("-"), reply, QString());
        return reply;
    }
    // Recording happens before any fault, so a request that receives a fault still shows up in the
    // recorder.
    m_recorder.record(endpoint, {request.target, request.raw, request.body});
    const QString fault = m_faults.take(endpoint);
    HttpReply reply;
    // Without a fault, or with one that still needs a real answer, the handler runs. Otherwise the
    // fault starts from a default HttpReply.
    if (fault.isEmpty() || FaultTable::processesRequest(fault))
        reply = route(endpoint, request);
    if (!fault.isEmpty())
        FaultTable::apply(fault, &reply);
    log(request, endpoint, reply,
        fault.isEmpty()
            ? QString()
            : QStringLiteral("fault=") + QString::fromLatin1(loggableTarget(fault.left(40).toUtf8())));
    return reply;
}

// Answers a request refused before handle() with a plain-text status. It is still recorded when
// its path names an endpoint, no fault is applied, and the log line carries the note "refused".
HttpReply ProviderService::reject(const HttpRequest& request, int status, const QString& reason) {
    const QString endpoint = EndpointTable::endpointFor(request.path());
    if (!endpoint.isEmpty())
        m_recorder.record(endpoint, {request.target, request.raw, request.body});
    const HttpReply reply = HttpReply::text(status, reason);
    log(request, endpoint.isEmpty() ? QStringLiteral("-") : endpoint, reply, QStringLiteral("refused"));
    return reply;
}

void ProviderService::log(const HttpRequest& request, const QString& endpoint, const HttpReply& reply,
                          const QString& note) const {
    if (m_config.quiet)
        return;
    QString line =
        QStringLiteral("%1 %2:%3 %4 %5 %6 %7 in=%8 out=%9")
            .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), request.peer.toString())
            .arg(request.peerPort)
            .arg(QString::fromLatin1(request.method.isEmpty() ? QByteArray("-") : request.method.left(16)),
                 QString::fromLatin1(loggableTarget(request.target)), endpoint)
            .arg(reply.action == HttpReply::Action::Answer ? QString::number(reply.status)
                                                           : QStringLiteral("---"))
            .arg(request.body.size())
            .arg(reply.body.size());
    if (!note.isEmpty())
        line += QLatin1Char(' ') + note;
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    // Flushing after each line lets anyone watching stderr see every request as soon as it is
    // handled.
    std::fflush(stderr);
}
