/*
 * Runs GET requests through one QNetworkAccessManager and waits for each in a local event loop,
 * returning a FetchResult. The proxy follows the access type: none, a host:port proxy parsed from
 * text, or a factory that asks the system per request. fetch and fetchWithAuth turn text into a
 * request via toUrl and pass through runBlocking, which counts fetches under way, to
 * fetchBlocking. That arms an overall timer, an optional stall timer and a size cap; each aborts
 * the reply and sets a flag that picks the error text. abortFetch cancels the reply under way from
 * a handler that runs while the loop waits.
 */
#include "net/HttpClient.h"

#include "core/Cp1252.h"
#include "core/QuitGate.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

// Cap in ms on every time-out, shared by all clients in the process; 0 means no cap.
int g_timeoutCap = 0;
constexpr int kDefaultTimeoutMs = 30000;

// Asks the system for each request, so a changed system configuration applies at once.
class SystemProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        return systemProxyForQuery(query);
    }
};

// This code is reached only when no flag of fetchBlocking explains the abort, so
// OperationCanceledError reads as a time-out; a status of 400 or more is named by number, anything
// else takes Qt's own text.
QString errorText(QNetworkReply* reply, int status) {
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return QStringLiteral("Zeitüberschreitung");
    if (status >= 400)
        return QStringLiteral("HTTP-Status %1").arg(status);
    return reply->errorString();
}

} // namespace

QString HttpClient::FetchResult::text() const {
    return Cp1252::decode(body);
}

HttpClient::HttpClient(QObject* parent) : QObject(parent), m_nam(new QNetworkAccessManager(this)) {
    applyProxy();
}

HttpClient::~HttpClient() = default;

void HttpClient::setAccessType(int accessType) {
    m_accessType = accessType;
    applyProxy();
}

void HttpClient::setProxy(const QString& hostColonPort) {
    m_proxyText = hostColonPort;
    applyProxy();
}

void HttpClient::applyProxy() {
    if (m_accessType == Direct) {
        m_nam->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    } else if (m_accessType == NamedProxy) {
        // The last colon splits host from port: "proxy:8080" gives host "proxy" and port 8080;
        // without a colon, or with a port that is not a number, toUShort leaves the port at 0.
        const qsizetype colon = m_proxyText.lastIndexOf(u':');
        const QString host = colon < 0 ? m_proxyText : m_proxyText.left(colon);
        const quint16 port = colon < 0 ? 0 : m_proxyText.mid(colon + 1).toUShort();
        m_nam->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host.trimmed(), port));
    } else {
        // The manager takes ownership of the factory.
        m_nam->setProxyFactory(new SystemProxyFactory);
    }
}

// Each character becomes its Windows-1252 byte; bytes below 0x80 go in as they are, others are
// percent-encoded, so "é" becomes "%E9", and a negative byteFor result becomes "%3F". Tolerant
// mode then lets QUrl repair characters such as spaces.
QUrl HttpClient::toUrl(const QString& url) {
    QByteArray encoded;
    encoded.reserve(url.size());
    for (QChar c : url) {
        const int b = Cp1252::byteFor(c);
        if (b >= 0 && b < 0x80) {
            encoded.append(char(b));
        } else {
            encoded.append('%');
            encoded.append(QByteArray::number(b < 0 ? int('?') : b, 16).toUpper().rightJustified(2, '0'));
        }
    }
    return QUrl::fromEncoded(encoded, QUrl::TolerantMode);
}

int HttpClient::defaultTimeout() {
    return g_timeoutCap > 0 ? g_timeoutCap : kDefaultTimeoutMs;
}

void HttpClient::setDefaultTimeoutForTests(int ms) {
    g_timeoutCap = ms > 0 ? ms : 0;
}

// A time-out of 0 or less takes 30000 ms, then the cap lowers it: with a cap of 5000, 0 gives 5000
// and 2000 stays 2000.
int HttpClient::effectiveTimeout(int timeoutMs) const {
    int t = timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs;
    if (g_timeoutCap > 0 && g_timeoutCap < t)
        t = g_timeoutCap;
    return t;
}

HttpClient::FetchResult HttpClient::fetch(const QString& url, int timeoutMs, qint64 maxBytes) {
    FetchOptions options;
    options.timeoutMs = timeoutMs;
    options.maxBytes = maxBytes;
    return runBlocking(QNetworkRequest(toUrl(url)), options);
}

void HttpClient::abortFetch() {
    if (!m_fetchReply)
        return;
    // Set before abort() so the result built after the loop reports a cancellation, not an error.
    m_fetchCancelled = true;
    m_fetchReply->abort();
}

HttpClient::FetchResult HttpClient::fetchWithAuth(const QString& url, const QString& user,
                                                  const QString& password, qint64 maxBytes, int timeoutMs) {
    FetchOptions options;
    options.maxBytes = maxBytes;
    options.timeoutMs = timeoutMs;
    return fetchWithAuth(url, user, password, options);
}

