#pragma once

#include <QString>
#include <QStringList>

// The recipient and message checks of the main window as plain results: the window clears
// the marks named in the comments, then applies the marks, notices and message given here.
namespace RecipientCheck {

inline const QString kCorrectFields = QStringLiteral("Bitte korrigieren Sie die rot markierten Felder.");
inline const QString kChoosePrefix = QStringLiteral("  - Bitte wählen Sie eine Vorwahl aus.");
inline const QString kNumberMissing = QStringLiteral("  - Bitte geben Sie eine Rufnummer an.");
inline const QString kNumberDigitsOnly = QStringLiteral("  - Die Rufnummer darf nur Ziffern enthalten.");
inline const QString kMessageMissing = QStringLiteral("  - Bitte geben Sie eine Nachricht ein.");
inline const QString kWorldNeedsDoubleZero =
    QStringLiteral("Die Nummer muss mit der internationalen Vorwahl '00' beginnen.");
inline const QString kNumberNotNumeric = QStringLiteral("Die Rufnummer darf nur aus Ziffern bestehen.");
inline const QString kWorldInfo =
    QStringLiteral("Bitte geben sie die Rufnummer inklusive der internationalen Vorwahl ein.");
inline const QString kNumberTooltip = QStringLiteral("Geben Sie die Rufnummer ohne Vorwahl ein.");

// validateInput. Before applying: clearHeaderWarning and clear the marks of cmbName,
// cmbVorwahl and txtSMS (txtNummer keeps its mark).
struct InputCheckResult {
    bool ok = true;
    QStringList complaints; // in order prefix, number, text
    QString headerWarning;  // empty when ok
    QString messageText;    // warning box text (product name as title); empty when ok
    bool markVorwahl = false;
    bool markNummer = false;
    bool markSms = false;
};
InputCheckResult validateInput(bool bulkMode, bool prefixChosen, const QString& number,
                               const QString& message);

// Number field changed. Before applying: clearHeaderWarning and clear the field's mark.
// An empty warning means nothing more to show.
struct NumberCheckResult {
    bool markNummer = false;
    QString headerWarning;
};
NumberCheckResult numberChanged(const QString& chosenKey, const QString& number);

// Leaving txtNummer with this text puts the focus back into it.
bool keepFocusInNumber(const QString& number);

// Prefix chosen: "W" shows kWorldInfo as header info and tooltip; any other key hides the
// info icon and restores the normal tooltip.
struct PrefixChoiceResult {
    bool world = false;
    QString headerInfo; // only for "W"
    QString numberTooltip;
};
PrefixChoiceResult prefixChosen(const QString& key);

} // namespace RecipientCheck
