#pragma once

#include "AccountDirectory.h"
#include "HttpReply.h"
#include "HttpRequest.h"

class FormFields;

// The send gateway: immediate sends (SendSMS) and scheduled ones (CronSMS). Reads the form body
// the way it arrives, checks login, recipient, text and credit, charges by the tariff and answers
// in the gateway's ";"-separated German text.
class GatewayHandler {
public:
    explicit GatewayHandler(AccountDirectory& accounts) : m_accounts(accounts) {}

    HttpReply send(const HttpRequest& request);
    HttpReply schedule(const HttpRequest& request);

    static const char* const kSuccessPhrase;
    static const char* const kCreatedPhrase;

private:
    struct Checked;
    HttpReply handle(const HttpRequest& request, bool scheduled);
    bool check(const HttpRequest& request, bool scheduled, Checked* out, QString* error);
    static bool checkFieldSet(const FormFields& form, bool scheduled, QString* error);
    static QByteArray withoutPassword(const QByteArray& body);

    AccountDirectory& m_accounts;
};
