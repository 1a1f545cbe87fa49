/*
 * Runs one sqlite3 prepared statement on the handle taken from a Qt connection's driver. Each
 * run() steps the statement once, then resets it and clears its bindings, so the same statement
 * serves row after row. Text values are encoded into per-place buffers that SQLite reads without
 * copying.
 */
#include "journal/SqliteStatement.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

sqlite3* SqliteStatement::handleOf(const QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // Only the SQLite driver's handle carries the type name sqlite3*; any other driver gives
    // nullptr here.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : m_db(db) {
    if (!m_db) {
        m_error = QStringLiteral("Keine SQLite-Verbindung.");
        return;
    }
    if (sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        fail();
        // A failed prepare may still leave a statement behind; finalizing a null one does nothing.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return;
    }
    // Slot 0 stays unused so places index the vector directly: a statement with 3 placeholders
    // gets 4 buffers.
    m_texts.resize(size_t(sqlite3_bind_parameter_count(m_stmt)) + 1);
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_stmt);
}

bool SqliteStatement::fail() {
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    return false;
}

void SqliteStatement::bind(int place, const QString& text) {
    if (place <= 0 || size_t(place) >= m_texts.size())
        return;
    QByteArray& utf8 = m_texts[size_t(place)];
    utf8.resize(m_utf8.requiredSpace(text.size()) + 1); // never null, so never SQL NULL
    const char* end = m_utf8.appendToBuffer(utf8.data(), text);
    // The length is what the encoder wrote, not the buffer's size. SQLITE_STATIC holds because
    // this buffer is untouched until the next bind of the same place.
    sqlite3_bind_text(m_stmt, place, utf8.constData(), int(end - utf8.constData()), SQLITE_STATIC);
}

void SqliteStatement::bind(int place, qint64 value) {
    sqlite3_bind_int64(m_stmt, place, value);
}

bool SqliteStatement::run() {
    const int rc = sqlite3_step(m_stmt);
    const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!ok)
        fail();
    // Reset and clear follow every step, failed or not, so the next run starts from a clean
    // statement.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    return ok;
}

int SqliteStatement::changes() const {
    return sqlite3_changes(m_db);
}

qint64 SqliteStatement::lastInsertId() const {
    return sqlite3_last_insert_rowid(m_db);
}
