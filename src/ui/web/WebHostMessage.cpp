/*
 * Frames host messages for the pipe: a 4-byte big-endian body length, then command, view number
 * and argument list written with QDataStream. take() cuts one complete frame from the front of a
 * receive buffer and checks each argument's type before reading it.
 */
#include "ui/web/WebHostMessage.h"

#include <QDataStream>
#include <QIODevice>
#include <QMetaType>
#include <QVariant>
#include <QtEndian>

namespace {
constexpr int headerBytes = 4;
// Both ends must use the same stream version, or the bytes of a value are read differently.
constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_0;
// No message of the protocol carries more than a few values.
constexpr quint32 maxArgs = 8;

// The value kinds the protocol sends; anything else (a nested list above all, whose count
// QDataStream would reserve before reading a byte of it) makes the frame broken.
bool isProtocolType(quint32 typeId) {
    switch (typeId) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool readArgs(QDataStream& in, QVariantList* args) {
    quint32 count = 0;
    in >> count;
    // A count above maxArgs marks the frame broken before any value is read.
    if (in.status() != QDataStream::Ok || count > maxArgs)
        return false;
    for (quint32 i = 0; i < count; ++i) {
        // A QVariant on the stream starts with its type id as a big-endian quint32; peeking lets
        // an unwanted type be refused without reading it.
        const QByteArray type = in.device()->peek(sizeof(quint32));
        if (type.size() != sizeof(quint32) || !isProtocolType(qFromBigEndian<quint32>(type.constData())))
            return false;
        QVariant value;
        in >> value;
        if (in.status() != QDataStream::Ok)
            return false;
        args->append(value);
    }
    return true;
}
} // namespace

QByteArray WebHostMessage::encode() const {
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << command << view << args;
    QByteArray frame(headerBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    return frame + body;
}

std::optional<WebHostMessage> WebHostMessage::take(QByteArray& buffer, bool* broken) {
    *broken = false;
    // Too few bytes so far: no message, and the frame is not broken, so the caller waits for more
    // data.
    if (buffer.size() < headerBytes)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > maxFrameBytes) {
        *broken = true;
        return std::nullopt;
    }
    // For a 20-byte body, 24 bytes are needed; with 10 in the buffer, nothing is taken.
    if (quint64(buffer.size()) < headerBytes + quint64(length))
        return std::nullopt;
    QDataStream in(buffer.mid(headerBytes, int(length)));
    in.setVersion(streamVersion);
    WebHostMessage message;
    in >> message.command >> message.view;
    const bool argsRead = in.status() == QDataStream::Ok && readArgs(in, &message.args);
    // The frame is removed even when it turns out broken, so the buffer never stays stuck on it.
    buffer.remove(0, headerBytes + int(length));
    // Leftover bytes after the arguments also mark the frame broken.
    if (!argsRead || in.status() != QDataStream::Ok || !in.atEnd()) {
        *broken = true;
        return std::nullopt;
    }
    return message;
}
