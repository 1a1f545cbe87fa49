/*
 * Keeps the provider's state in a SQLite database inside a private folder and offers one method
 * per query. open() must succeed before anything else: it starts libsodium, creates the folder and
 * restricts it to its owner, opens a uniquely named Qt SQL connection and runs the schema
 * statements in order. Nearly every query goes through prepared(), which keeps one prepared
 * QSqlQuery per connection name and SQL text in a process-wide cache that the destructor clears
 * for its own connection. Page sessions hand out a random token and store only its SHA-256 digest,
 * which sessionAccount() matches within a one-hour window.
 */
#include "ProviderStore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <map>

#include <sodium.h>

namespace {
// Lifetime of a page session in seconds. createSession purges rows older than this and
// sessionAccount ignores them, so a token created at t=1000 is accepted up to t=4600
// (4600-3600=1000, and created >= 1000) and refused from t=4601.
const int kSessionSeconds = 3600;

// UTC timestamp in ISO 8601 form, stored as the created text of accounts, messages, jobs and
// contacts.
QString now() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// Statements are prepared once per connection: preparing per request cost a quarter of the
// stand-in's time under a bulk run.
std::map<QString, std::map<QString, QSqlQuery>>& statementCache() {
    // The outer key is the connection name and the inner key the SQL text. It is a function-local
    // static, so it is built on first use and shared by every store in the process; entries live
    // until the owning store's destructor erases them.
    static std::map<QString, std::map<QString, QSqlQuery>> cache;
    return cache;
}

// Returns the same QSqlQuery object on every call with the same connection and SQL, so a caller
// must bind and exec before asking for that SQL again. Two different statements may be open
// together, as in groupMembers, or in deduct followed by balance.
QSqlQuery& prepared(const QSqlDatabase& db, const QString& sql) {
    std::map<QString, QSqlQuery>& statements = statementCache()[db.connectionName()];
    auto it = statements.find(sql);
    if (it == statements.end()) {
        // On first use the query is bound to this connection and prepared; later calls reuse it
        // without preparing again.
        it = statements.emplace(sql, QSqlQuery(db)).first;
        it->second.prepare(sql);
    } else {
        // finish() drops the result set of the previous run so the statement can be executed again
        // with fresh bind values.
        it->second.finish();
    }
    return it->second;
}

// Only the digest of a page session is kept, so a copy of the database opens no session.
QString sessionDigest(const QString& token) {
    // Hex of the SHA-256 of the token's Latin-1 bytes, 64 hex characters. createSession and
    // sessionAccount must both go through this function so the stored digest and the looked-up
    // digest match.
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex());
}

// The folder and every file in it belong to the user who runs the stand-in alone; files left
// readable by an older version are closed too. SQLite gives -wal and -shm the database's mode.
bool keepPrivate(const QString& folder, QString* error) {
    // Owner read, write and execute only (mode 0700), so other users cannot list or open the
    // folder.
    if (!QFile::setPermissions(folder,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        *error = QStringLiteral("cannot restrict %1 to its owner").arg(folder);
        return false;
    }
    // The database file is created empty when absent, so the loop below restricts it too on the
    // very first run, before SQLite opens it.
    const QString database = QDir(folder).filePath(QStringLiteral("provider.sqlite"));
    if (!QFile::exists(database)) {
        QFile created(database);
        if (!created.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("cannot create %1: %2").arg(database, created.errorString());
            return false;
        }
    }
    // QDir::Hidden includes dot files. Each regular file becomes owner read and write only, and
    // the first file that cannot be changed stops open() with its path in the error.
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (!QFile::setPermissions(file.filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            *error = QStringLiteral("cannot restrict %1 to its owner").arg(file.filePath());
            return false;
        }
    }
    return true;
}
} // namespace

