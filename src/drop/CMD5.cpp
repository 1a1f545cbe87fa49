/*
 * Hashes a text with MD5 after cutting each UTF-16 unit to its low byte, giving lowercase hex.
 */
#include "drop/CMD5.h"

#include <QCryptographicHash>

QString CMD5::digestHex(const QString& text) const {
    QByteArray bytes;
    bytes.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = char(text.at(i).unicode() & 0xFF);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}
