#include "ui/web/WebHostMessage.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace {
constexpr int headerBytes = 4;
constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_0;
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
    if (buffer.size() < headerBytes)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > maxFrameBytes) {
        *broken = true;
        return std::nullopt;
    }
    if (quint64(buffer.size()) < headerBytes + quint64(length))
        return std::nullopt;
    QDataStream in(buffer.mid(headerBytes, int(length)));
    in.setVersion(streamVersion);
    WebHostMessage message;
    in >> message.command >> message.view >> message.args;
    buffer.remove(0, headerBytes + int(length));
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        *broken = true;
        return std::nullopt;
    }
    return message;
}
