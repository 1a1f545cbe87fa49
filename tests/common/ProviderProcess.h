#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Runs bin/velmora-provider for a test: loopback, a free port, a fresh data folder, the demo
// account, request recording on. Admin helpers talk to its /admin/ calls over plain blocking
// HTTP, so they never spin the caller's event loop. The destructor stops the process.
class ProviderProcess {
public:
    struct Response {
        int status = 0; // 0: no answer
        QByteArray head;
        QByteArray body;
    };

    ProviderProcess();
    ~ProviderProcess();
    ProviderProcess(const ProviderProcess&) = delete;
    ProviderProcess& operator=(const ProviderProcess&) = delete;

    // Starts it (extra flags appended, e.g. "--version-text", "2.0.0") and waits until it answers.
    bool start(QStringList extraArgs = {});
    void stop();
    bool isRunning() const;
    qint64 processId() const { return m_process.processId(); }

    QString baseUrl() const { return m_baseUrl; } // "http://127.0.0.1:PORT"
    // "https://127.0.0.1:PORT" when started with "--tls-cert" and "--tls-key", else empty.
    QString tlsBaseUrl() const { return m_tlsBaseUrl; }
    int tlsHandshakes(); // TLS handshakes the stand-in began, -1 when it does not answer
    quint16 port() const { return m_port; }
    QString dataDir() const;
    // Full address of an endpoint by its endpoint-table name ("SendSMS", "SmsCount" ends in "email=").
    QString url(const QString& endpoint) const { return m_urls.value(endpoint); }
    // Writes oem.inf into dir with every "URLs" entry pointing at this stand-in.
    bool writeOemInf(const QString& dir);
    QString demoEmail() const { return QStringLiteral("demo@velmora.example"); }
    QString demoPassword() const { return m_demoPassword; }
    QString logText() const; // the stand-in's request log (stderr)

    // Admin helpers.
    int balance(const QString& email);
    bool setBalance(const QString& email, int balance);
    bool createAccount(const QString& email, const QString& password, int balance);
    bool addContact(const QString& email, const QString& name, const QString& number, bool isPublic = false);
    // A group from lines "name;number;free1;free2;"; returns the group file name.
    QString addGroup(const QString& email, const QString& name, const QStringList& lines);
    QList<QByteArray> receivedBodies(const QString& endpoint);
    QList<QByteArray> receivedTargets(const QString& endpoint);  // path and query as sent
    QList<QByteArray> receivedRequests(const QString& endpoint); // request line, headers and body
    void clearReceived(const QString& endpoint = QString());
    // mode: "delay:MS", "noanswer", "reset", "closeafter", "resetafter", "huge:BYTES", "garbage",
    // "status:CODE", "reply:TEXT", "none"; count < 0: until changed.
    bool setFault(const QString& endpoint, const QString& mode, int count = -1);
    bool setReply(const QString& endpoint, const QString& text, int count = -1);
    void clearFaults();
    void setVersionText(const QString& text);
    void setInfoNumber(int number);
    QJsonArray messages(const QString& email = QString()); // sent SMS with decoded fields, parts, cost
    QJsonArray jobs(const QString& email = QString());     // scheduled jobs
    QString mailFor(const QString& email);                 // the "e-mail" of an account application
    QByteArray publicKey();                                // base64 Ed25519 key of the update manifest
    // Offers bytes as the update of this version (also the version answer); tamper "file" or "sig".
    bool setUpdate(const QByteArray& file, const QString& version, const QString& expiresIso = QString(),
                   const QString& tamper = QString());

    // A plain blocking request to the stand-in (target = path and query).
    Response request(const QByteArray& method, const QByteArray& target,
                     const QByteArray& body = QByteArray(),
                     const QList<QPair<QByteArray, QByteArray>>& headers = {}, int timeoutMs = 10000);
    // The same with the admin token the stand-in wrote into its data folder.
    Response adminRequest(const QByteArray& method, const QByteArray& target,
                          const QByteArray& body = QByteArray());
    QByteArray adminToken() const { return m_adminToken; }
    static QByteArray enc(const QString& text); // UTF-8 percent-encoding for admin queries

private:
    QByteArray admin(const QByteArray& method, const QByteArray& target,
                     const QByteArray& body = QByteArray(), bool* ok = nullptr);
    QList<QByteArray> recorded(const QString& endpoint, const char* part);
    QString readStdout() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_process;
    QString m_baseUrl;
    QString m_tlsBaseUrl;
    quint16 m_port = 0;
    QString m_demoPassword;
    QHash<QString, QString> m_urls;
    QByteArray m_oem;
    QByteArray m_adminToken;
};
