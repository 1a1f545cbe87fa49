/*
 * Holds two prepared SQLite statements, an INSERT OR IGNORE of a whole message row and an UPDATE
 * of its outcome, reply and time, run per row or inside one transaction by write(). connect()
 * opens a journal connection with WAL settings, stamp() formats times as fixed-width UTC text, and
 * each failure is kept in m_error through fail() and reported as false.
 */
#include "journal/JournalRows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// The statements are stored only when both prepare, so isReady() stays false and error() holds the
// first failure otherwise.
JournalRows::JournalRows(const QSqlDatabase& db) : m_db(db) {
    sqlite3* handle = SqliteStatement::handleOf(m_db);
    auto insert = std::make_unique<SqliteStatement>(
        handle,
        "INSERT OR IGNORE INTO messages (created, recipient_name, recipient_number, text, part, parts, "
        "cost_per_sms, endpoint, job_start, job_rule, job_end, run_id, entry_index, outcome, reply, "
        "updated, id, writer) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!insert->isValid()) {
        fail(insert->error());
        return;
    }
    auto update = std::make_unique<SqliteStatement>(
        handle, "UPDATE messages SET outcome = ?, reply = ?, updated = ? WHERE id = ?");
    if (!update->isValid()) {
        fail(update->error());
        return;
    }
    m_insert = std::move(insert);
    m_update = std::move(update);
}

JournalRows::~JournalRows() = default;

QSqlDatabase JournalRows::connect(const QString& name, const QString& path, QString* error) {
    // A connection already registered under this name is reused without being opened here (second
    // argument false); it is opened below.
    QSqlDatabase db = QSqlDatabase::contains(name)
                          ? QSqlDatabase::database(name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    if (!db.isValid()) {
        *error = QStringLiteral("Der SQLite-Treiber von Qt fehlt.");
        return QSqlDatabase();
    }
    db.setDatabaseName(path);
    // A writer that finds the file locked waits briefly instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=500"));
    if (!db.open()) {
        *error = db.lastError().text();
        return QSqlDatabase();
    }
    // WAL: readers beside the writer; NORMAL: a commit survives a killed process without a
    // flush to disk per message. A checkpoint flushes to disk; fewer of them during a long
    // bulk run (WAL up to 8 MB).
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !q.exec(QStringLiteral("PRAGMA synchronous=NORMAL")) ||
        !q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=2000"))) {
        *error = q.lastError().text();
        // The query is let go before close(), which would otherwise leave it tied to a closed
        // connection.
        q = QSqlQuery();
        db.close();
        return QSqlDatabase();
    }
    return db;
}

namespace {
// Writes value as exactly width digits, filled from the right end and zero-padded: putDigits(p, 7,
// 2) gives "07". Digits beyond width are dropped, which the year check in stamp() keeps from
// happening.
char* putDigits(char* at, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
    return at + width;
}
} // namespace

// By hand: QDateTime's formatter goes through the locale and cost a bulk run more than the
// row's insert.
QString JournalRows::stamp(const QDateTime& t) {
    const QDateTime utc = t.toUTC();
    const QDate d = utc.date();
    const QTime time = utc.time();
    // Years outside 0..9999 do not fit four digits and take Qt's slower formatter.
    if (d.year() < 0 || d.year() > 9999)
        return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    // 24 bytes hold the 24 characters of yyyy-MM-ddTHH:mm:ss.zzzZ; no terminator is written, the
    // length comes from p - s.
    char s[24];
    char* p = putDigits(s, d.year(), 4);
    *p++ = '-';
    p = putDigits(p, d.month(), 2);
    *p++ = '-';
    p = putDigits(p, d.day(), 2);
    *p++ = 'T';
    p = putDigits(p, time.hour(), 2);
    *p++ = ':';
    p = putDigits(p, time.minute(), 2);
    *p++ = ':';
    p = putDigits(p, time.second(), 2);
    *p++ = '.';
    p = putDigits(p, time.msec(), 3);
    *p++ = 'Z';
    return QString::fromLatin1(s, p - s);
}

QVariant JournalRows::text(const QString& s) {
    // A null QString would bind as SQL NULL; an empty Latin-1 string binds as '' instead.
    return s.isNull() ? QVariant(QString::fromLatin1("")) : QVariant(s);
}

bool JournalRows::fail(const QString& what) {
    m_error = what;
    return false;
}

bool JournalRows::insert(const JournalEntry& e, qint64* id, bool withId) {
    SqliteStatement& q = *m_insert;
    q.bind(1, stamp(e.time.isValid() ? e.time : QDateTime::currentDateTimeUtc()));
    q.bind(2, e.recipientName);
    q.bind(3, e.recipientNumber);
    q.bind(4, e.text);
    q.bind(5, qint64(e.part));
    q.bind(6, qint64(e.parts));
    q.bind(7, qint64(e.costPerSms));
    q.bind(8, e.endpoint);
    q.bind(9, e.jobStart);
    q.bind(10, e.jobRule);
    q.bind(11, e.jobEnd);
    q.bind(12, e.runId);
    q.bind(13, qint64(e.entryIndex));
    q.bind(14, JournalOutcomes::key(e.outcome));
    q.bind(15, e.reply);
    if (e.updated.isValid())
        q.bind(16, stamp(e.updated));
    if (withId)
        q.bind(17, e.id);
    q.bind(18, m_writer);
    if (!q.run())
        return fail(q.error());
    *id = q.lastInsertId();
    return true;
}

bool JournalRows::update(const JournalUpdate& u, bool requireRow) {
    SqliteStatement& q = *m_update;
    q.bind(1, JournalOutcomes::key(u.outcome));
    q.bind(2, u.reply);
    q.bind(3, stamp(u.when.isValid() ? u.when : QDateTime::currentDateTimeUtc()));
    q.bind(4, u.id);
    if (!q.run())
        return fail(q.error());
    // One changed row is success; no changed row fails only when requireRow is set, and fail()
    // supplies that false.
    return q.changes() == 1 || !requireRow || fail(QStringLiteral("Eintrag %1 fehlt im Journal.").arg(u.id));
}

bool JournalRows::write(const QList<JournalEntry>& entries, const QList<JournalUpdate>& updates) {
    if (!m_db.transaction())
        return fail(m_db.lastError().text());
    bool ok = true;
    qint64 id = 0;
    // Each loop stops at the first failure; in the update loop an id of 0 or below counts as done
    // without touching the database.
    for (qsizetype i = 0; ok && i < entries.size(); ++i)
        ok = insert(entries.at(i), &id, true);
    for (qsizetype i = 0; ok && i < updates.size(); ++i)
        ok = updates.at(i).id <= 0 || update(updates.at(i), false);
    if (ok && m_db.commit())
        return true;
    // A failed insert or update has already set m_error; only a failed commit needs its own
    // message. Either way the transaction is rolled back.
    if (ok)
        fail(m_db.lastError().text());
    m_db.rollback();
    return false;
}
