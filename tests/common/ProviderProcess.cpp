#include "ProviderProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QUrl>

#include <csignal>
#include <sys/prctl.h>

namespace {
QString providerBinary() {
    // A value in the environment takes precedence over the path in the build directory.
    const QByteArray fromEnv = qgetenv("VELMORA_PROVIDER_BIN");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    return QStringLiteral(VELMORA_BIN_DIR "/velmora-provider");
}
} // namespace

ProviderProcess::ProviderProcess() = default;

ProviderProcess::~ProviderProcess() {
    stop();
}

// Empty until start has made the folder.
QString ProviderProcess::dataDir() const {
    return m_dir ? m_dir->filePath(QStringLiteral("data")) : QString();
}

// Reads through m_dir without checking it, so it needs start to have created the folder first.
QString ProviderProcess::readStdout() const {
    QFile f(m_dir->filePath(QStringLiteral("stdout.txt")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString ProviderProcess::logText() const {
    if (!m_dir)
        return {};
    QFile f(m_dir->filePath(QStringLiteral("provider.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Only the Running state counts, so a process that is still starting is reported as not running.
bool ProviderProcess::isRunning() const {
    return m_process.state() == QProcess::Running;
}

bool ProviderProcess::start(QStringList extraArgs) {
    // A restart replaces the temporary folder, which removes the old data, so accounts, recorded
    // requests and the output of the previous run are gone.
    stop();
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid())
        return false;
    // Output goes to files: a pipe nobody drains while a test blocks would stall the stand-in.
    m_process.setStandardOutputFile(m_dir->filePath(QStringLiteral("stdout.txt")));
    m_process.setStandardErrorFile(m_dir->filePath(QStringLiteral("provider.log")));
    QStringList args = {QStringLiteral("--data"),   dataDir(),
                        QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("--port"),   QStringLiteral("0"),
                        QStringLiteral("--demo"),   QStringLiteral("--record")};
    // Extra arguments come after the defaults.
    args += extraArgs;
    // A test killed by a timeout leaves no stand-in behind.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(providerBinary(), args);
    if (!m_process.waitForStarted(10000)) {
        qWarning("ProviderProcess: cannot start %s", qPrintable(providerBinary()));
        return false;
    }
    // Polls the output file for up to 20 seconds. The text must end in a newline so that a
    // half-written address line is not parsed.
    QDeadlineTimer deadline(20000);
    QString out;
    while (!deadline.hasExpired()) {
        out = readStdout();
        if (out.contains(QLatin1String("listening on ")) && out.endsWith(QLatin1Char('\n')))
            break;
        if (m_process.waitForFinished(20)) {
            qWarning("ProviderProcess: the stand-in ended: %s", qPrintable(logText()));
            return false;
        }
    }
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("listening (TLS) on ")))
            m_tlsBaseUrl = line.mid(19).trimmed();
        if (line.startsWith(QLatin1String("listening on ")))
            m_baseUrl = line.mid(13).trimmed();
        if (line.startsWith(QLatin1String("demo account: ")))
            m_demoPassword = line.section(QLatin1String(" password: "), 1).trimmed();
    }
    m_port = quint16(QUrl(m_baseUrl).port());
    if (m_baseUrl.isEmpty() || m_port == 0) {
        qWarning("ProviderProcess: no address announced: %s", qPrintable(out + logText()));
        stop();
        return false;
    }
    QFile token(QDir(dataDir()).filePath(QStringLiteral("admin-token")));
    // A missing token file leaves the token empty.
    m_adminToken = token.open(QIODevice::ReadOnly) ? token.readAll().trimmed() : QByteArray();
    bool ok = false;
    // The oem text confirms that the admin channel answers and also supplies the endpoint table;
    // start fails without it.
    m_oem = admin("GET", "/admin/oem", {}, &ok);
    if (!ok) {
        stop();
        return false;
    }
    m_urls.clear();
    for (const QByteArray& line : m_oem.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0 && !line.startsWith(';'))
            m_urls.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return true;
}

void ProviderProcess::stop() {
    // Terminate first, and kill only after five seconds without an exit.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // The admin token, oem text, URL map and folder survive a stop, so writeOemInf still works
    // afterwards.
    m_baseUrl.clear();
    m_tlsBaseUrl.clear();
    m_port = 0;
}

bool ProviderProcess::writeOemInf(const QString& dir) {
    // Empty oem text, as before any successful start, means no file is written.
    if (m_oem.isEmpty() || !QDir().mkpath(dir))
        return false;
    QFile f(QDir(dir).filePath(QStringLiteral("oem.inf")));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(m_oem) == m_oem.size();
}

// Percent-encodes every character outside the unreserved set, so '&', '=' and '+' in emails or
// passwords cannot split the query.
QByteArray ProviderProcess::enc(const QString& text) {
    return QUrl::toPercentEncoding(text);
}

ProviderProcess::Response ProviderProcess::request(const QByteArray& method, const QByteArray& target,
                                                   const QByteArray& body,
                                                   const QList<QPair<QByteArray, QByteArray>>& headers,
                                                   int timeoutMs) {
    Response r;
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), m_port);
    if (!s.waitForConnected(timeoutMs))
        return r;
    QByteArray out = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port) +
                     "\r\nConnection: close\r\n";
    for (const auto& h : headers)
        out += h.first + ": " + h.second + "\r\n";
    // A POST always gets a Content-Length, 0 when empty. Other methods get one only when they
    // carry a body.
    if (!body.isEmpty() || method == "POST")
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "\r\n" + body;
    s.write(out);
    QByteArray in;
    QDeadlineTimer deadline(timeoutMs);
    // Connection: close, so the answer ends when the stand-in closes; a false wait is the end or the
    // time-out.
    while (!deadline.hasExpired() && s.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
        in += s.readAll();
    in += s.readAll();
    const int end = in.indexOf("\r\n\r\n");
    // Anything that does not start with a status line, or has no blank line ending the head,
    // returns the Response untouched.
    if (!in.startsWith("HTTP/1.") || end < 0)
        return r;
    r.head = in.left(end);
    r.body = in.mid(end + 4);
    // Characters 9 to 11 of a status line such as "HTTP/1.1 200 OK" are the code.
    r.status = r.head.mid(9, 3).toInt();
    return r;
}

ProviderProcess::Response ProviderProcess::adminRequest(const QByteArray& method, const QByteArray& target,
                                                        const QByteArray& body) {
    return request(method, target, body, {{"X-Admin-Token", m_adminToken}});
}

QByteArray ProviderProcess::admin(const QByteArray& method, const QByteArray& target, const QByteArray& body,
                                  bool* ok) {
    const Response r = adminRequest(method, target, body);
    // Success means exactly 200; any other status is logged together with the body.
    if (ok)
        *ok = r.status == 200;
    if (r.status != 200)
        qWarning("ProviderProcess: %s %s -> %d %s", method.constData(), target.constData(), r.status,
                 r.body.constData());
    return r.body;
}

int ProviderProcess::tlsHandshakes() {
    bool ok = false;
    const QByteArray b = admin("GET", "/admin/tls", {}, &ok);
    // -1 marks a failed query, which no handshake count can equal.
    return ok ? b.trimmed().toInt() : -1;
}

int ProviderProcess::balance(const QString& email) {
    bool ok = false;
    const QByteArray b = admin("GET", "/admin/balance?email=" + enc(email), {}, &ok);
    // -1 means the query failed, not a negative balance on the account.
    return ok ? b.trimmed().toInt() : -1;
}

bool ProviderProcess::setBalance(const QString& email, int balance) {
    bool ok = false;
    admin("POST", "/admin/balance?email=" + enc(email) + "&set=" + QByteArray::number(balance), {}, &ok);
    return ok;
}

bool ProviderProcess::createAccount(const QString& email, const QString& password, int balance) {
    bool ok = false;
    // All three values travel in the query string, so the request body stays empty.
    admin("POST",
          "/admin/account?email=" + enc(email) + "&password=" + enc(password) +
              "&balance=" + QByteArray::number(balance),
          {}, &ok);
    return ok;
}

bool ProviderProcess::addContact(const QString& email, const QString& name, const QString& number,
                                 bool isPublic) {
    bool ok = false;
    // The public flag travels as 1 or 0.
    admin("POST",
          "/admin/contact?email=" + enc(email) + "&name=" + enc(name) + "&number=" + enc(number) +
              "&public=" + (isPublic ? "1" : "0"),
          {}, &ok);
    return ok;
}

QString ProviderProcess::addGroup(const QString& email, const QString& name, const QStringList& lines) {
    bool ok = false;
    const QByteArray file = admin("POST", "/admin/group?email=" + enc(email) + "&name=" + enc(name),
                                  lines.join(QLatin1Char('\n')).toUtf8(), &ok);
    return ok ? QString::fromUtf8(file) : QString();
}

QList<QByteArray> ProviderProcess::recorded(const QString& endpoint, const char* part) {
    bool ok = false;
    // part selects what was recorded per request: body, target or raw.
    const QByteArray lines =
        admin("GET", "/admin/requests?endpoint=" + enc(endpoint) + "&part=" + QByteArray(part), {}, &ok);
    QList<QByteArray> out;
    if (!ok)
        return out;
    // Each recorded item arrives as one base64 line, so items containing newlines still split
    // correctly; blank lines are skipped.
    for (const QByteArray& line : lines.split('\n')) {
        if (!line.isEmpty())
            out.append(QByteArray::fromBase64(line));
    }
    return out;
}

QList<QByteArray> ProviderProcess::receivedBodies(const QString& endpoint) {
    return recorded(endpoint, "body");
}

QList<QByteArray> ProviderProcess::receivedTargets(const QString& endpoint) {
    return recorded(endpoint, "target");
}

QList<QByteArray> ProviderProcess::receivedRequests(const QString& endpoint) {
    return recorded(endpoint, "raw");
}

void ProviderProcess::clearReceived(const QString& endpoint) {
    admin("POST", "/admin/requests/clear?endpoint=" + enc(endpoint));
}

bool ProviderProcess::setFault(const QString& endpoint, const QString& mode, int count) {
    bool ok = false;
    QByteArray target = "/admin/fault?endpoint=" + enc(endpoint) + "&mode=" + enc(mode);
    if (count >= 0)
        target += "&count=" + QByteArray::number(count);
    admin("POST", target, {}, &ok);
    return ok;
}

bool ProviderProcess::setReply(const QString& endpoint, const QString& text, int count) {
    // A canned reply is a fault mode named "reply:" followed by the text.
    return setFault(endpoint, QStringLiteral("reply:") + text, count);
}

void ProviderProcess::clearFaults() {
    admin("POST", "/admin/faults/clear");
}

void ProviderProcess::setVersionText(const QString& text) {
    admin("POST", "/admin/version?text=" + enc(text));
}

void ProviderProcess::setInfoNumber(int number) {
    admin("POST", "/admin/info?number=" + QByteArray::number(number));
}

QJsonArray ProviderProcess::messages(const QString& email) {
    // A failed or non-JSON answer gives an empty array.
    return QJsonDocument::fromJson(admin("GET", "/admin/messages?email=" + enc(email))).array();
}

QJsonArray ProviderProcess::jobs(const QString& email) {
    return QJsonDocument::fromJson(admin("GET", "/admin/jobs?email=" + enc(email))).array();
}

QString ProviderProcess::mailFor(const QString& email) {
    return QString::fromUtf8(admin("GET", "/admin/mail?email=" + enc(email)));
}

QByteArray ProviderProcess::publicKey() {
    return admin("GET", "/admin/publickey").trimmed();
}

bool ProviderProcess::setUpdate(const QByteArray& file, const QString& version, const QString& expiresIso,
                                const QString& tamper) {
    QByteArray target = "/admin/update?version=" + enc(version);
    // Expiry and tamper are sent only when given, and the file itself is the POST body.
    if (!expiresIso.isEmpty())
        target += "&expires=" + enc(expiresIso);
    if (!tamper.isEmpty())
        target += "&tamper=" + enc(tamper);
    bool ok = false;
    admin("POST", target, file, &ok);
    return ok;
}
