#pragma once

#include "bulk/MultiSmsEntry.h"

#include <QString>

// The per-entry rules and texts of a bulk run.
namespace BulkRun {

inline const QString kProgressCaption = QStringLiteral("Ihre Nachrichten werden verschickt");
inline const QString kCancelling = QStringLiteral("Wird abgebrochen bitte warten ...");
inline const QString kFinished = QStringLiteral("Vorgang abgeschlossen");
inline const QString kCancelButton = QStringLiteral("Abbrechen");
inline const QString kCloseButton = QStringLiteral("Schliessen");
inline const QString kCancelledLogLine = QStringLiteral("!!!! Abbruch durch User\r\n");

// The template with "%name%", then "%frei1%", then "%frei2%" replaced (exact case).
QString personalise(const QString& tmpl, const MultiSmsEntry& entry);

// The number the entry is sent to: as it is when it begins "00", a national "0..." as "0049"
// and the number without its zero. Anything else has no prefix we could complete: dropping
// its first digit would reach a stranger, so the result is empty and the entry is not sent.
QString recipientNumber(const QString& number);

// An entry with a number that recipientNumber cannot complete.
bool hasInvalidNumber(const MultiSmsEntry& entry);

// The bulk log's line for an entry that is not sent for its number.
QString invalidNumberText(const MultiSmsEntry& entry);

// "Es wurden bereits i von n SMS versendet."
QString progressText(int done, int total);

} // namespace BulkRun
