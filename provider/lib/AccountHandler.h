#pragma once

#include "AccountDirectory.h"
#include "HttpReply.h"
#include "HttpRequest.h"

// Balance query, account check and account application.
class AccountHandler {
public:
    AccountHandler(AccountDirectory& accounts, const QString& mailFolder)
        : m_accounts(accounts), m_mailFolder(mailFolder) {}

    static constexpr int kWelcomeCredits = 50;

    HttpReply balance(const HttpRequest& request);
    HttpReply checkUser(const HttpRequest& request);
    HttpReply createUser(const HttpRequest& request);
    // The last mail the provider "sent" to the address (the password of an application).
    QString mailFor(const QString& email) const;

private:
    QString mailPath(const QString& email) const;
    bool writeMail(const QString& email, const QString& text);

    AccountDirectory& m_accounts;
    QString m_mailFolder;
};
