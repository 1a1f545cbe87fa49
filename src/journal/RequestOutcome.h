#pragma once

#include "journal/JournalOutcome.h"
#include "net/GatewayPoster.h"

#include <QString>
#include <QStringList>

// How one gateway request ended, in the words the window, the bulk log, the journal and
// velmora-send all use: confirmed (the success phrase), refused (the gateway's own readable
// answer without it), not sent (nothing reached the wire: safe to send again) and unknown (the
// request was written, no usable answer came: never sent again without asking).
struct RequestOutcome {
    JournalOutcome outcome = JournalOutcome::Unknown;
    // The readable messages of the reply; empty unless confirmed or refused.
    QStringList messages;
    // One German line: why it was not sent or why its fate is unclear; empty otherwise.
    QString cause;

    static RequestOutcome of(const GatewayPoster::Result& result);
    // What the journal keeps: the reply's messages, else the cause.
    QString journalText() const;
    // "label – cause" or "label – reply", the line of the bulk log and of velmora-send.
    QString line() const;

    // A reply body the gateway could have meant as an answer: text with a letter in it, no
    // control bytes and no markup. An empty or garbled body says nothing about the message.
    static bool isReadableReply(const QByteArray& body);

    // How many requests of a run ended how.
    struct Counts {
        int confirmed = 0;
        int refused = 0;
        int notSent = 0;
        int unknown = 0;
        bool cancelled = false; // entries were left out because the user cancelled the run
        void add(JournalOutcome outcome);
    };
    // The closing line of a run: "Ergebnis: 3 bestätigt, 1 abgelehnt, 0 nicht gesendet, 1 unklar",
    // after "Abgebrochen – " when the run was cancelled before its last entry.
    static QString summary(const Counts& counts);

    // The box of a single send whose request did not reach the gateway.
    static QString notSentText(const QString& cause);
    // The box of a single send whose request reached the gateway without a usable answer.
    static QString unknownText(const QString& cause);
};
