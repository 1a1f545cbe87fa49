/*
 * Parses an "&"-separated form body or query string into ordered name/value pairs and records a
 * German error text when the input cannot be read. parse() splits the fields, checks each name,
 * percent-decodes each value and then decides per value whether its bytes are UTF-8 or
 * Windows-1252. fail() empties the pairs on any error, so a failed parse never leaves some fields
 * behind. The lookups walk the pair list in order, so duplicate names stay visible to count().
 */
#include "FormFields.h"

#include "Cp1252Text.h"

namespace {
// Returns -1 for anything that is not a hex digit, which percentDecode treats as a broken escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isValidUtf8(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    // The round trip rejects byte sequences that Qt would repair or alter while decoding, and the
    // replacement-character test also rejects an input that already encodes U+FFFD.
    return !text.contains(QChar::ReplacementCharacter) && text.toUtf8() == bytes;
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == '[' || c == ']';
}
} // namespace

bool FormFields::fail(const QString& text) {
    m_pairs.clear();
    m_error = text;
    return false;
}

bool FormFields::percentDecode(const QByteArray& in, QByteArray* out) {
    out->clear();
    out->reserve(in.size());
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out->append(in[i]);
            continue;
        }
        // A "%" needs two more bytes: for "%4" at the end, i is 0 and i + 2 equals the size 2, so
        // decoding fails.
        if (i + 2 >= in.size())
            return false;
        const int hi = hexValue(in[i + 1]);
        const int lo = hexValue(in[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out->append(char(hi * 16 + lo));
        i += 2;
    }
    return true;
}

bool FormFields::parse(const QByteArray& raw, Charset charset) {
    m_pairs.clear();
    m_error.clear();
    // An empty body is a valid form with no fields.
    if (raw.isEmpty())
        return true;
    const QList<QByteArray> pieces = raw.split('&');
    for (const QByteArray& piece : pieces) {
        // Empty pieces from "a=1&&b=2" or a trailing "&" are skipped rather than treated as
        // nameless fields.
        if (piece.isEmpty())
            continue;
        const int eq = piece.indexOf('=');
        const QByteArray name = eq < 0 ? piece : piece.left(eq);
        if (name.isEmpty())
            return fail(QStringLiteral("Fehler: Die Anfrage enthält ein Feld ohne Namen."));
        for (char c : name) {
            if (!isNameChar(c))
                return fail(QStringLiteral("Fehler: Die Anfrage enthält einen ungültigen Feldnamen."));
        }
        QByteArray encoded = eq < 0 ? QByteArray() : piece.mid(eq + 1);
        // The blank replacement runs before decoding, so "%2B" still yields a plus sign; in Cp1252
        // and Auto a "+" stays a plus.
        if (charset == Charset::Utf8)
            encoded.replace('+', ' '); // browsers' own forms write a blank as "+"
        QByteArray bytes;
        if (!percentDecode(encoded, &bytes))
            return fail(QStringLiteral("Fehler: Das Feld \"%1\" enthält eine ungültige %-Kodierung.")
                            .arg(QString::fromLatin1(name)));
        QString value;
        // Auto picks UTF-8 only when the bytes contain a UTF-8 sequence and are wholly valid
        // UTF-8; otherwise they go to the Windows-1252 path below.
        const bool utf8 =
            charset == Charset::Utf8 ||
            (charset == Charset::Auto && Cp1252Text::containsUtf8Sequence(bytes) && isValidUtf8(bytes));
        if (utf8) {
            value = QString::fromUtf8(bytes);
        } else if (Cp1252Text::containsUtf8Sequence(bytes) || !Cp1252Text::decode(bytes, &value)) {
            return fail(
                QStringLiteral("Fehler: Das Feld \"%1\" ist nicht im Zeichensatz Windows-1252 kodiert.")
                    .arg(QString::fromLatin1(name)));
        }
        m_pairs.append({QString::fromLatin1(name), value});
    }
    return true;
}

bool FormFields::contains(const QString& name) const {
    return count(name) > 0;
}

int FormFields::count(const QString& name) const {
    int n = 0;
    for (const auto& p : m_pairs)
        n += p.first == name ? 1 : 0;
    return n;
}

// With a repeated name, only the first value is returned.
QString FormFields::value(const QString& name, const QString& fallback) const {
    for (const auto& p : m_pairs) {
        if (p.first == name)
            return p.second;
    }
    return fallback;
}

QStringList FormFields::names() const {
    QStringList out;
    for (const auto& p : m_pairs)
        out.append(p.first);
    return out;
}
