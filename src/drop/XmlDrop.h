#pragma once

#include "drop/DropData.h"

#include <QByteArray>
#include <QString>

// The XML files of local-server mode: their two layouts, the digest of group files, their
// names and their placing in the drop folder.
namespace XmlDrop {

inline const QString kDeclaration =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>");

// The first "00" of the number becomes "+" (0049... -> +49...).
QString recipientWithPlus(const QString& number);
// A value as the file carries it: without the control characters XML 1.0 cannot hold
// (below U+0020 except tab, LF and CR), which would make the whole file unreadable.
QString writtenValue(const QString& value);
// The message text: "&", "<", ">" as entities, then every "€" as "E".
QString escapeText(const QString& text);
// Every other value: "&", "<" and ">" as entities, so no value can break the document.
QString escapeValue(const QString& value);

// The documents as text; toBytes gives the file's bytes.
QString singleDocument(const DropSingleAccount& account, const DropMessage& message);
QString groupDocument(const DropGroupAccount& account, const DropMessage& message);
// Windows-1252, "?" for characters the code page lacks, no byte-order mark.
QByteArray toBytes(const QString& document);

// MD5 of group, user, recipient (with "+"), sender, text ("€" as "E", else unescaped),
// product name, version and secret key, joined without separators; each value but the key
// as written into the file (see writtenValue), so the server can recompute it from what it reads.
QString groupDigest(const DropGroupAccount& account, const DropMessage& message);

// A new GUID in upper case without braces, and ".xml".
QString newFileName();

struct WriteResult {
    bool ok = false;
    QString path;  // the file in the drop folder
    QString error; // the platform's reason when not ok
};
// Writes the bytes under a temporary name inside the folder and renames the file only when
// complete, so the watching server never sees a partial file; on failure nothing is left.
WriteResult writeFile(const QString& folder, const QString& fileName, const QByteArray& bytes);
WriteResult writeSingleDrop(const QString& folder, const DropSingleAccount& account,
                            const DropMessage& message);
WriteResult writeGroupDrop(const QString& folder, const DropGroupAccount& account,
                           const DropMessage& message);

} // namespace XmlDrop
