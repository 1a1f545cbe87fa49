#include "journal/JournalRows.h"

#include <QSqlError>
#include <QVariant>

JournalRows::JournalRows(const QSqlDatabase& db) : m_db(db) {
    QSqlQuery insert(m_db);
    QSqlQuery update(m_db);
    if (!insert.prepare(QStringLiteral(
            "INSERT OR IGNORE INTO messages (created, recipient_name, recipient_number, text, part, parts, "
            "cost_per_sms, endpoint, job_start, job_rule, job_end, run_id, entry_index, outcome, reply, "
            "updated, id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))) {
        fail(insert.lastError().text());
        return;
    }
    if (!update.prepare(
            QStringLiteral("UPDATE messages SET outcome = ?, reply = ?, updated = ? WHERE id = ?"))) {
        fail(update.lastError().text());
        return;
    }
    m_insert.emplace(std::move(insert));
    m_update.emplace(std::move(update));
}

QSqlDatabase JournalRows::connect(const QString& name, const QString& path, QString* error) {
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
        q = QSqlQuery();
        db.close();
        return QSqlDatabase();
    }
    return db;
}

QString JournalRows::stamp(const QDateTime& t) {
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QVariant JournalRows::text(const QString& s) {
    return s.isNull() ? QVariant(QString::fromLatin1("")) : QVariant(s);
}

bool JournalRows::fail(const QString& what) {
    m_error = what;
    return false;
}

bool JournalRows::insert(const JournalEntry& e, qint64* id, bool withId) {
    QSqlQuery& q = *m_insert;
    const QDateTime when = e.time.isValid() ? e.time : QDateTime::currentDateTimeUtc();
    q.bindValue(0, stamp(when));
    q.bindValue(1, text(e.recipientName));
    q.bindValue(2, text(e.recipientNumber));
    q.bindValue(3, text(e.text));
    q.bindValue(4, e.part);
    q.bindValue(5, e.parts);
    q.bindValue(6, e.costPerSms);
    q.bindValue(7, text(e.endpoint));
    q.bindValue(8, text(e.jobStart));
    q.bindValue(9, text(e.jobRule));
    q.bindValue(10, text(e.jobEnd));
    q.bindValue(11, text(e.runId));
    q.bindValue(12, e.entryIndex);
    q.bindValue(13, JournalOutcomes::key(e.outcome));
    q.bindValue(14, text(e.reply));
    q.bindValue(15, e.updated.isValid() ? QVariant(stamp(e.updated)) : QVariant());
    q.bindValue(16, withId ? QVariant(e.id) : QVariant());
    if (!q.exec())
        return fail(q.lastError().text());
    *id = q.lastInsertId().toLongLong();
    q.finish();
    return true;
}

bool JournalRows::update(const JournalUpdate& u, bool requireRow) {
    QSqlQuery& q = *m_update;
    q.bindValue(0, JournalOutcomes::key(u.outcome));
    q.bindValue(1, text(u.reply));
    q.bindValue(2, stamp(u.when.isValid() ? u.when : QDateTime::currentDateTimeUtc()));
    q.bindValue(3, u.id);
    if (!q.exec())
        return fail(q.lastError().text());
    const bool found = q.numRowsAffected() == 1;
    q.finish();
    return found || !requireRow || fail(QStringLiteral("Eintrag %1 fehlt im Journal.").arg(u.id));
}

bool JournalRows::write(const QList<JournalEntry>& entries, const QList<JournalUpdate>& updates) {
    if (!m_db.transaction())
        return fail(m_db.lastError().text());
    bool ok = true;
    qint64 id = 0;
    for (qsizetype i = 0; ok && i < entries.size(); ++i)
        ok = insert(entries.at(i), &id, true);
    for (qsizetype i = 0; ok && i < updates.size(); ++i)
        ok = updates.at(i).id <= 0 || update(updates.at(i), false);
    if (ok && m_db.commit())
        return true;
    if (ok)
        fail(m_db.lastError().text());
    m_db.rollback();
    return false;
}
