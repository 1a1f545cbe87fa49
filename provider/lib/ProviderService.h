#pragma once

#include "AccountDirectory.h"
#include "AccountHandler.h"
#include "FaultTable.h"
#include "GatewayHandler.h"
#include "HttpService.h"
#include "PageHandler.h"
#include "PasswordHash.h"
#include "ProviderConfig.h"
#include "ProviderStore.h"
#include "RequestRecorder.h"
#include "UpdateHandler.h"

#include <QObject>
#include <memory>

class HttpListener;
class AdminHandler;

// The stand-in as a whole: routes each request to its endpoint, records it, applies the faults a
// test asked for, and logs one line per request.
class ProviderService : public QObject, public HttpService {
    Q_OBJECT
public:
    explicit ProviderService(const ProviderConfig& config, QObject* parent = nullptr);
    ~ProviderService() override;

    // Opens the store, applies the configuration and listens. False with errorString() on failure.
    bool start();
    QString errorString() const { return m_error; }
    QString baseUrl() const;
    QString tlsBaseUrl() const; // empty without --tls-cert
    int tlsHandshakes() const;
    QString demoEmail() const { return QStringLiteral("demo@velmora.example"); }
    QString demoPassword() const { return m_demoPassword; }
    // oem.inf whose "URLs" section points every address here.
    QByteArray oemInf() const;
    bool writeOemInf(const QString& folder, QString* error) const;

    HttpReply handle(const HttpRequest& request) override;
    HttpReply reject(const HttpRequest& request, int status, const QString& reason) override;

    ProviderStore& store() { return m_store; }
    AccountDirectory& accounts() { return m_accounts; }
    FaultTable& faults() { return m_faults; }
    RequestRecorder& recorder() { return m_recorder; }
    UpdateHandler& updates() { return m_updates; }
    AccountHandler& accountHandler() { return m_accountHandler; }
    // The random secret every /admin/ call must carry in its X-Admin-Token header; it lies in
    // admin-token (0600) in the data folder, so only the stand-in's own user can read it.
    static constexpr const char* AdminTokenFile = "admin-token";
    // A key somebody trusts: from a file, or the demo installation's.
    bool updateKeyFromFile() const {
        return !m_config.updateKeyFile.isEmpty() || !m_config.demoUpdateClient.isEmpty();
    }

private:
    static QString listenerUrl(const HttpListener* listener);
    HttpReply route(const QString& endpoint, const HttpRequest& request);
    bool applyConfig();
    bool seedDemo();
    bool writeAdminToken();
    bool adminAllowed(const HttpRequest& request) const;
    void log(const HttpRequest& request, const QString& endpoint, const HttpReply& reply,
             const QString& note) const;

    ProviderConfig m_config;
    QString m_error;
    QString m_demoPassword;
    QByteArray m_adminToken;
    ProviderStore m_store;
    PasswordHash m_hashes;
    AccountDirectory m_accounts;
    FaultTable m_faults;
    RequestRecorder m_recorder;
    GatewayHandler m_gateway;
    AccountHandler m_accountHandler;
    PageHandler m_pages;
    UpdateHandler m_updates;
    std::unique_ptr<AdminHandler> m_admin;
    HttpListener* m_listener = nullptr;
    HttpListener* m_tlsListener = nullptr;
};
