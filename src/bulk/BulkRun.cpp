/*
 * Holds the per-entry rules shared by the bulk run and its preview: filling placeholders,
 * converting a written number into the posted one, and the German log and progress lines.
 */
#include "bulk/BulkRun.h"

namespace BulkRun {

QString personalise(const QString& tmpl, const MultiSmsEntry& entry) {
    QString text = tmpl;
    // The replacements run one after another on the same text, so a name that contains "%frei1%"
    // is itself replaced in the next step.
    text.replace(QLatin1String("%name%"), entry.name);
    text.replace(QLatin1String("%frei1%"), entry.frei1);
    text.replace(QLatin1String("%frei2%"), entry.frei2);
    return text;
}

QString recipientNumber(const QString& number) {
    if (number.isEmpty())
        return QString();
    if (number.startsWith(QLatin1String("00")))
        return number;
    if (!number.startsWith(u'0'))
        return QString();
    // For example, "01701234567" becomes "00491701234567".
    return QStringLiteral("0049") + number.mid(1);
}

bool hasInvalidNumber(const MultiSmsEntry& entry) {
    return !entry.number.isEmpty() && recipientNumber(entry.number).isEmpty();
}

QString invalidNumberText(const MultiSmsEntry& entry) {
    return QStringLiteral("Rufnummer ungültig: \"%1\" (%2) - der Eintrag wurde übersprungen.")
        .arg(entry.name, entry.number);
}

QString progressText(int done, int total) {
    return QStringLiteral("Es wurden bereits %1 von %2 SMS versendet.").arg(done).arg(total);
}

} // namespace BulkRun
