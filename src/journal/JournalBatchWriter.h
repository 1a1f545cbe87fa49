#pragma once

#include "journal/JournalEntry.h"
#include "journal/JournalUpdate.h"

#include <QList>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// Commits batches of a journal's rows on a thread of its own, with a connection of its own,
// so a bulk run's commits overlap its requests on the wire instead of holding up the next
// one. One batch at a time; its result is taken by the thread that handed it over.
class JournalBatchWriter {
public:
    struct Batch {
        QList<JournalEntry> entries; // recorded ahead, with their ids
        QList<JournalUpdate> updates;
    };
    struct Result {
        bool ok = false;
        QString error;
        Batch batch; // what was not written, to be tried again
    };

    // writer: the token its rows carry (see JournalWriterLock).
    JournalBatchWriter(const QString& journalPath, const QString& writer);
    // Waits for the batch under way.
    ~JournalBatchWriter();
    JournalBatchWriter(const JournalBatchWriter&) = delete;
    JournalBatchWriter& operator=(const JournalBatchWriter&) = delete;

    // A batch was handed over and its result not taken yet.
    bool isBusy() const { return m_busy; }
    void start(Batch batch);
    // The batch's result once it is written (wait: blocks until then); nothing when no batch
    // is under way or, without wait, it is not written yet.
    std::optional<Result> take(bool wait);

private:
    void run();

    const QString m_path;
    const QString m_writerToken;
    bool m_busy = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Batch> m_job;
    std::optional<Result> m_result;
    bool m_stop = false;
    std::thread m_thread;
};
