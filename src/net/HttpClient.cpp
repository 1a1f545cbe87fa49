#include "net/HttpClient.h"

#include "core/Cp1252.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

int g_timeoutCap = 0;
constexpr int kDefaultTimeoutMs = 30000;

// Asks the system for each request, so a changed system configuration applies at once.
class SystemProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        return systemProxyForQuery(query);
    }
};

void addHeaderLines(QNetworkRequest& request, const QByteArray& lines) {
    for (QByteArray line : lines.split('\n')) {
        line = line.trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        request.setRawHeader(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
}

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

HttpClient::~HttpClient() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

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
        const qsizetype colon = m_proxyText.lastIndexOf(u':');
        const QString host = colon < 0 ? m_proxyText : m_proxyText.left(colon);
        const quint16 port = colon < 0 ? 0 : m_proxyText.mid(colon + 1).toUShort();
        m_nam->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host.trimmed(), port));
    } else {
        m_nam->setProxyFactory(new SystemProxyFactory);
    }
}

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

int HttpClient::effectiveTimeout(int timeoutMs) const {
    int t = timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs;
    if (g_timeoutCap > 0 && g_timeoutCap < t)
        t = g_timeoutCap;
    return t;
}

bool HttpClient::post(const QString& url, const QByteArray& body, const QByteArray& extraHeaderLine) {
    if (m_busy)
        return false;
    QNetworkRequest request(toUrl(url));
    addHeaderLines(request, extraHeaderLine);
    if (request.header(QNetworkRequest::ContentTypeHeader).isNull())
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
    m_body.clear();
    m_status = 0;
    m_chunkPos = 0;
    m_busy = true;
    m_reply = m_nam->post(request, body);
    connect(m_reply, &QNetworkReply::finished, this, &HttpClient::onPostFinished);
    return true;
}

void HttpClient::onPostFinished() {
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_body = reply->readAll();
    m_chunkPos = 0;
    const bool failed = reply->error() != QNetworkReply::NoError || m_status >= 400;
    reply->deleteLater();
    m_busy = false;
    emit stateChanged(failed ? StateError : StateComplete);
}

void HttpClient::waitUntilFree() {
    if (!m_busy)
        return;
    QEventLoop loop;
    connect(this, &HttpClient::stateChanged, &loop, &QEventLoop::quit);
    // The client may also be freed (or destroyed) by a handler run from this loop.
    QPointer<HttpClient> self(this);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    while (self && self->m_busy)
        loop.exec();
}

QString HttpClient::getChunk(int max) {
    if (max <= 0 || m_chunkPos >= m_body.size())
        return QStringLiteral("");
    const QByteArray piece = m_body.mid(m_chunkPos, max);
    m_chunkPos += piece.size();
    return Cp1252::decode(piece);
}

HttpClient::FetchResult HttpClient::fetch(const QString& url, int timeoutMs) {
    FetchOptions options;
    options.timeoutMs = timeoutMs;
    return runBlocking(QNetworkRequest(toUrl(url)), options);
}

void HttpClient::abortFetch() {
    if (!m_fetchReply)
        return;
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
    FetchResult result;
    QNetworkReply* reply = m_nam->get(request);
    const QPointer<QNetworkReply> guard(reply);
    m_fetchReply = reply;
    m_fetchCancelled = false;
    QEventLoop loop;
    bool timedOut = false;
    bool tooLarge = false;
    bool stalled = false;
    QTimer timer;
    timer.setSingleShot(true);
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
        auto alive = [&] { stall.start(effectiveTimeout(options.stallMs)); };
        connect(reply, &QNetworkReply::metaDataChanged, reply, alive);
        connect(reply, &QNetworkReply::downloadProgress, reply, alive);
        alive();
    }
    const qint64 maxBytes = options.maxBytes;
    if (maxBytes > 0) {
        connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
            if (received > maxBytes && !tooLarge) {
                tooLarge = true;
                reply->abort();
            }
        });
    }
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(effectiveTimeout(options.timeoutMs));
    connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Paint and timer events go on; user input waits unless the caller offers a way out, so no
    // handler is re-entered by a click.
    if (!reply->isFinished())
        loop.exec(options.userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    stall.stop();
    m_fetchReply = nullptr;

    // The owner, and with it the request, may have gone while the loop ran.
    if (!guard) {
        result.error = QStringLiteral("Die Anfrage wurde abgebrochen.");
        return result;
    }
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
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
    reply->deleteLater();
    return result;
}
