#include "net/HttpClient.h"

#include "core/Cp1252.h"
#include "net/FetchRequest.h"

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

} // namespace

HttpClient::HttpClient(QObject* parent) : QObject(parent), m_nam(new QNetworkAccessManager(this)) {
    applyProxy();
}

// Requests go before the manager: a reply still talks to it while it is dropped.
HttpClient::~HttpClient() {
    qDeleteAll(findChildren<FetchRequest*>(QString(), Qt::FindDirectChildrenOnly));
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

FetchRequest* HttpClient::get(const QString& url, int timeoutMs, qint64 maxBytes) {
    FetchOptions options;
    options.timeoutMs = timeoutMs;
    options.maxBytes = maxBytes;
    return start(QNetworkRequest(toUrl(url)), options);
}

FetchRequest* HttpClient::getWithAuth(const QString& url, const QString& user, const QString& password,
                                      const FetchOptions& options) {
    QNetworkRequest request(toUrl(url));
    if (!user.isEmpty() || !password.isEmpty()) {
        const QByteArray credentials = Cp1252::encode(user + u':' + password);
        request.setRawHeader("Authorization", "Basic " + credentials.toBase64());
        // The credentials must not follow a redirect to another host.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::SameOriginRedirectPolicy);
    }
    return start(request, options);
}

FetchRequest* HttpClient::start(const QNetworkRequest& request, FetchOptions options) {
    options.timeoutMs = effectiveTimeout(options.timeoutMs);
    if (options.stallMs > 0)
        options.stallMs = effectiveTimeout(options.stallMs);
    return new FetchRequest(m_nam->get(request), options, this);
}
