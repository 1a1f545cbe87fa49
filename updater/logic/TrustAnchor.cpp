/*
 * Builds the set of trusted keys from base64 texts separated by white space, commas or semicolons,
 * and checks detached Ed25519 signatures against that set with libsodium. load and fromSetting
 * choose the source, fromTexts decodes it all or nothing, and verify accepts a signature that any
 * one key confirms.
 */
#include "TrustAnchor.h"

#include "ReleaseKeys.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sodium.h>

namespace {
QStringList splitKeys(const QString& text) {
    // For example, "a, b;c" gives ["a", "b", "c"]; runs of separators and leading or trailing ones
    // produce no empty entries.
    return text.split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts);
}

// One key a line; blank lines and lines starting with "#" say nothing.
QStringList keysOfFile(const QString& path) {
    QFile file(path);
    // An unreadable file gives no keys, which fromTexts turns into an anchor in State::NoKey.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList keys;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromLatin1(line).trimmed();
        if (!text.isEmpty() && !text.startsWith(QLatin1Char('#')))
            keys += splitKeys(text);
    }
    return keys;
}
} // namespace

QByteArray TrustAnchor::decodeBase64(const QByteArray& text, int size) {
    // For a 32-byte key the only accepted text is 44 characters ending in one "="; a 64-byte
    // signature is 88 characters ending in "==".
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // The round trip refuses other alphabets, missing padding and stray characters.
    if (!decoded || decoded.decoded.size() != size || decoded.decoded.toBase64() != text)
        return QByteArray();
    return decoded.decoded;
}

QStringList TrustAnchor::builtInKeys() {
    return splitKeys(QStringLiteral(VELMORA_RELEASE_PUBLIC_KEYS));
}

TrustAnchor TrustAnchor::fromTexts(const QStringList& texts, const QString& origin) {
    TrustAnchor anchor;
    anchor.m_origin = origin;
    // An empty list keeps the default State::NoKey, with the origin still set for the log.
    if (texts.isEmpty())
        return anchor;
    for (const QString& text : texts) {
        const QByteArray key = decodeBase64(text.toLatin1(), crypto_sign_PUBLICKEYBYTES);
        // One bad entry discards the keys already decoded: the whole source counts as Malformed,
        // not only that one entry.
        if (key.isEmpty()) {
            anchor.m_keys.clear();
            anchor.m_state = State::Malformed;
            return anchor;
        }
        anchor.m_keys.append(key);
    }
    anchor.m_state = State::Ready;
    return anchor;
}

TrustAnchor TrustAnchor::fromSetting(const QString& settingText) {
    const QStringList texts = splitKeys(settingText);
    if (texts.isEmpty())
        return fromTexts(builtInKeys(), QStringLiteral("built in"));
    return fromTexts(texts, QStringLiteral("setting"));
}

TrustAnchor TrustAnchor::load(const QString& settingText, const QString& programDir) {
    const QStringList setting = splitKeys(settingText);
    if (!setting.isEmpty())
        return fromTexts(setting, QStringLiteral("setting"));
    const QString file = QDir(programDir).filePath(QLatin1String(FolderFile));
    if (QFile::exists(file)) {
        TrustAnchor anchor = fromTexts(keysOfFile(file), file);
        // A file that names nothing is as good as none: the anchor then trusts nothing.
        return anchor;
    }
    return fromTexts(builtInKeys(), QStringLiteral("built in"));
}

bool TrustAnchor::verify(const QByteArray& message, const QByteArray& signatureFile) const {
    // sodium_init returns a negative value only on failure; calls after the first return 1, so
    // calling it on every check is harmless.
    if (sodium_init() < 0)
        return false;
    QByteArray line = signatureFile;
    // Only one trailing LF is removed; a CR or any second character is left in place and makes the
    // base64 check fail.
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
