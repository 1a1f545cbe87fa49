#include "TrustAnchor.h"

#include <QRegularExpression>

#include <sodium.h>

namespace {
// The release key; its private half is kept offline and never near the build.
const char* const kBuiltInKeys[] = {"xtzZ81SNadeT3H5mRvNLkVQSPyJP3yVm5aCxOMAQjdI="};
} // namespace

QByteArray TrustAnchor::decodeBase64(const QByteArray& text, int size) {
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // The round trip refuses other alphabets, missing padding and stray characters.
    if (!decoded || decoded.decoded.size() != size || decoded.decoded.toBase64() != text)
        return QByteArray();
    return decoded.decoded;
}

TrustAnchor TrustAnchor::fromSetting(const QString& settingText) {
    TrustAnchor anchor;
    const QStringList texts =
        settingText.split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts);
    if (texts.isEmpty()) {
        for (const char* key : kBuiltInKeys)
            anchor.m_keys.append(decodeBase64(key, crypto_sign_PUBLICKEYBYTES));
        return anchor;
    }
    for (const QString& text : texts) {
        const QByteArray key = decodeBase64(text.toLatin1(), crypto_sign_PUBLICKEYBYTES);
        if (key.isEmpty())
            return TrustAnchor();
        anchor.m_keys.append(key);
    }
    return anchor;
}

bool TrustAnchor::verify(const QByteArray& message, const QByteArray& signatureFile) const {
    if (sodium_init() < 0)
        return false;
    QByteArray line = signatureFile;
    if (line.endsWith('\n'))
        line.chop(1);
    const QByteArray signature = decodeBase64(line, crypto_sign_BYTES);
    if (signature.isEmpty())
        return false;
    for (const QByteArray& key : m_keys) {
        if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                        reinterpret_cast<const unsigned char*>(message.constData()),
                                        quint64(message.size()),
                                        reinterpret_cast<const unsigned char*>(key.constData())) == 0)
            return true;
    }
    return false;
}
