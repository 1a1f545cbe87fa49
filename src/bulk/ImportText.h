#pragma once

#include <QByteArray>
#include <QString>

// The text of a file another program wrote: UTF-8 with or without its byte order mark, UTF-16
// with its mark (spreadsheets' "Unicode text"), else Windows-1252. Files that are no text at
// all are refused rather than imported as garbage.
namespace ImportText {

inline const QString kEmptyFile = QStringLiteral("Die Datei ist leer.");
inline const QString kNotText =
    QStringLiteral("Die Datei enthält keinen Text. Bitte wählen Sie eine CSV- oder vCard-Datei.");
inline const QString kUnreadable = QStringLiteral("Die Datei konnte nicht gelesen werden.");

// Largest file taken: far above any address list, below what would stall the window.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

struct Decoded {
    QString text;
    QString encoding; // "UTF-8", "UTF-16" or "Windows-1252"
    QString error;    // German message; empty when the text could be read
    bool ok() const { return error.isEmpty(); }
};

Decoded decode(const QByteArray& bytes);
Decoded readFile(const QString& path);

} // namespace ImportText
