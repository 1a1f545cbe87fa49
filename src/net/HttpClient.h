#pragma once

#include "net/FetchResult.h"

#include <QNetworkProxy>
#include <QObject>
#include <QString>

class FetchRequest;
class QNetworkAccessManager;
class QNetworkRequest;

// The HTTP client a window owns for its GETs. Each GET is a FetchRequest of its own that
// reports once; the window shows its busy state meanwhile and never waits in a loop of its own.
// Addresses and texts travel as Windows-1252. Gateway POSTs take GatewayPoster instead, which
// never replays a request.
class HttpClient : public QObject {
    Q_OBJECT
public:
    enum AccessType { SystemProxy = 0, Direct = 1, NamedProxy = 2 };
    using FetchResult = ::FetchResult;
    using FetchOptions = ::FetchOptions;

    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // 0 = the system's proxy configuration, 1 = direct, 2 = the proxy set by setProxy().
    void setAccessType(int accessType);
    int accessType() const { return m_accessType; }
    // "host:port"; only used with access type 2.
    void setProxy(const QString& hostColonPort);
    QString proxy() const { return m_proxyText; }

    // The provider's short answers (balance, version, numbers) are a few bytes long.
    static constexpr qint64 kSmallReplyBytes = 64 * 1024;

    // Starts a GET. A failure (no connection, refused, HTTP error status, time-out, more than
    // maxBytes) ends with ok == false. timeoutMs <= 0 takes the default time-out. The request
    // belongs to this client: it goes, silently, when the client goes.
    FetchRequest* get(const QString& url, int timeoutMs = 30000, qint64 maxBytes = kSmallReplyBytes);
    // A GET with HTTP basic authentication.
    FetchRequest* getWithAuth(const QString& url, const QString& user, const QString& password,
                              const FetchOptions& options);

    // Turns an address typed as text into a URL, percent-encoding characters beyond ASCII as
    // their Windows-1252 byte.
    static QUrl toUrl(const QString& url);
    static int defaultTimeout();
    // Caps every time-out of every client (ms); 0 removes the cap.
    static void setDefaultTimeoutForTests(int ms);

private:
    void applyProxy();
    FetchRequest* start(const QNetworkRequest& request, FetchOptions options);
    int effectiveTimeout(int timeoutMs) const;

    QNetworkAccessManager* m_nam = nullptr;
    int m_accessType = SystemProxy;
    QString m_proxyText;
};
