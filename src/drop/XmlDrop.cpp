/*
 * Builds the XML text of a drop file from account and message, converts it to bytes, and places it
 * in the drop folder under a fresh GUID name. Every value goes through writtenValue and escaping
 * before it is placed; the group layout also carries an MD5 digest computed over the unescaped
 * values plus the secret key. writeSingleDrop and writeGroupDrop run the same chain: document,
 * toBytes, newFileName, writeFile.
 */
#include "drop/XmlDrop.h"

#include "core/Cp1252.h"
#include "drop/CMD5.h"

#include <QDir>
#include <QSaveFile>
#include <QUuid>

namespace {

const QChar kEuro(0x20AC);

// Indents with one tab per depth: element(1, "to", "+49") gives a tab, "<to>+49</to>" and a line
// end.
QString element(int depth, const QString& name, const QString& value) {
    return QString(depth, QLatin1Char('\t')) + QLatin1Char('<') + name + QLatin1Char('>') + value +
           QStringLiteral("</") + name + QStringLiteral(">\n");
}

QString applicationBlock(const DropMessage& m) {
    return QStringLiteral("\t<application>\n") +
           element(2, QStringLiteral("name"), XmlDrop::escapeValue(m.productName)) +
           element(2, QStringLiteral("version"), XmlDrop::escapeValue(m.version)) +
           QStringLiteral("\t</application>\n");
}

QString textWithE(const QString& text) {
    QString t = text;
    // Each euro sign, U+20AC, becomes a plain "E", so "10 €" turns into "10 E".
    t.replace(kEuro, QLatin1Char('E'));
    return t;
}

} // namespace

namespace XmlDrop {

QString recipientWithPlus(const QString& number) {
    QString n = number;
    // Only the first "00" is replaced: "0049171" becomes "+49171".
    const qsizetype at = n.indexOf(QLatin1String("00"));
    if (at >= 0)
        n.replace(at, 2, QLatin1String("+"));
    return n;
}

QString writtenValue(const QString& value) {
    QString v = value;
    v.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        // Tab, LF and CR stay; other characters below U+0020, such as NUL or ESC, are dropped.
        return u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r';
    });
    return v;
}

QString escapeValue(const QString& value) {
    QString v = writtenValue(value);
    // The ampersand is escaped first so the "&" of the later entities is not escaped again: "a<b"
    // gives "a&lt;b", not "a&amp;lt;b".
    v.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    v.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    v.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return v;
}

QString escapeText(const QString& text) {
    return textWithE(escapeValue(text));
}

QString singleDocument(const DropSingleAccount& a, const DropMessage& m) {
    return kDeclaration + QStringLiteral("\n<SMS>\n") +
           element(1, QStringLiteral("login"), escapeValue(a.login)) +
           element(1, QStringLiteral("password"), escapeValue(a.password)) +
           element(1, QStringLiteral("user"), escapeValue(a.user)) +
           element(1, QStringLiteral("to"), escapeValue(recipientWithPlus(m.recipientNumber))) +
           element(1, QStringLiteral("from"), escapeValue(m.sender)) +
           element(1, QStringLiteral("text"), escapeText(m.text)) + applicationBlock(m) +
           QStringLiteral("</SMS>\n");
}

QString groupDocument(const DropGroupAccount& a, const DropMessage& m) {
    return kDeclaration + QStringLiteral("\n<SMS>\n") +
           element(1, QStringLiteral("group"), escapeValue(a.group)) +
           element(1, QStringLiteral("user"), escapeValue(a.user)) +
           element(1, QStringLiteral("to"), escapeValue(recipientWithPlus(m.recipientNumber))) +
           element(1, QStringLiteral("from"), escapeValue(m.sender)) +
           element(1, QStringLiteral("text"), escapeText(m.text)) + applicationBlock(m) +
           element(1, QStringLiteral("hash"), groupDigest(a, m)) + QStringLiteral("</SMS>\n");
}

QByteArray toBytes(const QString& document) {
    return Cp1252::encode(document, '?');
}

QString groupDigest(const DropGroupAccount& a, const DropMessage& m) {
    // The key never enters the file, so the server's copy of it is taken as it is.
    const QString written = writtenValue(a.group + a.user + recipientWithPlus(m.recipientNumber) + m.sender +
                                         textWithE(m.text) + m.productName + m.version);
    return CMD5().digestHex(written + a.secretKey);
}

QString newFileName() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".xml");
}

WriteResult writeFile(const QString& folder, const QString& fileName, const QByteArray& bytes) {
    WriteResult r;
    r.path = QDir(folder).filePath(fileName);
    // QSaveFile writes to a temporary file in the same folder; commit gives it the final name.
    QSaveFile file(r.path);
    // A short write (disk full, size limit) can pass the buffered write unnoticed, so the
    // written size is checked before the file gets its name.
    bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
              file.size() == bytes.size();
    if (ok && file.commit()) {
        r.ok = true;
        return r;
    }
    // When the device reports no error, the failure was the size check, so a fixed German text
    // explains it.
    r.error = file.error() == QFileDevice::NoError
                  ? QStringLiteral("Die Datei wurde nicht vollständig geschrieben.")
                  : file.errorString();
    // Discards the temporary file so a failed write leaves nothing in the folder.
    file.cancelWriting();
    return r;
}

WriteResult writeSingleDrop(const QString& folder, const DropSingleAccount& account,
                            const DropMessage& message) {
    return writeFile(folder, newFileName(), toBytes(singleDocument(account, message)));
}

WriteResult writeGroupDrop(const QString& folder, const DropGroupAccount& account,
                           const DropMessage& message) {
    return writeFile(folder, newFileName(), toBytes(groupDocument(account, message)));
}

} // namespace XmlDrop
