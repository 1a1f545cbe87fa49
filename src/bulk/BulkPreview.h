#pragma once

#include "bulk/MultiSmsEntry.h"
#include "gateway/SendOptions.h"

#include <QList>
#include <QString>

// What a bulk run would send, entry by entry, before anything is sent: the personalised text,
// its size, its SMS and credits, and why the gateway would refuse it. Every figure comes from
// the rules the run itself uses (placeholders, number conversion, request texts, cost), so the
// preview cannot disagree with the run. Rows are computed when asked for; the totals advance in
// steps, so a window can show the first rows of a huge list at once.
class BulkPreview {
public:
    enum class Refusal {
        None,
        NoNumber,      // the run skips the entry
        InvalidNumber, // not a complete international number
        EmptyText,     // nothing left after the placeholders were filled
        TooLong,       // a long SMS above the largest message size
    };

    struct Row {
        QString name;
        QString number; // as posted; empty when there is none; as written when invalid
        QString text;   // personalised
        int size = 0;   // SMS characters
        int parts = 0;  // SMS charged
        int costPerSms = 0;
        qint64 credits = 0; // 0 when refused
        Refusal refusal = Refusal::None;
        bool refused() const { return refusal != Refusal::None; }
    };

    struct Totals {
        int entries = 0;
        int computed = 0; // entries the totals already include
        int refused = 0;
        qint64 parts = 0;
        qint64 credits = 0;
        bool complete() const { return computed >= entries; }
    };

    BulkPreview(const QList<MultiSmsEntry>& entries, const QString& tmpl, const SendOptions& options);

    int count() const { return int(m_entries.size()); }
    const MultiSmsEntry& entryAt(int i) const { return m_entries.at(i); }
    Row row(int i) const { return figures(m_entries.at(i), m_template, m_options); }

    // Adds up to maxRows further entries into the totals; true once every entry is in.
    bool computeTotals(int maxRows);
    // All remaining entries at once (for callers without a window).
    const Totals& completeTotals();
    const Totals& totals() const { return m_totals; }

    static Row figures(const MultiSmsEntry& entry, const QString& tmpl, const SendOptions& options);
    static QString refusalText(Refusal refusal);

    // The foot line: credits of the run against the balance (-1: not known).
    static QString totalsText(const Totals& totals, qint32 balance);
    // A known balance below the run's credits.
    static bool balanceShort(const Totals& totals, qint32 balance);

private:
    QList<MultiSmsEntry> m_entries;
    QString m_template;
    SendOptions m_options;
    Totals m_totals;
};
