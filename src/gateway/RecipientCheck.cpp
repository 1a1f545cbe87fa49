/*
 * Turns the main window's field contents into plain results: which fields to mark red and which
 * warning, info, tooltip or box text to show. The window then applies them.
 */
#include "gateway/RecipientCheck.h"

#include "core/tools.h"
#include "gateway/PrefixTable.h"

namespace RecipientCheck {

InputCheckResult validateInput(bool bulkMode, bool prefixChosen, const QString& number,
                               const QString& message) {
    InputCheckResult r;
    // In bulk mode only the message is checked; prefix and number are not looked at.
    if (!bulkMode) {
        if (!prefixChosen) {
            r.complaints << kChoosePrefix;
            r.markVorwahl = true;
        }
        if (number.isEmpty()) {
            r.complaints << kNumberMissing;
            r.markNummer = true;
        } else if (!tools::isNumeric(number)) {
            r.complaints << kNumberDigitsOnly;
            r.markNummer = true;
        }
    }
    if (message.isEmpty()) {
        r.complaints << kMessageMissing;
        r.markSms = true;
    }
    if (r.complaints.isEmpty())
        return r;
    r.ok = false;
    r.headerWarning = kCorrectFields;
    // The box text is the general request, then a blank line, then one complaint per line.
    r.messageText = kCorrectFields + QStringLiteral("\r\n\r\n");
    for (const QString& c : r.complaints)
        r.messageText += c + QStringLiteral("\r\n");
    return r;
}

NumberCheckResult numberChanged(const QString& chosenKey, const QString& number) {
    NumberCheckResult r;
    // A lone digit is not flagged yet, so a first "0" can be typed. From two characters on, the
    // number must start with "00".
    if (chosenKey == QLatin1String(PrefixTable::kWorldKey) && number.size() > 1 &&
        !number.startsWith(QLatin1String("00"))) {
        r.markNummer = true;
        r.headerWarning = kWorldNeedsDoubleZero;
    }
    // This check runs second, so for a non-numeric number this warning replaces the "00" one.
    if (!tools::isNumeric(number)) {
        r.markNummer = true;
        r.headerWarning = kNumberNotNumeric;
    }
    return r;
}

bool keepFocusInNumber(const QString& number) {
    return !tools::isNumeric(number);
}

PrefixChoiceResult prefixChosen(const QString& key) {
    PrefixChoiceResult r;
    r.world = key == QLatin1String(PrefixTable::kWorldKey);
    if (r.world) {
        r.headerInfo = kWorldInfo;
        r.numberTooltip = kWorldInfo;
    } else {
        r.numberTooltip = kNumberTooltip;
    }
    return r;
}

} // namespace RecipientCheck
