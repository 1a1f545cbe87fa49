#pragma once

#include "net/GatewayPoster.h"

#include <QString>
#include <QtGlobal>

// Hears how each tagged request of a send engine ended, also after the engine's owner has
// gone (the request on the wire still ends then). A journal of sent messages is one.
class SendOutcomeSink {
public:
    virtual ~SendOutcomeSink() = default;
    // The request reached the poster and ended with result.
    virtual void requestEnded(qint64 tag, const GatewayPoster::Result& result) = 0;
    // The request was dropped from the queue: it never reached the wire; reason says why.
    virtual void requestDropped(qint64 tag, const QString& reason) = 0;
    // The request leaves the queue for the wire; false when that cannot be recorded, and the
    // request is then dropped unwritten.
    virtual bool requestWriting(qint64 tag) = 0;
};
