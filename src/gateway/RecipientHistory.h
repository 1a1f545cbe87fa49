#pragma once

#include <QString>

// Entries of the recipient history: name ";" key "-" number.
namespace RecipientHistory {

constexpr int kMaxEntries = 10;
constexpr char kPicture[] = "user";

// "Anna Beispiel", "G170", "1234567" -> "Anna Beispiel;G170-1234567".
QString makeEntry(const QString& name, const QString& key, const QString& number);

// How an entry appears in the name field: its text and its attached value (key "-" number).
struct Item {
    QString text;
    QString value;
};
Item itemFor(const QString& entry);

// Applying an item's attached value to the prefix and number fields. Older entries wrote
// "V" for German keys, so "V" reads as "G". ok is false when the value has no "-" or the
// key is not in the prefix list; such an entry cannot be applied.
struct Selection {
    bool ok = false;
    QString key;
    QString number;
};
Selection parseValue(const QString& value);

} // namespace RecipientHistory