HttpClient::FetchResult HttpClient::fetchWithAuth(const QString& url, const QString& user,
                                                  const QString& password, const FetchOptions& options) {
    QNetworkRequest request(toUrl(url));
    // With user and password both empty, no Authorization header is sent.
    if (!user.isEmpty() || !password.isEmpty()) {
        const QByteArray credentials = Cp1252::encode(user + u':' + password);
        request.setRawHeader("Authorization", "Basic " + credentials.toBase64());
        // The credentials must not follow a redirect to another host.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::SameOriginRedirectPolicy);
    }
    return runBlocking(request, options);
}

HttpClient::FetchResult HttpClient::runBlocking(QNetworkRequest request, const FetchOptions& options) {
    // Fetches nest: a handler run inside one wait may start another, and fetchEnded is emitted
    // only when the outermost one returns.
    ++m_fetching;
    const QPointer<HttpClient> self(this);
    FetchResult result = fetchBlocking(std::move(request), options);
    // The client may have been deleted during the wait; then the counter is left alone.
    if (self && --m_fetching == 0)
        emit fetchEnded();
    return result;
}

HttpClient::FetchResult HttpClient::fetchBlocking(QNetworkRequest request, const FetchOptions& options) {
    FetchResult result;
    // The program is ending: no new wait may hold it up.
    if (QuitGate::terminating()) {
        result.cancelled = true;
        result.error = QStringLiteral("Die Anfrage wurde abgebrochen.");
        return result;
    }
    QNetworkReply* reply = m_nam->get(request);
    // The reply belongs to the manager; the guard tells whether it still exists after the loop.
    const QPointer<QNetworkReply> guard(reply);
    m_fetchReply = reply;
    m_fetchCancelled = false;
    QEventLoop loop;
    bool timedOut = false;
    bool tooLarge = false;
    bool stalled = false;
    QTimer timer;
    timer.setSingleShot(true);
    // The reply is the context object, so this lambda, which captures locals by reference, is
    // disconnected when the reply is destroyed.
    connect(&timer, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    // Restarted by every sign of life; fires only after a silence of the stall time.
    QTimer stall;
    stall.setSingleShot(true);
    if (options.stallMs > 0) {
        connect(&stall, &QTimer::timeout, reply, [&] {
            stalled = true;
            reply->abort();
        });
        // Metadata and download progress count as signs of life; the first call arms the stall
        // timer before any data arrives.
        auto alive = [&] { stall.start(effectiveTimeout(options.stallMs)); };
        connect(reply, &QNetworkReply::metaDataChanged, reply, alive);
        connect(reply, &QNetworkReply::downloadProgress, reply, alive);
        alive();
    }
    const qint64 maxBytes = options.maxBytes;
    if (maxBytes > 0) {
        // received is the running total; the flag makes only the first overflow abort the reply.
        connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
            if (received > maxBytes && !tooLarge) {
                tooLarge = true;
                reply->abort();
            }
        });
    }
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(effectiveTimeout(options.timeoutMs));
    // A reply destroyed without finishing, for example along with its manager, still ends the
    // loop.
    connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Paint and timer events go on; user input waits unless the caller offers a way out, so no
    // handler is re-entered by a click.
    if (!reply->isFinished())
        loop.exec(options.userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    stall.stop();
    m_fetchReply = nullptr;

    // The owner, and with it the request, may have gone while the loop ran; a quit of the
    // application ends the loop before the reply is complete.
    if (!guard || !reply->isFinished()) {
        if (guard) {
            reply->abort();
            reply->deleteLater();
        }
        result.error = QStringLiteral("Die Anfrage wurde abgebrochen.");
        return result;
    }
    // Read before the flags so a cancelled, oversized or stalled result still carries any status
    // already received.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Every abort ends in OperationCanceledError, so the flags, checked in this order, tell the
    // causes apart; a cancellation wins over a limit that tripped in the same run.
    if (m_fetchCancelled) {
        result.cancelled = true;
        result.error = QStringLiteral("abgebrochen");
    } else if (tooLarge) {
        result.error = QStringLiteral("Die Antwort ist zu groß.");
    } else if (stalled) {
        result.stalled = true;
        result.error =
            QStringLiteral("keine Daten seit %1 s").arg(effectiveTimeout(options.stallMs) / 1000.0);
    } else if (timedOut) {
        result.error = QStringLiteral("Zeitüberschreitung");
    } else if (reply->error() != QNetworkReply::NoError || result.status >= 400) {
        result.error = errorText(reply, result.status);
        result.body = reply->readAll();
    } else {
        result.ok = true;
        result.body = reply->readAll();
    }
    m_fetchCancelled = false;
    // deleteLater rather than delete, as the reply may still be inside one of its own signal
    // emissions.
    reply->deleteLater();
    return result;
}
