// The stand-in's form fields: a refused text leaves no fields, an accepted one only valid
// names, and whatever the client's encoder writes reads back as the client's text.
#include "FuzzSupport.h"

#include "FormFields.h"
#include "core/Cp1252.h"
#include "gateway/mUrlEncode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const FormFields::Charset charset = FormFields::Charset(in.number(0, 2));
    const QString clientValue = in.text();
    const QByteArray raw = in.rest();

    FormFields fields;
    if (!fields.parse(raw, charset)) {
        FUZZ_CHECK(fields.pairs().isEmpty() && fields.error().startsWith(QStringLiteral("Fehler: ")),
                   fields.error());
    } else {
        FUZZ_CHECK(fields.error().isEmpty(), fields.error());
        for (const auto& p : fields.pairs()) {
            FUZZ_CHECK(!p.first.isEmpty() && fields.contains(p.first) && fields.count(p.first) >= 1, p.first);
            FUZZ_CHECK(raw.contains(p.first.toLatin1()), p.first);
        }
        FUZZ_CHECK(fields.names().size() == fields.pairs().size(), QString());
    }

    // The client's own request body: text the code page holds arrives unchanged, or is
    // refused only for looking like UTF-8.
    QString text = clientValue;
    text.removeIf([](QChar c) { return !Cp1252::canEncode(c); });
    const QByteArray body = "text=" + mUrlEncode::urlEncode(text, false).toLatin1() + "&typ=1";
    FormFields client;
    if (client.parse(body, FormFields::Charset::Cp1252)) {
        FUZZ_CHECK(client.value(QStringLiteral("text")) == text && client.value(QStringLiteral("typ")) == "1",
                   client.value(QStringLiteral("text")));
    } else {
        FUZZ_CHECK(client.error().contains(QStringLiteral("Windows-1252")), client.error());
    }
    return 0;
}
