#pragma once

#include <QString>

// How a journalled request ended. Stored as its key, so the file stays readable.
enum class JournalOutcome {
    Pending,   // recorded, on its way to the wire; left so by a crash
    Confirmed, // the gateway answered with its success phrase
    Refused,   // the gateway answered without it
    Unknown,   // no reply, or the connection ended after the request was written: it may be sent
    Drop,      // written as a drop file for the local server
    NotSent,   // never reached the wire (dropped from the queue, no connection): safe to send again
    Queued,    // waiting behind the request on the wire; left so by a crash, it never went out
};
constexpr int kJournalOutcomeCount = int(JournalOutcome::Queued) + 1;

namespace JournalOutcomes {

QString key(JournalOutcome outcome);
// Unknown for a key the file should not hold.
JournalOutcome fromKey(const QString& key);
// The word the "Gesendet" window shows.
QString label(JournalOutcome outcome);
// Confirmed, refused or written: never to be sent again.
bool isFinal(JournalOutcome outcome);

} // namespace JournalOutcomes
