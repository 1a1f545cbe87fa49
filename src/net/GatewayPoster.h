#pragma once

#include "net/HttpReplyParser.h"

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>

class QSslSocket;
class QTcpSocket;

// The gateway's POST path: a small HTTP/1.1 client that writes every request exactly once.
// A general-purpose client may replay a POST on a fresh connection when the old one closed
// before an answer; an SMS costs money, so here such a request ends as failed, never resent.
// One request at a time; a kept-alive connection is reused only while it is known to be open.
// Replies are read in bulk and capped; every request has a transfer time-out.
class GatewayPoster : public QObject {
    Q_OBJECT
public:
    enum State { StateError = 11, StateComplete = 12 };

    struct Result {
        bool complete = false; // a whole HTTP response arrived
        int status = 0;        // 0 when no status line arrived
        QByteArray body;
        QString error; // German, empty when complete
        bool timedOut = false;
        bool tooLarge = false;
        bool written = false; // the request reached the socket: the gateway may have acted on it
        bool ok() const { return complete && status < 400; }
    };

    static constexpr qint64 kDefaultMaxReplyBytes = 64 * 1024;
    static constexpr int kDefaultTimeoutMs = 60000;
    // How long a request whose sender still waits for a late reply is kept open at most.
    static constexpr int kLateReplyTimeoutMs = 10 * 60 * 1000;

    explicit GatewayPoster(QObject* parent = nullptr);
    ~GatewayPoster() override;

    // NoProxy, an HTTP proxy (CONNECT for https) or SOCKS5, with or without credentials; applies
    // from the next connection on. Any other kind fails each post unsent: a configured proxy is
    // never bypassed.
    void setProxy(const QNetworkProxy& proxy);
    QNetworkProxy proxy() const { return m_proxy; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms > 0 ? ms : kDefaultTimeoutMs; }
    int timeoutMs() const { return m_timeoutMs; }
    void setMaxReplyBytes(qint64 bytes) {
        m_maxReplyBytes = bytes > 0 ? bytes : kDefaultMaxReplyBytes;
        m_parser.setMaxBodyBytes(m_maxReplyBytes);
    }

    // Writes the request and returns at once; false (nothing sent) while busy or for an address
    // that is not http(s). Ends with finished() and stateChanged(12 or 11).
    bool post(const QUrl& url, const QByteArray& body, const QByteArray& extraHeaderLines);
    bool isBusy() const { return m_busy; }
    // An http(s) address with a host: the only kind post() takes.
    static bool isPostable(const QUrl& url);
    // Ends the request under way as failed; whatever was written stays written.
    void abort();
    // Connections opened so far (tests prove reuse and that no request is replayed).
    int connectionsOpened() const { return m_connectionsOpened; }
    // Called from inside the socket's handler once a reply is complete on a connection that can
    // carry another request. A post() from the hand-off goes on the wire at once, while the
    // report of the request that ended still waits for the event loop: reports keep their
    // order, and the gateway need not wait for what receivers do. Without such a post the
    // poster stays busy until the report, as after any other end.
    void setHandOff(std::function<void()> handOff) { m_handOff = std::move(handOff); }

signals:
    void finished(const GatewayPoster::Result& result);
    void stateChanged(int state);

private:
    enum class Phase { Idle, Connecting, Reading };

    bool canReuse() const;
    void openConnection(const QUrl& url);
    void dropConnection();
    void writeRequest();
    qint64 writeDirect(const QByteArray& bytes);
    void onReadyRead();
    void onDisconnected();
    void onSocketError();
    QString connectFailureText() const;
    void noteCertificateErrors(const QList<QSslError>& errors);
    void offerSession(QSslSocket* ssl, const QString& peer);
    bool proxySupported() const;
    void read(const QByteArray& bytes);
    void takeParsed();
    void complete();
    void fail(const QString& error);
    void finish();
    bool viaPlainProxy() const;
    QByteArray requestTarget() const;
    QByteArray requestHead(const QByteArray& extraHeaderLines) const;
    QString connectionKey(const QUrl& url) const;

    QNetworkProxy m_proxy{QNetworkProxy::NoProxy};
    int m_timeoutMs = kDefaultTimeoutMs;
    qint64 m_maxReplyBytes = kDefaultMaxReplyBytes;

    QPointer<QTcpSocket> m_socket;
    QString m_socketKey;
    bool m_socketClosed = true;
    int m_connectionsOpened = 0;

    bool m_busy = false;
    quint64 m_posts = 0;      // requests taken so far
    bool m_reporting = false; // ended, the report still to be delivered
    bool m_written = false;
    QString m_certificateProblem;
    QUrl m_url;
    QByteArray m_request;
    QByteArray m_head; // request line and headers for m_headUrl and m_headLines; empty: to build
    QUrl m_headUrl;
    QByteArray m_headLines;
    QString m_urlKey; // connectionKey() of m_headUrl
    Phase m_phase = Phase::Idle;
    HttpReplyParser m_parser;
    bool m_keepAlive = false;
    bool m_lowDelay = false; // set on the connection under way
    bool m_plainTcp = false; // the connection under way is a plain TCP socket of our own
    std::function<void()> m_handOff;
    QTimer m_timer;
    Result m_result;
    QList<QSslError> m_sslErrors;
};
