#include "core/iniHandler.h"

#include "core/Cp1252.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// The profile reader hands back at most this many characters.
constexpr qsizetype kMaxValueLength = 65534;

// Reseller files come from Windows editors (Windows-1252) as well as from Linux ones (UTF-8).
QString decodeFile(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return Cp1252::decode(bytes);
}

QString stripOneQuotePair(const QString& value) {
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// Returns the raw value of the first matching key of the first matching section;
// found is false when either is absent.
QString findValue(const QString& text, const QString& section, const QString& key, bool* found) {
    *found = false;
    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    bool inSection = false;
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            const QStringView name = close < 0 ? line.mid(1) : line.mid(1, close - 1);
            if (inSection)
                return QString(); // the first matching section ends here
            inSection = name.trimmed().compare(wantedSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        const QStringView name = eq < 0 ? line : line.left(eq);
        if (name.trimmed().compare(wantedKey, Qt::CaseInsensitive) != 0)
            continue;
        *found = true;
        return eq < 0 ? QString() : line.mid(eq + 1).trimmed().toString();
    }
    return QString();
}

} // namespace

QString iniHandler::readIniValue(const QString& file, const QString& section, const QString& key,
                                 const QString& defaultValue) {
    QFile f(file);
    if (section.isEmpty() || key.isEmpty() || !f.open(QIODevice::ReadOnly))
        return defaultValue.isNull() ? QString(QLatin1String("")) : defaultValue;
    bool found = false;
    QString value = findValue(decodeFile(f.readAll()), section, key, &found);
    if (found) {
        value = stripOneQuotePair(value).left(kMaxValueLength);
        // Whatever the file delivers, even blanks between quotes, is the answer; only a
        // value with no characters at all counts as missing.
        if (!value.isEmpty()) {
            const qsizetype nul = value.indexOf(QChar(0));
            if (nul >= 0)
                value.truncate(nul);
            while (!value.isEmpty() && value.back().isSpace())
                value.chop(1);
            return value;
        }
    }
    return defaultValue.isNull() ? QString(QLatin1String("")) : defaultValue;
}
