/*
 * Runs one worker thread that takes a Batch from start(), writes it through its own JournalRows on
 * a connection it opens itself, and leaves a Result for take(). m_mutex guards m_job, m_result and
 * m_stop, and m_changed wakes either side. m_busy is only touched by the calling thread. The
 * thread starts with the first batch and ends in the destructor.
 */
#include "journal/JournalBatchWriter.h"

#include "journal/JournalRows.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <memory>

namespace {
// Gives each writer's connection a distinct name, since Qt connection names are shared by the
// whole process.
QAtomicInt g_writers;
} // namespace

JournalBatchWriter::JournalBatchWriter(const QString& journalPath, const QString& writer)
    : m_path(journalPath), m_writerToken(writer) {}

JournalBatchWriter::~JournalBatchWriter() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock so the worker cannot miss it between its check and its wait.
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void JournalBatchWriter::start(Batch batch) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_job = std::move(batch);
        // Cleared so take() cannot return an earlier batch's result.
        m_result.reset();
    }
    m_busy = true;
    // Created once; later batches reuse the same thread and connection.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    m_changed.notify_all();
}

std::optional<JournalBatchWriter::Result> JournalBatchWriter::take(bool wait) {
    if (!m_busy)
        return std::nullopt;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (wait)
        m_changed.wait(lock, [this] { return m_result.has_value(); });
    if (!m_result)
        return std::nullopt;
    m_busy = false;
    return std::exchange(m_result, std::nullopt);
}

// A connection belongs to the thread that opened it: this one opens, uses and closes its own.
void JournalBatchWriter::run() {
    const QString name = QStringLiteral("velmora-journal-batch-%1").arg(g_writers.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db;
        std::unique_ptr<JournalRows> rows;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (true) {
            // A job handed over before stopping is still written: the loop ends only when no job
            // is waiting.
            m_changed.wait(lock, [this] { return m_stop || m_job.has_value(); });
            if (!m_job)
                break;
            Batch batch = std::exchange(m_job, std::nullopt).value();
            // Unlocked while writing, so the caller can poll take() meanwhile.
            lock.unlock();
            Result result;
            // A failed connect leaves rows empty, and the next batch tries again.
            if (!rows) {
                db = JournalRows::connect(name, m_path, &result.error);
                if (db.isValid()) {
                    rows = std::make_unique<JournalRows>(db);
                    rows->setWriter(m_writerToken);
                }
            }
            if (rows && rows->isReady())
                result.ok = rows->write(batch.entries, batch.updates);
            if (rows && !result.ok)
                result.error = rows->error();
            // The unwritten batch goes back in the result for the caller to retry.
            if (!result.ok)
                result.batch = std::move(batch);
            lock.lock();
            m_result = std::move(result);
            m_changed.notify_all();
        }
        lock.unlock();
        // Everything using the connection is gone before removeDatabase, which Qt requires.
        rows.reset();
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
