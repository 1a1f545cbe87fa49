#pragma once

#include "journal/JournalEntry.h"
#include "journal/SendJournal.h"
#include "send/SendOutcomeSink.h"

#include <QObject>
#include <QTimer>

// Keeps the journal of a send path: a request is recorded before it goes out, and its
// outcome set when the send engine reports its end. Outcomes and the rows of bulk requests
// are committed in batches a moment later, while requests are on the wire, or at once by
// commit(), which a single send calls before its reply is shown. Opens the journal on first
// use. A journal that cannot be written never stops a send: the call reports 0/false and
// writeFailed() says why, once per recorder and then again only after a write succeeded.
class JournalRecorder : public QObject, public SendOutcomeSink {
    Q_OBJECT
public:
    // filePath empty: SendJournal::defaultPath().
    explicit JournalRecorder(const QString& filePath = QString(), QObject* parent = nullptr);
    ~JournalRecorder() override;

    SendJournal& journal() { return m_journal; }

    // The row's id for SendEngine::enqueue's tag; 0 when it could not be written.
    qint64 recordRequest(const JournalEntry& entry);
    // The same for a request of a bulk run, which comes right after the one before: it is in
    // the journal's intent log when this returns, and its row is committed with the next ones
    // a moment later, while requests are on the wire.
    qint64 recordBulkRequest(const JournalEntry& entry);
    // The same for a bulk request the send engine may hold in its queue: its row says queued
    // until the engine is about to write it (requestWriting), so a crash meanwhile leaves it
    // unsent rather than unclear.
    qint64 recordQueuedRequest(JournalEntry entry);
    // A drop file was written (or could not be: error says why).
    void recordDrop(qint64 id, bool written, const QString& error);

    // The outcome of a gateway result, with the text the journal keeps.
    struct Classified {
        JournalOutcome outcome = JournalOutcome::Unknown;
        QString reply;
    };
    static Classified classify(const GatewayPoster::Result& result);

    void requestEnded(qint64 tag, const GatewayPoster::Result& result) override;
    void requestDropped(qint64 tag, const QString& reason) override;
    bool requestWriting(qint64 tag) override;
    // Commits what waits for its batch, so every other reader sees it.
    void commit();

signals:
    void writeFailed(const QString& error);

private:
    void report(bool ok);
    void stage(qint64 id, JournalOutcome outcome, const QString& reply);
    void commitSoon();
    void commitInBackground();

    SendJournal m_journal;
    bool m_failing = false;
    QTimer m_commitTimer;
};
