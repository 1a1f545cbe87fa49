#pragma once

#include "net/GatewayPoster.h"

#include <QtGlobal>

// Hears how each tagged request of a send engine ended, also after the engine's owner has
// gone (the request on the wire still ends then). A journal of sent messages is one.
class SendOutcomeSink {
public:
    virtual ~SendOutcomeSink() = default;
    // The request reached the poster and ended with result.
    virtual void requestEnded(qint64 tag, const GatewayPoster::Result& result) = 0;
    // The request was dropped from the queue: it never reached the wire.
    virtual void requestDropped(qint64 tag) = 0;
};