// Erasing first destroys this connection's cached QSqlQuery objects, which must be gone before
// removeDatabase releases the connection. Erasing a key that is not there does nothing.
ProviderStore::~ProviderStore() {
    statementCache().erase(m_connection);
    if (!m_connection.isEmpty()) {
        // m_db is reset to an empty handle so no copy of the connection remains when
        // removeDatabase runs.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

// Runs one unprepared statement, used only for the schema. On failure the driver's message is kept
// for errorString().
bool ProviderStore::exec(const QString& sql) {
    QSqlQuery q(m_db);
    if (q.exec(sql))
        return true;
    m_error = q.lastError().text();
    return false;
}

bool ProviderStore::open(const QString& folder) {
    // libsodium must be initialized before randombytes_buf is used in createSession; a negative
    // result means it could not start.
    if (sodium_init() < 0) {
        m_error = QStringLiteral("libsodium cannot start");
        return false;
    }
    if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    if (!keepPrivate(folder, &m_error))
        return false;
    // A fresh UUID gives each store its own Qt connection name, and so its own entry in the
    // statement cache; two stores in one process never share queries.
    m_connection = QStringLiteral("provider-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(QDir(folder).filePath(QStringLiteral("provider.sqlite")));
    if (!m_db.open()) {
        m_error = m_db.lastError().text();
        return false;
    }
    // Runs in order, so WAL mode and foreign keys are set before the tables. foreign_keys=ON is
    // what makes SQLite enforce the references and the ON DELETE CASCADE of group members. CREATE
    // TABLE IF NOT EXISTS leaves existing data untouched, and the NOCASE email column means "A@x"
    // and "a@x" cannot both exist.
    const char* schema[] = {
        "PRAGMA journal_mode=WAL",
        "PRAGMA synchronous=NORMAL",
        "PRAGMA foreign_keys=ON",
        "CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE "
        "NOCASE,"
        " pw_hash TEXT NOT NULL, balance INTEGER NOT NULL DEFAULT 0, active INTEGER NOT NULL DEFAULT 1,"
        " details TEXT NOT NULL DEFAULT '{}', created TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS messages (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES "
        "accounts(id),"
        " endpoint TEXT NOT NULL, body BLOB NOT NULL, fields TEXT NOT NULL, recipient TEXT NOT NULL,"
        " text TEXT NOT NULL, parts INTEGER NOT NULL, cost INTEGER NOT NULL, created TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS jobs (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES "
        "accounts(id),"
        " body BLOB NOT NULL, fields TEXT NOT NULL, recipient TEXT NOT NULL, recipient_name TEXT NOT NULL,"
        " text TEXT NOT NULL, term TEXT NOT NULL, rule TEXT NOT NULL, enddate TEXT NOT NULL,"
        " cost INTEGER NOT NULL, parts INTEGER NOT NULL, created TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS contacts (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES "
        "accounts(id),"
        " name TEXT NOT NULL, number TEXT NOT NULL, is_private INTEGER NOT NULL, is_public INTEGER NOT NULL,"
        " created TEXT NOT NULL, UNIQUE(account_id, number))",
        "CREATE TABLE IF NOT EXISTS groups (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES "
        "accounts(id),"
        " name TEXT NOT NULL, file_name TEXT NOT NULL UNIQUE)",
        "CREATE TABLE IF NOT EXISTS group_members (id INTEGER PRIMARY KEY,"
        " group_id INTEGER NOT NULL REFERENCES groups(id) ON DELETE CASCADE,"
        " name TEXT NOT NULL, number TEXT NOT NULL, free1 TEXT NOT NULL, free2 TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
        // Older data folders kept the tokens themselves; those sessions end here.
        "DROP TABLE IF EXISTS sessions",
        "CREATE TABLE IF NOT EXISTS page_sessions (token_digest TEXT PRIMARY KEY,"
        " account_id INTEGER NOT NULL, created INTEGER NOT NULL)",
    };
    // The first failing statement stops open() with its error; statements that already ran stay
    // applied.
    for (const char* sql : schema) {
        if (!exec(QString::fromLatin1(sql)))
            return false;
    }
    return true;
}

namespace {
// Reads the first row of an accounts query selecting id, email, pw_hash, balance, active.
bool readAccount(QSqlQuery& q, ProviderStore::Account* out) {
    // Bind values must already be added. An exec error and a missing row both give false and leave
    // *out unchanged.
    if (!q.exec() || !q.next())
        return false;
    // The column order must match the SELECT lists in findAccount and accountById.
    out->id = q.value(0).toLongLong();
    out->email = q.value(1).toString();
    out->passwordHash = q.value(2).toString();
    out->balance = q.value(3).toInt();
    out->active = q.value(4).toBool();
    return true;
}
} // namespace

// The email matches case-insensitively through the column's NOCASE collation.
bool ProviderStore::findAccount(const QString& email, Account* out) const {
    QSqlQuery& q = prepared(
        m_db, QStringLiteral("SELECT id, email, pw_hash, balance, active FROM accounts WHERE email = ?"));
    q.addBindValue(email);
    return readAccount(q, out);
}

bool ProviderStore::accountById(qint64 id, Account* out) const {
    QSqlQuery& q = prepared(
        m_db, QStringLiteral("SELECT id, email, pw_hash, balance, active FROM accounts WHERE id = ?"));
    q.addBindValue(id);
    return readAccount(q, out);
}

// Returns the new row id, or 0 when the insert fails, for instance on an email that already exists
// in any letter case. details is stored as compact JSON and later merged into applications().
qint64 ProviderStore::createAccount(const QString& email, const QString& passwordHash, int balance,
                                    bool active, const QVariantMap& details) {
    QSqlQuery& q = prepared(
        m_db, QStringLiteral("INSERT INTO accounts (email, pw_hash, balance, active, details, created)"
                             " VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(email);
    q.addBindValue(passwordHash);
    q.addBindValue(balance);
    q.addBindValue(active ? 1 : 0);
    q.addBindValue(QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(details)).toJson(QJsonDocument::Compact)));
    q.addBindValue(now());
    if (!q.exec())
        return 0;
    return q.lastInsertId().toLongLong();
}

bool ProviderStore::setPasswordHash(qint64 accountId, const QString& hash) {
    QSqlQuery& q = prepared(m_db, QStringLiteral("UPDATE accounts SET pw_hash = ? WHERE id = ?"));
    q.addBindValue(hash);
    q.addBindValue(accountId);
    // Exactly one row must change, so an unknown id gives false even though the statement ran.
    return q.exec() && q.numRowsAffected() == 1;
}

bool ProviderStore::setBalance(qint64 accountId, int balance) {
    QSqlQuery& q = prepared(m_db, QStringLiteral("UPDATE accounts SET balance = ? WHERE id = ?"));
    q.addBindValue(balance);
    q.addBindValue(accountId);
    return q.exec() && q.numRowsAffected() == 1;
}

// Sets active and balance in one statement, so an application never becomes active while keeping
// its old balance.
bool ProviderStore::activate(qint64 accountId, int balance) {
    QSqlQuery& q = prepared(m_db, QStringLiteral("UPDATE accounts SET active = 1, balance = ? WHERE id = ?"));
    q.addBindValue(balance);
    q.addBindValue(accountId);
    return q.exec() && q.numRowsAffected() == 1;
}

int ProviderStore::balance(qint64 accountId) const {
    QSqlQuery& q = prepared(m_db, QStringLiteral("SELECT balance FROM accounts WHERE id = ?"));
    q.addBindValue(accountId);
    // -1 marks an unknown account or a failed query, which keeps it distinct from a real balance
    // of 0.
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

// The balance >= amount condition makes the check and the subtraction one statement. With a
// balance of 5, an amount of 3 leaves 2 and returns true, while an amount of 6 changes no row and
// returns false with *after reading 5. *after is read back in both cases.
bool ProviderStore::deduct(qint64 accountId, int amount, int* after) {
    QSqlQuery& q = prepared(
        m_db, QStringLiteral("UPDATE accounts SET balance = balance - ? WHERE id = ? AND balance >= ?"));
    q.addBindValue(amount);
    q.addBindValue(accountId);
    q.addBindValue(amount);
    const bool ok = q.exec() && q.numRowsAffected() == 1;
    *after = balance(accountId);
    return ok;
}

// Returns the balance read after the update, or -1 when the account does not exist.
int ProviderStore::addCredits(qint64 accountId, int amount) {
    QSqlQuery& q = prepared(m_db, QStringLiteral("UPDATE accounts SET balance = balance + ? WHERE id = ?"));
    q.addBindValue(amount);
    q.addBindValue(accountId);
    q.exec();
    return balance(accountId);
}

// Inactive accounts are the pending applications. Each object is the stored details JSON with
// email and created written over any keys of the same name. This method uses a plain query outside
// the statement cache.
QJsonArray ProviderStore::applications() const {
    QSqlQuery q(m_db);
    QJsonArray out;
    if (!q.exec(QStringLiteral("SELECT email, details, created FROM accounts WHERE active = 0 ORDER BY id")))
        return out;
    while (q.next()) {
        QJsonObject o = QJsonDocument::fromJson(q.value(1).toString().toUtf8()).object();
        o.insert(QStringLiteral("email"), q.value(0).toString());
        o.insert(QStringLiteral("created"), q.value(2).toString());
        out.append(o);
    }
    return out;
}

// Returns the new row id, or 0 on failure. The raw body is kept as a blob and fields as compact
// JSON.
qint64 ProviderStore::insertMessage(qint64 accountId, const QString& endpoint, const QByteArray& body,
                                    const QJsonObject& fields, const QString& recipient, const QString& text,
                                    int parts, int cost) {
    QSqlQuery& q = prepared(
        m_db, QStringLiteral("INSERT INTO messages (account_id, endpoint, body, fields, recipient, text,"
                             " parts, cost, created) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(accountId);
    q.addBindValue(endpoint);
    q.addBindValue(body);
    q.addBindValue(QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)));
    q.addBindValue(recipient);
    q.addBindValue(text);
    q.addBindValue(parts);
    q.addBindValue(cost);
    q.addBindValue(now());
    return q.exec() ? q.lastInsertId().toLongLong() : 0;
}

// "? = 0 OR" lets one prepared statement serve both cases: accountId 0 lists every account's
// messages, and any other id lists only that account's. The id is therefore bound twice, once per
// placeholder.
QJsonArray ProviderStore::messages(qint64 accountId) const {
    QSqlQuery& q = prepared(
        m_db, QStringLiteral("SELECT m.id, a.email, m.endpoint, m.fields, m.recipient, m.text, m.parts,"
                             " m.cost, m.created, m.body FROM messages m JOIN accounts a"
                             " ON a.id = m.account_id WHERE ? = 0 OR m.account_id = ? ORDER BY m.id"));
    q.addBindValue(accountId);
    q.addBindValue(accountId);
    QJsonArray out;
    if (!q.exec())
        return out;
    while (q.next()) {
        QJsonObject o;
        o.insert(QStringLiteral("id"), q.value(0).toLongLong());
        o.insert(QStringLiteral("email"), q.value(1).toString());
        o.insert(QStringLiteral("endpoint"), q.value(2).toString());
        o.insert(QStringLiteral("fields"), QJsonDocument::fromJson(q.value(3).toString().toUtf8()).object());
        o.insert(QStringLiteral("recipient"), q.value(4).toString());
        o.insert(QStringLiteral("text"), q.value(5).toString());
        o.insert(QStringLiteral("parts"), q.value(6).toInt());
        o.insert(QStringLiteral("cost"), q.value(7).toInt());
        o.insert(QStringLiteral("created"), q.value(8).toString());
        // The blob is returned as Base64 so arbitrary bytes fit into JSON.
        o.insert(QStringLiteral("body"), QString::fromLatin1(q.value(9).toByteArray().toBase64()));
        out.append(o);
    }
    return out;
}

// job.id and job.created are not stored; the row gets a new id and the current time.
qint64 ProviderStore::insertJob(qint64 accountId, const QByteArray& body, const QJsonObject& fields,
                                const Job& job) {
    QSqlQuery& q = prepared(
        m_db, QStringLiteral("INSERT INTO jobs (account_id, body, fields, recipient, recipient_name, text,"
                             " term, rule, enddate, cost, parts, created)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(accountId);
    q.addBindValue(body);
    q.addBindValue(QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)));
    q.addBindValue(job.recipient);
    q.addBindValue(job.recipientName);
    q.addBindValue(job.text);
    q.addBindValue(job.term);
    q.addBindValue(job.rule);
    q.addBindValue(job.end);
    q.addBindValue(job.costPerSending);
    q.addBindValue(job.parts);
    q.addBindValue(now());
    return q.exec() ? q.lastInsertId().toLongLong() : 0;
}

// As with messages(), 0 selects the jobs of all accounts.
QList<ProviderStore::Job> ProviderStore::jobs(qint64 accountId) const {
    QSqlQuery& q = prepared(
        m_db, QStringLiteral("SELECT id, recipient, recipient_name, text, term, rule, enddate, cost, parts,"
                             " created FROM jobs WHERE ? = 0 OR account_id = ? ORDER BY id"));
    q.addBindValue(accountId);
    q.addBindValue(accountId);
    QList<Job> out;
    if (!q.exec())
        return out;
    while (q.next()) {
        Job j;
        j.id = q.value(0).toLongLong();
        j.recipient = q.value(1).toString();
        j.recipientName = q.value(2).toString();
        j.text = q.value(3).toString();
        j.term = q.value(4).toString();
        j.rule = q.value(5).toString();
        j.end = q.value(6).toString();
        j.costPerSending = q.value(7).toInt();
        j.parts = q.value(8).toInt();
        j.created = q.value(9).toString();
        out.append(j);
    }
    return out;
}

// The account_id condition keeps one account from deleting another's job; an id that is foreign or
// missing gives false.
bool ProviderStore::deleteJob(qint64 accountId, qint64 jobId) {
    QSqlQuery& q = prepared(m_db, QStringLiteral("DELETE FROM jobs WHERE id = ? AND account_id = ?"));
    q.addBindValue(jobId);
    q.addBindValue(accountId);
    return q.exec() && q.numRowsAffected() == 1;
}

// INSERT OR IGNORE with UNIQUE(account_id, number) skips a duplicate number silently.
// numRowsAffected is then 0, and that is how false signals that the contact was already there.
bool ProviderStore::addContact(qint64 accountId, const Contact& c) {
    QSqlQuery& q =
        prepared(m_db, QStringLiteral("INSERT OR IGNORE INTO contacts (account_id, name, number, is_private,"
                                      " is_public, created) VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(accountId);
    q.addBindValue(c.name);
    q.addBindValue(c.number);
    q.addBindValue(c.isPrivate ? 1 : 0);
    q.addBindValue(c.isPublic ? 1 : 0);
    q.addBindValue(now());
    return q.exec() && q.numRowsAffected() == 1;
}

namespace {
// Expects the columns id, name, number, is_private, is_public in that order, as selected by both
// contacts() and publicContactsOfOthers().
QList<ProviderStore::Contact> readContacts(QSqlQuery& q) {
    QList<ProviderStore::Contact> out;
    if (!q.exec())
        return out;
    while (q.next()) {
        ProviderStore::Contact c;
        c.id = q.value(0).toLongLong();
        c.name = q.value(1).toString();
        c.number = q.value(2).toString();
        c.isPrivate = q.value(3).toBool();
        c.isPublic = q.value(4).toBool();
        out.append(c);
    }
    return out;
}
} // namespace

// Sorted by name ignoring case, with id breaking ties so that equal names keep insertion order.
QList<ProviderStore::Contact> ProviderStore::contacts(qint64 accountId) const {
    QSqlQuery& q =
        prepared(m_db, QStringLiteral("SELECT id, name, number, is_private, is_public FROM contacts"
                                      " WHERE account_id = ? ORDER BY name COLLATE NOCASE, id"));
    q.addBindValue(accountId);
    return readContacts(q);
}

bool ProviderStore::deleteContact(qint64 accountId, qint64 contactId) {
    QSqlQuery& q = prepared(m_db, QStringLiteral("DELETE FROM contacts WHERE id = ? AND account_id = ?"));
    q.addBindValue(contactId);
    q.addBindValue(accountId);
    return q.exec() && q.numRowsAffected() == 1;
}

// Returns the public entries of every other account; the caller's own contacts are left out even
// when they are public.
QList<ProviderStore::Contact> ProviderStore::publicContactsOfOthers(qint64 accountId) const {
    QSqlQuery& q = prepared(
        m_db, QStringLiteral("SELECT id, name, number, is_private, is_public FROM contacts"
                             " WHERE account_id <> ? AND is_public = 1 ORDER BY name COLLATE NOCASE, id"));
    q.addBindValue(accountId);
    return readContacts(q);
}

// file_name is unique across all accounts, so a second group with the same file name fails and
// returns 0.
qint64 ProviderStore::createGroup(qint64 accountId, const QString& name, const QString& fileName) {
    QSqlQuery& q =
        prepared(m_db, QStringLiteral("INSERT INTO groups (account_id, name, file_name) VALUES (?, ?, ?)"));
    q.addBindValue(accountId);
    q.addBindValue(name);
    q.addBindValue(fileName);
    return q.exec() ? q.lastInsertId().toLongLong() : 0;
}

bool ProviderStore::addMember(qint64 groupId, const Member& m) {
    QSqlQuery& q =
        prepared(m_db, QStringLiteral("INSERT INTO group_members (group_id, name, number, free1, free2)"
                                      " VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(groupId);
    q.addBindValue(m.name);
    q.addBindValue(m.number);
    q.addBindValue(m.free1);
    q.addBindValue(m.free2);
    return q.exec();
}

// The member count comes from a correlated subquery, so a group without members appears with 0.
QList<ProviderStore::Group> ProviderStore::groups(qint64 accountId) const {
    QSqlQuery& q = prepared(
        m_db, QStringLiteral("SELECT g.id, g.name, g.file_name, (SELECT COUNT(*) FROM group_members m"
                             " WHERE m.group_id = g.id) FROM groups g WHERE g.account_id = ?"
                             " ORDER BY g.name COLLATE NOCASE, g.id"));
    q.addBindValue(accountId);
    QList<Group> out;
    if (!q.exec())
        return out;
    while (q.next())
        out.append(
            {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()});
    return out;
}

// Looks up the group by file name alone, across all accounts. It returns false when no group has
// that file name, and true with an empty list for a group without members. The two statements
// differ in SQL and so use different cached queries, which lets the first stay on its row while
// the second is bound. *out is cleared only once the group is found.
bool ProviderStore::groupMembers(const QString& fileName, QList<Member>* out) const {
    QSqlQuery& g = prepared(m_db, QStringLiteral("SELECT id FROM groups WHERE file_name = ?"));
    g.addBindValue(fileName);
    if (!g.exec() || !g.next())
        return false;
    QSqlQuery& q = prepared(
        m_db, QStringLiteral("SELECT name, number, free1, free2 FROM group_members WHERE group_id = ?"
                             " ORDER BY id"));
    q.addBindValue(g.value(0).toLongLong());
    out->clear();
    if (!q.exec())
        return false;
    while (q.next())
        out->append(
            {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return true;
}

// fallback covers both a missing key and a failed query.
QString ProviderStore::setting(const QString& key, const QString& fallback) const {
    QSqlQuery& q = prepared(m_db, QStringLiteral("SELECT value FROM settings WHERE key = ?"));
    q.addBindValue(key);
    return q.exec() && q.next() ? q.value(0).toString() : fallback;
}

// INSERT OR REPLACE on the primary key overwrites an existing value for the same key.
void ProviderStore::setSetting(const QString& key, const QString& value) {
    QSqlQuery& q =
        prepared(m_db, QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"));
    q.addBindValue(key);
    q.addBindValue(value);
    q.exec();
}

QString ProviderStore::createSession(qint64 accountId) {
    // 24 random bytes from libsodium become a 48-character hex token, which only the caller
    // receives.
    unsigned char raw[24];
    randombytes_buf(raw, sizeof raw);
    const QString token =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(raw), sizeof raw).toHex());
    // Expired sessions of every account are purged on each new session, which keeps the table
    // small without a timer.
    const qint64 t = QDateTime::currentSecsSinceEpoch();
    QSqlQuery& purge = prepared(m_db, QStringLiteral("DELETE FROM page_sessions WHERE created < ?"));
    purge.addBindValue(t - kSessionSeconds);
    purge.exec();
    QSqlQuery& q =
        prepared(m_db, QStringLiteral("INSERT INTO page_sessions (token_digest, account_id, created) "
                                      "VALUES (?, ?, ?)"));
    q.addBindValue(sessionDigest(token));
    q.addBindValue(accountId);
    q.addBindValue(t);
    // An empty string signals that the session row could not be stored.
    return q.exec() ? token : QString();
}

// Hashes the presented token and matches it against rows younger than kSessionSeconds, so an
// expired row that has not yet been purged is still refused.
qint64 ProviderStore::sessionAccount(const QString& token) const {
    QSqlQuery& q =
        prepared(m_db, QStringLiteral("SELECT account_id FROM page_sessions WHERE token_digest = ? AND "
                                      "created >= ?"));
    q.addBindValue(sessionDigest(token));
    q.addBindValue(QDateTime::currentSecsSinceEpoch() - kSessionSeconds);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}
