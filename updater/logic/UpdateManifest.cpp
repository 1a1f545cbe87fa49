/*
 * Reads and writes the update manifest text: compose writes the byte layout that parse checks,
 * with the SHA-256 and length of the file's bytes and an expiry in UTC. parse first checks the
 * line count and the tag, then matches each field against an anchored pattern, then converts the
 * values. It fills the members only after every check has passed.
 */
#include "UpdateManifest.h"

#include <QCryptographicHash>
#include <QList>
#include <QRegularExpression>

namespace {

// The value after "name: " when the line has that form, else a null array.
QByteArray field(const QByteArray& line, const char* name) {
    const QByteArray prefix = QByteArray(name) + ": ";
    return line.startsWith(prefix) ? line.mid(prefix.size()) : QByteArray();
}

// The pattern must match the whole value. A null value from field() reads as an empty string and
// fails every pattern used here, because each one needs at least one character.
bool matches(const QByteArray& value, const char* pattern) {
    const QRegularExpression whole(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)));
    return whole.match(QString::fromLatin1(value)).hasMatch();
}

} // namespace

bool UpdateManifest::parse(const QByteArray& bytes) {
    const QList<QByteArray> lines = bytes.split('\n');
    // A tag line and six field lines, each ending in LF, split into eight parts with the last one
    // empty. A missing final LF or an extra line changes the count.
    if (lines.size() != 8 || !lines.last().isEmpty() || lines[0] != Tag)
        return false;
    const QByteArray product = field(lines[1], "product");
    const QByteArray fileName = field(lines[2], "file");
    const QByteArray version = field(lines[3], "version");
    const QByteArray sha = field(lines[4], "sha256");
    const QByteArray length = field(lines[5], "length");
    const QByteArray expires = field(lines[6], "expires");
    // length allows at most 18 digits with no leading zero, so toLongLong always fits it in a
    // qint64.
    if (!matches(product, "[A-Za-z0-9][A-Za-z0-9 ._+-]{0,63}") ||
        !matches(fileName, "[A-Za-z0-9][A-Za-z0-9._+-]{0,254}") || !matches(version, "[0-9]+(\\.[0-9]+)*") ||
        !matches(sha, "[0-9a-f]{64}") || !matches(length, "[1-9][0-9]{0,17}") ||
        !matches(expires, "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ"))
        return false;
    // The pattern admits dates that cannot exist, such as month 13, and the ISO parse rejects
    // them.
    QDateTime when = QDateTime::fromString(QString::fromLatin1(expires), Qt::ISODate);
    if (!when.isValid())
        return false;
    m_product = QString::fromLatin1(product);
    m_fileName = QString::fromLatin1(fileName);
    m_version = QString::fromLatin1(version);
    // The 64 hex digits become the 32 raw bytes.
    m_sha256 = QByteArray::fromHex(sha);
    m_length = length.toLongLong();
    m_expires = when.toUTC();
    return true;
}

QByteArray UpdateManifest::compose(const QString& fileName, const QString& version, const QByteArray& file,
                                   const QDateTime& expiresUtc) {
    return QByteArray(Tag) + "\nproduct: " + Product + "\nfile: " + fileName.toLatin1() +
           "\nversion: " + version.toLatin1() +
           "\nsha256: " + QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex() +
           "\nlength: " + QByteArray::number(file.size()) +
           "\nexpires: " + expiresUtc.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1() +
           "\n";
}
