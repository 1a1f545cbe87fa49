#pragma once

#include <QString>

// The phonebook page's address and its "telefon://" links.
namespace PhonebookLink {

inline const QString kCaption = QStringLiteral("Telefonbuch");
inline const QString kButtonTooltip = QStringLiteral("Öffnet das Telefonbuch");
inline const QString kNotMobilePrefix = QStringLiteral("Dies ist keine Mobilfunkvorwahl für ");
inline const QString kMalformed = QStringLiteral("Es trat ein Fehler beim Auswerten der Telefonnummer auf.");

// The Phonebook endpoint, "?email=", the e-mail address (mUrlEncode::queryValue: as typed
// where that is safe), "&passwort=", the password (urlEncode, blank as "%20").
QString pageUrl(const QString& phonebookEndpoint, const QString& username, const QString& password);

// The address's scheme is "telefon" (exact case) with "//" after it; an address of another scheme
// that merely carries "telefon://" (in its query, say) is none.
bool isTelefonLink(const QString& address);
bool isCloseLink(const QString& address); // contains "close://"
// The page lies at the scheme, host and port of the phonebook endpoint: only such pages hand
// over picks, not one a redirect or a link led the window to.
bool isFromPhonebook(const QString& pageAddress, const QString& phonebookEndpoint);

// A picked number (international, "/" allowed between its parts) mapped onto the prefix list.
struct NumberMapping {
    bool ok = false;     // false: the number is too short for its prefix part
    QString countryText; // "Deutschland", "Österreich", "die Schweiz"; empty for "W"
    QString prefixKey;   // "G170", "G1520", "A664", "S79" or "W"
    QString numberField; // the rest without "/", or for "W" the whole number without "/"
};
NumberMapping mapNumber(const QString& number);

// What a "telefon://" link does to the main window.
struct Pick {
    enum class Outcome {
        Picked,    // name, prefix key and number set; both phonebook boxes unchecked; close
        NotMobile, // as Picked, but after the warning "message" the prefix is "W" with the whole number
        Malformed, // critical "message"; first prefix entry, empty number; the phonebook stays open
    };
    Outcome outcome = Outcome::Malformed;
    QString name;      // "%20" read as a blank
    QString prefixKey; // the entry to select
    QString number;    // txtNummer
    QString message;   // the box text for NotMobile and Malformed
};
Pick parse(const QString& address);

} // namespace PhonebookLink
