#pragma once

#include "AccountDirectory.h"
#include "HttpReply.h"
#include "HttpRequest.h"

class FormFields;

// The provider's web pages: phonebook, groups and group files, credit shop, job list, terms,
// news, help and home page. Pages that act for an account log in from the address (as the
// client opens them) and carry a short-lived session, never the password, in their forms.
class PageHandler {
public:
    explicit PageHandler(AccountDirectory& accounts) : m_accounts(accounts) {}

    HttpReply home(const HttpRequest& request) const;
    HttpReply help(const HttpRequest& request) const;
    HttpReply terms(const HttpRequest& request) const;
    HttpReply news(const HttpRequest& request, const QString& number) const;
    HttpReply phonebook(const HttpRequest& request);
    HttpReply groups(const HttpRequest& request);
    HttpReply groupFile(const HttpRequest& request) const;
    HttpReply shop(const HttpRequest& request);
    HttpReply jobs(const HttpRequest& request);

    // Creates a group from lines "name;number;free1;free2;"; returns its file name, empty on failure.
    static QString createGroup(ProviderStore& store, qint64 accountId, const QString& name,
                               const QStringList& lines);

private:
    struct Visit {
        qint64 accountId = 0;
        QString email;
        QString session;
        QString backColor;
        QString notice;
        QString failure;
    };
    // Logs in from the address (GET) or the session of a page form (POST). False: *reply is set.
    bool enter(const HttpRequest& request, const char* passwordName, Visit* visit, FormFields* form,
               HttpReply* reply, const QString& title, bool withClose);
    QString notices(const Visit& visit) const;
    QString phonebookBody(const Visit& visit) const;
    QString groupsBody(const Visit& visit) const;
    QString shopBody(const Visit& visit) const;
    QString jobsBody(const Visit& visit) const;

    AccountDirectory& m_accounts;
};
