// The Windows-1252 codec: every byte decodes and encodes back exactly; any text encodes to one
// byte per character.
#include "FuzzSupport.h"

#include "core/Cp1252.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString decoded = Cp1252::decode(bytes);
    FUZZ_CHECK(decoded.size() == bytes.size(), decoded);
    FUZZ_CHECK(Cp1252::encode(decoded) == bytes, decoded);

    // The same bytes as UTF-16 units reach every character, unpaired surrogates included.
    const QString text(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    const QByteArray encoded = Cp1252::encode(text, '?');
    FUZZ_CHECK(encoded.size() == text.size(), text);
    const QString back = Cp1252::decode(encoded);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        FUZZ_CHECK(back.at(i) == (Cp1252::canEncode(c) ? c : QLatin1Char('?')), text);
    }
    return 0;
}
