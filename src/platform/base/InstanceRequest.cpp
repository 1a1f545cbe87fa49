/*
 * Builds and checks the one-line requests a later start sends to the running client. open and
 * parse are inverses, with the path travelling as base64 of its UTF-8 so any character fits on one
 * line.
 */
#include "platform/base/InstanceRequest.h"

namespace {
const QByteArray kRaise = "raise\n";
const QByteArray kOpen = "open ";
} // namespace

QByteArray InstanceRequest::raise() {
    return kRaise;
}

QByteArray InstanceRequest::open(const QString& path) {
    return kOpen + path.toUtf8().toBase64() + '\n';
}

bool InstanceRequest::parse(const QByteArray& line, QString* path) {
    path->clear();
    if (line == kRaise)
        return true;
    // The length limit applies to open lines only; raise must match exactly, newline included.
    if (!line.startsWith(kOpen) || !line.endsWith('\n') || line.size() > kMaxLine)
        return false;
    // Drops the five bytes of "open " and the final newline.
    const QByteArray encoded = line.mid(kOpen.size(), line.size() - kOpen.size() - 1);
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return false;
    const QString text = QString::fromUtf8(decoded.decoded);
    // A path of the user's own system: absolute, one line, no NUL.
    if (!text.startsWith(QLatin1Char('/')) || text.contains(QChar(0)) || text.contains(QLatin1Char('\n')))
        return false;
    *path = text;
    return true;
}
