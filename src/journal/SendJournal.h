#pragma once

#include "journal/JournalEntry.h"
#include "journal/JournalFilter.h"
#include "journal/JournalRun.h"
#include "journal/JournalUpdate.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class IntentLog;
class JournalBatchWriter;
class JournalRows;
class JournalWriterLock;

// The journal of sent messages: one SQLite file in the user's data folder, shared by the
// window, the command-line sender and any reader. Each instance has its own connection; the
// file runs in WAL mode, so readers never block the sender and a killed process loses no
// committed row. Every statement is prepared with bound values. Nothing here stops a send:
// a failed write returns false/0 and says why in lastError().
// Each row carries the token of the writer that made it (see JournalWriterLock): opening the
// journal settles the rows of writers that are gone, which no outcome will reach any more, as
// of unknown fate.
class SendJournal {
public:
    // filePath empty: defaultPath().
    explicit SendJournal(const QString& filePath = QString());
    ~SendJournal();
    SendJournal(const SendJournal&) = delete;
    SendJournal& operator=(const SendJournal&) = delete;

    // <generic data folder>/velmora/journal.sqlite, the same for every program of the product.
    static QString defaultPath();
    // Another file for defaultPath() (empty: the real one again).
    static void setDefaultPathForTests(const QString& path);

    // Creates the folder and the tables when missing. Cheap once open; may be called again
    // after a failure.
    bool open();
    // The reply of a request whose writer ended before its outcome was known.
    static QString writerGoneText();
    bool isOpen() const { return m_open; }
    QString filePath() const { return m_path; }
    QString connectionName() const { return m_connection; }
    QString lastError() const { return m_error; }
    // For a QSqlQueryModel over query(); valid while this object lives.
    QSqlDatabase database() const;

    // ---- Messages --------------------------------------------------------------------
    using Update = JournalUpdate;

    // Records one request before it goes out; its id (> 0), or 0 when it could not be written.
    qint64 record(const JournalEntry& entry);
    // The same for a request of a long run: in the kernel's copy of this writer's intent log
    // before it returns, so it survives a killed process like a committed row; the
    // row follows with commitIntents(), which every other call of this object does first.
    // Another connection sees it only then. Falls back to record() when the log cannot be written.
    // Staged outcomes go into the log with it.
    qint64 recordIntent(const JournalEntry& entry);
    bool commitIntents();
    // The same on a thread of its own, so the caller goes on at once; one batch at a time. A
    // failed batch is staged again and reported by the next call of either.
    bool commitIntentsInBackground();
    bool batchUnderWay() const;
    // An outcome that is committed with the next batch (or the next other call) and reaches the
    // intent log with the next request's record; until then a killed process leaves its row
    // of unclear fate.
    void stageOutcome(const Update& update);
    // A request recorded as queued is about to be written: its row becomes pending, in the
    // intent log before this returns, so a killed process leaves it unclear rather than unsent.
    // False when that cannot be recorded; the request must then stay unwritten.
    bool markWriting(qint64 id);
    int pendingIntents() const { return int(m_intents.size() + m_intentUpdates.size()); }
    bool setOutcome(qint64 id, JournalOutcome outcome, const QString& reply = QString());
    std::optional<JournalEntry> entry(qint64 id);
    // Newest first. limit < 0: all.
    QList<JournalEntry> entries(const JournalFilter& filter = {}, int limit = -1);
    // The same as an executed query, columns as columnNames(), for a model or an export.
    QSqlQuery query(const JournalFilter& filter);
    // How many rows the filter finds; -1 when the journal cannot be read.
    qint64 count(const JournalFilter& filter);
    static QStringList columnNames();

    // ---- Bulk runs -------------------------------------------------------------------
    bool beginRun(const JournalRun& run);
    bool closeRun(const QString& runId);
    // The newest run of this list that is not closed.
    std::optional<JournalRun> openRunFor(const QString& listKey);
    // The newest run of this list with this template, closed or not.
    std::optional<JournalRun> latestRunFor(const QString& listKey, const QString& textTemplate);
    std::optional<JournalRun> run(const QString& runId);
    // Every run not closed, newest first.
    QList<JournalRun> openRuns();
    // Every request of the run, oldest first.
    QList<JournalEntry> runEntries(const QString& runId);
    // The same with only what says how far the run got: id, entry, part, parts and outcome.
    // A fraction of the cost for a long run, whose question must not keep the user waiting.
    QList<JournalEntry> runOutcomes(const QString& runId);

private:
    bool fail(const QSqlQuery& q);
    bool collectBatch(bool wait);
    void stageEntry(const JournalEntry& e);
    void stageUpdate(const Update& u);
    qint64 rememberQueued(const JournalEntry& entry, qint64 id);
    bool reserveIds();
    qint64 firstIdOfNextRun();
    bool fail(const QString& what);
    bool createSchema();
    bool migrate(QSqlQuery& q);
    void ensureWriter();
    void settleGoneWriters();
    bool settleRowsOf(const QString& token, qint64 firstId);
    static bool settleGone(JournalOutcome* outcome, QString* reply);
    static JournalOutcome settledOutcome(JournalOutcome waiting);
    static QString settledText(JournalOutcome waiting);
    QSqlQuery filtered(const QString& columns, const QString& order, const JournalFilter& filter);
    bool prepare(QSqlQuery& q, const QString& sql);
    bool insert(const JournalEntry& entry, qint64* id, bool withId);
    bool update(const Update& u, bool requireRow);
    bool inTransaction(const std::function<bool()>& work);
    static JournalEntry readEntry(const QSqlQuery& q);
    QList<JournalEntry> runRows(const QString& runId, const QString& columns,
                                const std::function<JournalEntry(const QSqlQuery&)>& read);
    static JournalRun readRun(const QSqlQuery& q);
    std::optional<JournalRun> newestRun(const QString& where, const QVariantList& values);
    QList<JournalRun> runs(const QString& where, const QVariantList& values, int limit);

    QString m_path;
    QString m_connection;
    QString m_error;
    bool m_open = false;
    std::unique_ptr<JournalRows> m_rows;
    // Requests in the intent log whose rows are not committed yet, and outcomes of rows.
    std::unique_ptr<IntentLog> m_log;
    QList<JournalEntry> m_intents;
    QHash<qint64, qsizetype> m_intentAt; // id -> place in m_intents
    QList<Update> m_intentUpdates;
    QList<Update> m_unlogged; // staged outcomes the intent log does not have yet
    QSet<qint64> m_queued;    // rows recorded as queued, not yet marked as written
    std::unique_ptr<JournalBatchWriter> m_writer;
    std::unique_ptr<JournalWriterLock> m_writerLock;
    qint64 m_logSizeAtHandOver = 0;
    // Ids taken for this writer's intents, so they are known before their rows exist.
    qint64 m_nextId = 0;
    qint64 m_lastId = -1;
};
