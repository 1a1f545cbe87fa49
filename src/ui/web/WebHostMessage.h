#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <optional>

// One message between the client and its page host process, framed on a pipe as a 32-bit
// length followed by the message in QDataStream form.
class WebHostMessage {
public:
    QString command;
    quint32 view = 0;
    QVariantList args;

    QByteArray encode() const;
    // Takes the first whole message off the front of buffer; nothing while it is incomplete.
    // A frame that cannot be a message sets *broken: the peer is not speaking this protocol.
    static std::optional<WebHostMessage> take(QByteArray& buffer, bool* broken);

    static constexpr quint32 maxFrameBytes = 16 * 1024 * 1024;
};
