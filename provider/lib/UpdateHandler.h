#pragma once

#include "HttpReply.h"
#include "HttpRequest.h"
#include "UpdatePackage.h"
#include "UpdateSigner.h"

class ProviderStore;

// The version answer, the news number, and the update download with its signed manifest.
class UpdateHandler {
public:
    UpdateHandler(ProviderStore& store, const QString& user, const QString& password)
        : m_store(store), m_user(user), m_password(password) {}

    QString versionText() const;
    void setVersionText(const QString& text);
    QString infoNumber() const;
    void setInfoNumber(const QString& number);

    UpdateSigner& signer() { return m_signer; }
    // Offers the file as the update, signed for the client file name and this version until the
    // expiry.
    void setPackage(const QString& fileName, const QByteArray& file, const QString& version,
                    const QDateTime& expiresUtc, UpdatePackage::Tamper tamper = UpdatePackage::Tamper::None);
    bool hasPackage() const { return !m_package.isEmpty(); }

    HttpReply version(const HttpRequest& request) const;
    HttpReply info(const HttpRequest& request) const;
    HttpReply download(const HttpRequest& request) const;
    HttpReply manifest(const HttpRequest& request, bool signature) const;

private:
    bool authorised(const HttpRequest& request) const;

    ProviderStore& m_store;
    QString m_user;
    QString m_password;
    UpdateSigner m_signer;
    UpdatePackage m_package;
};
