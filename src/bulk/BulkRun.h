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

// The number the entry is sent to: as it is when it begins "00", else "0049" and the number
// without its first character. An empty number cannot be converted: the result is empty
// and the entry is skipped.
QString recipientNumber(const QString& number);

// "Es wurden bereits i von n SMS versendet."
QString progressText(int done, int total);

} // namespace BulkRun
