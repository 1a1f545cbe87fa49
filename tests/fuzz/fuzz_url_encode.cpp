// The percent-encoders of the request values and the page addresses built with them: the
// encoded value reads back as the Windows-1252 bytes of the text and cannot change the request.
#include "FuzzSupport.h"

#include "bulk/WebGroup.h"
#include "core/Cp1252.h"
#include "gateway/CreditBalance.h"
#include "gateway/mUrlEncode.h"
#include "phonebook/PhonebookLink.h"

namespace {

bool isAlnum(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

// Reads an encoded value back; false when it holds anything but letters, digits, "+" and "%XX".
// Query values keep these as they are: none of them can end a value or start another field.
const QString kQueryLiterals = QStringLiteral("@.-_~!$'()*,:/?");

// literals: characters a query value carries as themselves (and then "+" is no blank).
bool decode(const QString& encoded, QByteArray* out, const QString& literals = QString()) {
    out->clear();
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const QChar c = encoded.at(i);
        if (isAlnum(c) || literals.contains(c)) {
            out->append(char(c.unicode()));
        } else if (c == QLatin1Char('+') && literals.isEmpty()) {
            out->append(' ');
        } else if (c == QLatin1Char('%') && i + 2 < encoded.size()) {
            bool ok = false;
            const QString hex = encoded.mid(i + 1, 2);
            const int b = hex.toInt(&ok, 16);
            if (!ok || hex != hex.toUpper() || !isAlnum(hex.at(0)) || !isAlnum(hex.at(1)))
                return false;
            out->append(char(b));
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const bool plus = in.flag();
    const QByteArray raw = in.rest();
    // Both the UTF-8 reading and the raw UTF-16 units, so lone surrogates arrive too.
    const QString texts[] = {QString::fromUtf8(raw),
                             QString(reinterpret_cast<const QChar*>(raw.constData()), raw.size() / 2)};
    for (const QString& text : texts) {
        const QString encoded = mUrlEncode::urlEncode(text, plus);
        QByteArray back;
        FUZZ_CHECK(decode(encoded, &back), encoded);
        FUZZ_CHECK(back == Cp1252::encode(text, '?'), encoded);
        FUZZ_CHECK(plus || !encoded.contains(QLatin1Char('+')), encoded);

        const QString endpoint = QStringLiteral("https://sms.example/count.php?email=");
        FUZZ_CHECK(CreditBalance::queryUrl(endpoint, text) == endpoint + mUrlEncode::queryValue(text), text);
        const QString half = text.left(text.size() / 2);
        const QString other = text.mid(text.size() / 2);
        for (const QString& page :
             {WebGroup::pageUrl(QStringLiteral("https://g.example/"), half, other),
              PhonebookLink::pageUrl(QStringLiteral("https://p.example/"), half, other)}) {
            const QString query = page.mid(page.indexOf(QLatin1Char('?')) + 1);
            const QStringList fields = query.split(QLatin1Char('&'));
            // A "?" may stand as it is inside a query value; only "&" and "=" must not.
            FUZZ_CHECK(fields.size() == 2, page);
            FUZZ_CHECK(fields.at(0).startsWith(QStringLiteral("email=")), page);
            FUZZ_CHECK(fields.at(1).startsWith(QStringLiteral("passwort=")), page);
            QByteArray user;
            QByteArray password;
            FUZZ_CHECK(decode(fields.at(0).mid(6), &user, kQueryLiterals) &&
                           user == Cp1252::encode(half, '?'),
                       page);
            FUZZ_CHECK(decode(fields.at(1).mid(9), &password, kQueryLiterals) &&
                           password == Cp1252::encode(other, '?'),
                       page);
        }
    }
    return 0;
}
