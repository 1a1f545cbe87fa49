#pragma once

#include <QtGlobal>

struct HttpLimits {
    qint64 maxHeaderBytes = 64 * 1024;
    qint64 maxBodyBytes = 1024 * 1024;
    // Bodies up to this size are read and dropped so that the client sees the refusal; larger
    // ones are refused at once.
    qint64 discardLimitBytes = 64 * 1024 * 1024;
    int readTimeoutMs = 10000;  // a started request that stops arriving
    int idleTimeoutMs = 120000; // a kept-alive connection without a request
};
