#pragma once

#include "journal/JournalEntry.h"
#include "journal/JournalUpdate.h"
#include "journal/SqliteStatement.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <memory>

// The statements that write the journal's messages, prepared once on one connection: a bulk
// run writes thousands. Used by the journal's own connection and by its batch writer's.
class JournalRows {
public:
    // Prepares on db; isReady() false and error() says why when that fails. Must go before
    // db is closed.
    explicit JournalRows(const QSqlDatabase& db);
    ~JournalRows();
    JournalRows(const JournalRows&) = delete;
    JournalRows& operator=(const JournalRows&) = delete;

    // Opens a connection of this name to the journal file with the settings every connection
    // of the journal needs (WAL, waiting briefly for another writer). Invalid on failure.
    static QSqlDatabase connect(const QString& name, const QString& path, QString* error);
    // How times are stored: UTC with milliseconds, so they sort as text.
    static QString stamp(const QDateTime& t);
    // SQL NULL never stands for an empty text.
    static QVariant text(const QString& s);

    // The token of the writer whose rows insert() writes (see JournalWriterLock).
    void setWriter(const QString& token) { m_writer = token; }

    bool isReady() const { return m_insert && m_update; }
    QString error() const { return m_error; }
    // withId: the row takes the entry's id (a request recorded ahead), else the next free one.
    bool insert(const JournalEntry& e, qint64* id, bool withId);
    // requireRow: a missing row is an error, else it is passed over.
    bool update(const JournalUpdate& u, bool requireRow);
    // The rows, then the updates, in one transaction.
    bool write(const QList<JournalEntry>& entries, const QList<JournalUpdate>& updates);

private:
    bool fail(const QString& what);

    QSqlDatabase m_db;
    std::unique_ptr<SqliteStatement> m_insert;
    std::unique_ptr<SqliteStatement> m_update;
    QString m_error;
    QString m_writer;
};
