#include "bulk/ImportText.h"

#include "core/Cp1252.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// NUL and other C0 controls besides tab, line breaks and form feed do not occur in text.
bool looksBinary(const QString& text) {
    qsizetype controls = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0)
            return true;
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f')
            ++controls;
    }
    return controls * 100 > text.size();
}

bool decodeStrict(const QByteArray& bytes, QStringConverter::Encoding encoding, QString* out) {
    // The byte order mark is taken off by the caller; a second one is text of the file.
    QStringDecoder decoder(encoding,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    *out = decoder.decode(bytes);
    return !decoder.hasError();
}

// Qt's UTF-16 decoder lets unpaired surrogates through; a name holding one would be written
// to the list and its exports as something else than what was read.
void replaceLoneSurrogates(QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
}

} // namespace

namespace ImportText {

Decoded decode(const QByteArray& bytes) {
    Decoded d;
    if (bytes.isEmpty()) {
        d.error = kEmptyFile;
        return d;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        d.encoding = QStringLiteral("UTF-8");
        decodeStrict(bytes.mid(3), QStringConverter::Utf8, &d.text);
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        d.encoding = QStringLiteral("UTF-16");
        const bool le = bytes.startsWith("\xFF\xFE");
        decodeStrict(bytes.mid(2), le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, &d.text);
        replaceLoneSurrogates(d.text);
    } else if (decodeStrict(bytes, QStringConverter::Utf8, &d.text)) {
        d.encoding = QStringLiteral("UTF-8");
    } else {
        d.encoding = QStringLiteral("Windows-1252");
        d.text = Cp1252::decode(bytes);
    }
    if (looksBinary(d.text)) {
        d.text.clear();
        d.error = kNotText;
    } else if (d.text.trimmed().isEmpty()) {
        d.text.clear();
        d.error = kEmptyFile;
    }
    return d;
}

Decoded readFile(const QString& path) {
    QFile file(path);
    Decoded failed;
    if (!file.open(QIODevice::ReadOnly)) {
        failed.error = kUnreadable;
        return failed;
    }
    // In pieces no larger than what is left: one read of the largest size allowed would claim
    // that much memory for any file, and even a megabyte per read is costly for small lists.
    QByteArray bytes;
    while (bytes.size() <= kMaxFileBytes && file.size() <= kMaxFileBytes) {
        const qint64 left = qMax<qint64>(file.size() - bytes.size(), 0);
        const QByteArray piece = file.read(qMin<qint64>(left + 1, 1024 * 1024));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (file.error() != QFileDevice::NoError) {
        failed.error = kUnreadable;
        return failed;
    }
    if (bytes.size() > kMaxFileBytes || file.size() > kMaxFileBytes) {
        failed.error =
            QStringLiteral("Die Datei ist zu groß (mehr als %1 MB).").arg(kMaxFileBytes / (1024 * 1024));
        return failed;
    }
    return decode(bytes);
}

} // namespace ImportText
