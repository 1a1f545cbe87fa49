#pragma once

#include <QByteArray>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The HTTP client a window owns for its blocking GETs, which keep the window painted without
// re-entering user input. Addresses and texts travel as Windows-1252. Gateway POSTs take
// GatewayPoster instead, which never replays a request.
class HttpClient : public QObject {
    Q_OBJECT
public:
    enum AccessType { SystemProxy = 0, Direct = 1, NamedProxy = 2 };

    struct FetchResult {
        bool ok = false;
        int status = 0; // HTTP status, 0 when none arrived
        QByteArray body;
        QString error;
        bool cancelled = false; // abortFetch() ended it
        bool stalled = false;   // no byte arrived for the stall time
        QString text() const;
    };
    // Extra terms of a blocking GET.
    struct FetchOptions {
        qint64 maxBytes = 0; // abandoned once more arrive; <= 0: no limit
        int timeoutMs = 0;   // the whole request; <= 0: the default
        int stallMs = 0;     // abandoned when no byte arrives for this long; <= 0: no limit
        // The window stays usable (for a cancel button); its handlers must not start another fetch.
        bool userInput = false;
    };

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

    // Blocking GET. A failure (no connection, refused, HTTP error status, time-out, more than
    // maxBytes) gives ok == false. timeoutMs <= 0 takes the default time-out.
    FetchResult fetch(const QString& url, int timeoutMs = 30000, qint64 maxBytes = kSmallReplyBytes);
    // Blocking GET with HTTP basic authentication; the download is abandoned once more
    // than maxBytes arrive (maxBytes <= 0: no limit).
    FetchResult fetchWithAuth(const QString& url, const QString& user, const QString& password,
                              qint64 maxBytes, int timeoutMs);
    FetchResult fetchWithAuth(const QString& url, const QString& user, const QString& password,
                              const FetchOptions& options);
    // Ends the blocking GET under way, if any; it returns with cancelled set.
    void abortFetch();

    // A blocking fetch is under way (its window must not be destroyed under it).
    bool isFetching() const { return m_fetching > 0; }

    // Turns an address typed as text into a URL, percent-encoding characters beyond ASCII as
    // their Windows-1252 byte.
    static QUrl toUrl(const QString& url);
    static int defaultTimeout();
    // Caps every time-out of every client (ms); 0 removes the cap.
    static void setDefaultTimeoutForTests(int ms);

signals:
    // The last blocking fetch under way has ended (its caller gets the result next).
    void fetchEnded();

private:
    void applyProxy();
    FetchResult runBlocking(QNetworkRequest request, const FetchOptions& options);
    FetchResult fetchBlocking(QNetworkRequest request, const FetchOptions& options);
    int effectiveTimeout(int timeoutMs) const;

    QNetworkAccessManager* m_nam = nullptr;
    int m_accessType = SystemProxy;
    QString m_proxyText;
    int m_fetching = 0;
    QPointer<QNetworkReply> m_fetchReply;
    bool m_fetchCancelled = false;
};
