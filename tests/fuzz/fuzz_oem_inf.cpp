// The reseller's oem.inf: branding values, the endpoint table and the colours.
#include "FuzzSupport.h"

#include "core/Branding.h"
#include "core/CUrlStore.h"
#include "core/Cp1252.h"
#include "core/OleColor.h"
#include "core/iniHandler.h"
#include "core/tools.h"

#include <QStringDecoder>

namespace {

// A value found in the file is a piece of its text, whichever way it was decoded.
bool fromFile(const QString& value, const QByteArray& bytes) {
    // Checks both decodings, since the reader may have read the bytes either way.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString asUtf8 = utf8.decode(bytes);
    return asUtf8.contains(value) || Cp1252::decode(bytes).contains(value);
}

// Skips values equal to the default. Any other non-empty value must be a clean piece of the file.
void checkValue(const QString& value, const QString& fallback, const QByteArray& bytes) {
    // Empty despite a default is the reader's rule for quoted blanks and a value cut at a NUL.
    if (value == fallback || value.isEmpty())
        return;
    // A value found in the file has no NUL, no trailing whitespace and at most 65534 characters.
    FUZZ_CHECK(!value.contains(QChar(0)) && !value.back().isSpace() && value.size() <= 65534, value);
    FUZZ_CHECK(fromFile(value, bytes), value);
}

// Only colours that parse are checked. Each must survive being rebuilt from its raw value and
// being parsed again from its decimal and its "&H" hex forms.
void checkColour(const QString& text) {
    const OleColor c = OleColor::parse(text);
    if (!c.valid)
        return;
    const OleColor again = OleColor::fromValue(qint32(c.raw));
    FUZZ_CHECK(again.isSystem == c.isSystem && again.systemIndex == c.systemIndex && again.r == c.r &&
                   again.g == c.g && again.b == c.b,
               text);
    FUZZ_CHECK(OleColor::parse(QString::number(qint32(c.raw))).raw == c.raw, text);
    FUZZ_CHECK(OleColor::parse(QStringLiteral("&H") + QString::number(c.raw, 16)).raw == c.raw, text);
    // The high bit marks a system colour, and the system index fits in one byte.
    FUZZ_CHECK(c.isSystem == bool(c.raw & 0x80000000u) && c.systemIndex <= 0xFF, text);
    if (!c.isSystem)
        FUZZ_CHECK(c.r == (c.raw & 0xFF) && c.g == ((c.raw >> 8) & 0xFF) && c.b == ((c.raw >> 16) & 0xFF),
                   text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Points the program folder at the work folder, so the branding and URL readers find the
    // oem.inf written there.
    tools::setProgramDirForTests(fuzz::workDir());
    const QString file = fuzz::writeFile(QStringLiteral("oem.inf"), bytes);

    // Clears branding cached from the previous input before this file is read.
    Branding::resetForTests();
    Branding::fixProductName();
    checkValue(Branding::productName(), Branding::defaultProductName(), bytes);
    for (const char* key : {"Header", "HeaderInfo", "Background"}) {
        const QString fallback = QStringLiteral("-2147483643");
        const QString value = Branding::oemValue(QStringLiteral("Colors"), QLatin1String(key), fallback);
        checkValue(value, fallback, bytes);
        checkColour(value);
    }
    checkValue(Branding::oemValue(QStringLiteral("Images"), QStringLiteral("Header")), QString(), bytes);
    checkValue(iniHandler::readIniValue(file, QStringLiteral("URLs"), QStringLiteral("SendSMS"),
                                        QStringLiteral("x")),
               QStringLiteral("x"), bytes);

    // Every URL table entry must be either its built-in value or a value taken from the file.
    const CUrlStore urls(fuzz::workDir());
    const auto& table = CUrlStore::entries();
    for (int i = 0; i < table.size(); ++i) {
        const QString value = urls.value(QLatin1String(table[i].property));
        checkValue(value, table[i].builtin, bytes);
    }
    // The named accessor must agree with the generic lookup.
    FUZZ_CHECK(urls.SendSMS() == urls.value(QStringLiteral("SendSMS")), urls.SendSMS());

    // Colour texts straight from the file's lines, too.
    for (const QByteArray& line : bytes.split('\n'))
        checkColour(QString::fromLatin1(line.mid(line.indexOf('=') + 1)));
    return 0;
}
