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

HttpClient::FetchResult HttpClient::fetch(const QString& url, int timeoutMs, qint64 maxBytes) {
    return runBlocking(QNetworkRequest(toUrl(url)), maxBytes, timeoutMs);
}

HttpClient::FetchResult HttpClient::fetchWithAuth(const QString& url, const QString& user,
                                                  const QString& password, qint64 maxBytes, int timeoutMs) {
    QNetworkRequest request(toUrl(url));
    if (!user.isEmpty() || !password.isEmpty()) {
        const QByteArray credentials = Cp1252::encode(user + u':' + password);
        request.setRawHeader("Authorization", "Basic " + credentials.toBase64());
        // The credentials must not follow a redirect to another host.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::SameOriginRedirectPolicy);
    }
    return runBlocking(request, maxBytes, timeoutMs);
}

HttpClient::FetchResult HttpClient::runBlocking(QNetworkRequest request, qint64 maxBytes, int timeoutMs) {
    ++m_fetching;
    const QPointer<HttpClient> self(this);
    FetchResult result = fetchBlocking(std::move(request), maxBytes, timeoutMs);
    if (self && --m_fetching == 0)
        emit fetchEnded();
    return result;
}

HttpClient::FetchResult HttpClient::fetchBlocking(QNetworkRequest request, qint64 maxBytes, int timeoutMs) {
    FetchResult result;
    QNetworkReply* reply = m_nam->get(request);
    const QPointer<QNetworkReply> guard(reply);
    QEventLoop loop;
    bool timedOut = false;
    bool tooLarge = false;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    if (maxBytes > 0) {
        connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
            if (received > maxBytes && !tooLarge) {
                tooLarge = true;
                reply->abort();
            }
        });
    }
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(effectiveTimeout(timeoutMs));
    connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Paint and timer events go on; user input waits, so no handler is re-entered by a click.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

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
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLarge) {
        result.error = QStringLiteral("Die Antwort ist zu groß.");
    } else if (timedOut) {
        result.error = QStringLiteral("Zeitüberschreitung");
    } else if (reply->error() != QNetworkReply::NoError || result.status >= 400) {
        result.error = errorText(reply, result.status);
        result.body = reply->readAll();
    } else {
        result.ok = true;
        result.body = reply->readAll();
    }
    reply->deleteLater();
    return result;
}
