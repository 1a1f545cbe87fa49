#pragma once

#include "bulk/MultiSmsEntry.h"
#include "journal/JournalEntry.h"

#include <QList>
#include <QString>

// Who of a bulk run did not get its message, from the run's journal rows: a list for another
// run to those alone. An SMS costs money, so an entry counts as failed only when every part
// was refused or never sent; one with a part of unclear fate is kept apart for the user to
// decide, and one with a part that went out is left alone.
class RunRetry {
public:
    struct Recipient {
        int entryIndex = -1;
        QString name;
        QString number; // as it was sent
    };

    // rows: every journal row of the run (SendJournal::runEntries).
    explicit RunRetry(const QList<JournalEntry>& rows);

    const QList<Recipient>& failed() const { return m_failed; }
    const QList<Recipient>& unknown() const { return m_unknown; }

    // The bulk list for these recipients. The free texts come from the run's list, when it is
    // known (entries in the run's order); else they are empty.
    static QList<MultiSmsEntry> entries(const QList<Recipient>& recipients,
                                        const QList<MultiSmsEntry>& runList = {});
    // Whether the text uses a free text (%frei1%, %frei2%), which only the run's list holds.
    static bool needsFreeTexts(const QString& textTemplate);

private:
    QList<Recipient> m_failed;
    QList<Recipient> m_unknown;
};
