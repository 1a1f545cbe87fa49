#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class QSqlDatabase;

// One prepared statement run straight on the SQLite handle of a Qt SQL connection: Qt's own
// binding builds a placeholder name and a hash entry for every value, which costs a bulk run's
// journal more than SQLite itself. Must go before its connection is closed.
class SqliteStatement {
public:
    // The connection's handle; nullptr when it is no open SQLite connection.
    static sqlite3* handleOf(const QSqlDatabase& db);

    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    QString error() const { return m_error; }
    // Places count from 1. A null text is bound as an empty one, never as SQL NULL.
    void bind(int place, const QString& text);
    void bind(int place, qint64 value);
    // Runs the statement with the values bound, then readies it for the next ones: every
    // place left unbound there is SQL NULL.
    bool run();
    // Rows changed by the last run().
    int changes() const;
    qint64 lastInsertId() const;

private:
    bool fail();

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_error;
    // Each place's text as UTF-8, kept until the next run(): SQLite reads it there instead of
    // copying it, and the buffers are reused from row to row.
    std::vector<QByteArray> m_texts;
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};
