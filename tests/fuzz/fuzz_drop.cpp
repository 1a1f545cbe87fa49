// The local server's drop files: whatever the values, the file is well-formed XML whose
// values read back as written, and the group digest is over exactly those values.
#include "FuzzSupport.h"

#include "core/Cp1252.h"
#include "drop/CMD5.h"
#include "drop/XmlDrop.h"

#include <QMap>
#include <QXmlStreamReader>

namespace {

// Each element's text, decoded the way the server reads the file (its bytes as Windows-1252).
QMap<QString, QString> readBack(const QByteArray& bytes, QString* error) {
    QMap<QString, QString> values;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        if (name == QLatin1String("SMS") || name == QLatin1String("application"))
            continue;
        values.insert(name, Cp1252::decode(xml.readElementText().toLatin1()));
    }
    if (xml.hasError())
        *error = xml.errorString() + QStringLiteral(" at ") + QString::number(xml.characterOffset());
    return values;
}

// What a value becomes in the file: cleaned, "?" for what the code page lacks, and line ends
// as an XML reader hands them over.
QString expected(const QString& value) {
    QString v = Cp1252::decode(Cp1252::encode(XmlDrop::writtenValue(value), '?'));
    v.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    v.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return v;
}

// Where the digest's low bytes and the file's bytes agree (U+0000-U+007F, U+00A0-U+00FF), and
// no line end changes on reading.
bool ordinary(const QString& value) {
    for (QChar c : value) {
        const char16_t u = c.unicode();
        if (u > 0xFF || (u >= 0x80 && u < 0xA0) || u == u'\r')
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const DropGroupAccount group{in.text(), in.text(), in.text()};
    const DropSingleAccount single{in.text(), in.text(), group.user};
    DropMessage m;
    m.recipientNumber = in.text();
    m.sender = in.text();
    m.productName = in.text();
    m.version = in.text();
    m.text = QString::fromUtf8(in.rest());
    const QString to = XmlDrop::recipientWithPlus(m.recipientNumber);
    const QString text = QString(m.text).replace(QChar(0x20AC), QLatin1Char('E'));

    QString error;
    const auto g = readBack(XmlDrop::toBytes(XmlDrop::groupDocument(group, m)), &error);
    FUZZ_CHECK(error.isEmpty(), error);
    FUZZ_CHECK(g.value("group") == expected(group.group) && g.value("user") == expected(group.user), error);
    FUZZ_CHECK(g.value("to") == expected(to) && g.value("from") == expected(m.sender), g.value("from"));
    FUZZ_CHECK(g.value("text") == expected(text), g.value("text"));
    FUZZ_CHECK(g.value("name") == expected(m.productName) && g.value("version") == expected(m.version),
               g.value("name"));
    FUZZ_CHECK(g.value("hash") == XmlDrop::groupDigest(group, m), g.value("hash"));
    // The server recomputes the digest from the values it read and its own copy of the key.
    const QString read = g.value("group") + g.value("user") + g.value("to") + g.value("from") +
                         g.value("text") + g.value("name") + g.value("version");
    if (ordinary(group.group + group.user + to + m.sender + text + m.productName + m.version))
        FUZZ_CHECK(g.value("hash") == CMD5().digestHex(read + group.secretKey), read);

    const auto s = readBack(XmlDrop::toBytes(XmlDrop::singleDocument(single, m)), &error);
    FUZZ_CHECK(error.isEmpty(), error);
    FUZZ_CHECK(s.value("login") == expected(single.login) && s.value("password") == expected(single.password),
               s.value("login"));
    FUZZ_CHECK(s.value("text") == expected(text) && s.value("to") == expected(to), s.value("text"));
    FUZZ_CHECK(!s.contains(QStringLiteral("hash")), QString());
    return 0;
}
