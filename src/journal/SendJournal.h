#pragma once

#include "journal/JournalEntry.h"
#include "journal/JournalFilter.h"
#include "journal/JournalRun.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <optional>

// The journal of sent messages: one SQLite file in the user's data folder, shared by the
// window, the command-line sender and any reader. Each instance has its own connection; the
// file runs in WAL mode, so readers never block the sender and a killed process loses no
// committed row. Every statement is prepared with bound values. Nothing here stops a send:
// a failed write returns false/0 and says why in lastError().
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
    bool isOpen() const { return m_open; }
    QString filePath() const { return m_path; }
    QString connectionName() const { return m_connection; }
    QString lastError() const { return m_error; }
    // For a QSqlQueryModel over query(); valid while this object lives.
    QSqlDatabase database() const;

    // ---- Messages --------------------------------------------------------------------
    // Records one request before it goes out; its id (> 0), or 0 when it could not be written.
    qint64 record(const JournalEntry& entry);
    bool setOutcome(qint64 id, JournalOutcome outcome, const QString& reply = QString());
    std::optional<JournalEntry> entry(qint64 id);
    // Newest first. limit < 0: all.
    QList<JournalEntry> entries(const JournalFilter& filter = {}, int limit = -1);
    // The same as an executed query, columns as columnNames(), for a model or an export.
    QSqlQuery query(const JournalFilter& filter);
    static QStringList columnNames();

    // ---- Bulk runs -------------------------------------------------------------------
    bool beginRun(const JournalRun& run);
    bool closeRun(const QString& runId);
    // The newest run of this list that is not closed.
    std::optional<JournalRun> openRunFor(const QString& listKey);
    // Every request of the run, oldest first.
    QList<JournalEntry> runEntries(const QString& runId);

private:
    bool fail(const QSqlQuery& q);
    bool fail(const QString& what);
    bool createSchema();
    bool prepare(QSqlQuery& q, const QString& sql);
    static JournalEntry readEntry(const QSqlQuery& q);
    static JournalRun readRun(const QSqlQuery& q);

    QString m_path;
    QString m_connection;
    QString m_error;
    bool m_open = false;
    std::optional<QSqlQuery> m_insert; // prepared once: a bulk run records thousands
    std::optional<QSqlQuery> m_update;
};
