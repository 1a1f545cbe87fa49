#pragma once

#include "HttpReply.h"
#include "HttpRequest.h"

class ProviderService;
class FormFields;

// Calls for tests and benchmarks under /admin/ (loopback only): faults, recorded requests,
// balances, accounts, contacts, groups, version and news number, the update package, oem.inf.
class AdminHandler {
public:
    explicit AdminHandler(ProviderService& service) : m_service(service) {}

    HttpReply handle(const HttpRequest& request);

private:
    HttpReply fault(const FormFields& q);
    HttpReply requests(const FormFields& q);
    HttpReply balance(const FormFields& q, bool write);
    HttpReply account(const FormFields& q);
    HttpReply contact(const FormFields& q);
    HttpReply group(const FormFields& q, const QByteArray& body);
    HttpReply messages(const FormFields& q, bool jobs);
    HttpReply update(const FormFields& q, const QByteArray& body);
    qint64 accountId(const QString& email);

    ProviderService& m_service;
};
