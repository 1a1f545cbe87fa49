#pragma once

#include "HttpReply.h"
#include "HttpRequest.h"

// What the HTTP layer hands requests to.
class HttpService {
public:
    virtual ~HttpService() = default;
    // A complete request.
    virtual HttpReply handle(const HttpRequest& request) = 0;
    // A request the HTTP layer refuses (truncated, too big, malformed); request holds what arrived.
    virtual HttpReply reject(const HttpRequest& request, int status, const QString& reason) = 0;
};
