/*
 * Maps each journal outcome to the key stored in the file and to the German label the window
 * shows, through one table searched from the start; isFinal() picks the outcomes never to be sent
 * again.
 */
#include "journal/JournalOutcome.h"

#include <array>

namespace {
struct Names {
    JournalOutcome outcome;
    const char* key;
    const char* label;
};
// Pending and Queued share the label "ausstehend", so label() cannot tell them apart, while key()
// can.
constexpr std::array<Names, kJournalOutcomeCount> kNames = {{
    {JournalOutcome::Pending, "pending", "ausstehend"},
    {JournalOutcome::Confirmed, "confirmed", "bestätigt"},
    {JournalOutcome::Refused, "refused", "abgelehnt"},
    {JournalOutcome::Unknown, "unknown", "unklar"},
    {JournalOutcome::Drop, "drop", "Ablagedatei"},
    {JournalOutcome::NotSent, "notsent", "nicht gesendet"},
    {JournalOutcome::Queued, "queued", "ausstehend"},
}};
} // namespace

namespace JournalOutcomes {

QString key(JournalOutcome outcome) {
    for (const Names& n : kNames) {
        if (n.outcome == outcome)
            return QString::fromLatin1(n.key);
    }
    return QStringLiteral("unknown");
}

// Matching is exact and case-sensitive: "Confirmed" is not a key and reads back as Unknown.
JournalOutcome fromKey(const QString& key) {
    for (const Names& n : kNames) {
        if (key == QLatin1String(n.key))
            return n.outcome;
    }
    return JournalOutcome::Unknown;
}

QString label(JournalOutcome outcome) {
    for (const Names& n : kNames) {
        if (n.outcome == outcome)
            return QString::fromUtf8(n.label);
    }
    return QString();
}

bool isFinal(JournalOutcome outcome) {
    return outcome == JournalOutcome::Confirmed || outcome == JournalOutcome::Refused ||
           outcome == JournalOutcome::Drop;
}

} // namespace JournalOutcomes
