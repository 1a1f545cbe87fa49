#pragma once

#include <QString>

namespace RecipientNumber {

// Shown (critical icon, product name as title) when a key cannot be converted; nothing is sent.
inline const QString kUnknownPrefixMessage =
    QStringLiteral("Unbekannte Vorwahl. Die SMS kann nicht gesendet werden.");

// The number posted to the gateway for a prefix key and the number field's text: country code,
// national prefix digits, number; "W" takes the number as typed. *ok is false for any other key.
QString toInternationalNumber(const QString& key, const QString& number, bool* ok = nullptr);

} // namespace RecipientNumber
