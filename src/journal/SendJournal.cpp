#include "journal/SendJournal.h"

#include "journal/IntentLog.h"
#include "journal/JournalBatchWriter.h"
#include "journal/JournalFiles.h"
#include "journal/JournalRows.h"
#include "journal/JournalWriterLock.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QVariant>
#include <limits>

namespace {

QString g_testPath;
QAtomicInt g_connections;

constexpr int kSchemaVersion = 2;
// Ids taken at a time for a writer's intents: one commit per block.
constexpr qint64 kIdBlock = 512;

const char* const kColumns =
    "id, created, recipient_name, recipient_number, text, part, parts, cost_per_sms, "
    "endpoint, job_start, job_rule, job_end, run_id, entry_index, outcome, reply, "
    "updated";

QDateTime fromStamp(const QString& s) {
    QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
    return t.isValid() ? t.toLocalTime() : t;
}

// A LIKE pattern that finds text as typed: its own % and _ are no wildcards.
QString containsPattern(const QString& text) {
    QString escaped = text;
    escaped.replace(u'\\', QLatin1String("\\\\"));
    escaped.replace(u'%', QLatin1String("\\%"));
    escaped.replace(u'_', QLatin1String("\\_"));
    return u'%' + escaped + u'%';
}

// Separators people put into numbers; the search and the stored numbers both go without them.
const QString kNumberSeparators = QStringLiteral(" /-");

// A LIKE pattern that finds text at the start.
QString prefixPattern(const QString& text) {
    return containsPattern(text).mid(1);
}

// A number as typed ("+49 170 555-0042", "0049170...", "0170 ...") without separators, and two
// patterns: the number anywhere, and its other form for German numbers (international with "00"
// first, or national) at the start, where that form begins.
QStringList numberPatterns(const QString& typed) {
    QString n;
    for (const QChar c : typed) {
        if (!c.isSpace() && !kNumberSeparators.contains(c))
            n += c;
    }
    if (n.startsWith(u'+'))
        n = QStringLiteral("00") + n.mid(1);
    QString other;
    if (n.startsWith(QLatin1String("0049")) && n.size() > 4)
        other = u'0' + n.mid(4);
    else if (n.startsWith(u'0') && !n.startsWith(QLatin1String("00")) && n.size() > 1)
        other = QStringLiteral("0049") + n.mid(1);
    return {n, containsPattern(n), other.isEmpty() ? containsPattern(n) : prefixPattern(other)};
}

// The stored number compared the same way: without separators, "00" for "+".
const char* const kPlainNumber =
    "REPLACE(REPLACE(REPLACE(REPLACE(recipient_number, ' ', ''), '/', ''), '-', ''), "
    "'+', '00')";

} // namespace

SendJournal::SendJournal(const QString& filePath)
    : m_path(filePath.isEmpty() ? defaultPath() : filePath),
      m_connection(QStringLiteral("velmora-journal-%1").arg(g_connections.fetchAndAddRelaxed(1))) {}

SendJournal::~SendJournal() {
    // Rows that cannot be committed now stay in the intent log for the next writer.
    if (m_open && commitIntents() && m_log)
        m_log->discard();
    m_writer.reset();
    // No outcome reaches a row of this writer any more; when they cannot be settled now, the
    // next program to open the journal does it.
    if (m_open && m_writerLock && m_writerLock->isHeld() &&
        settleRowsOf(m_writerLock->token(), m_writerLock->firstId()))
        m_writerLock->discard();
    m_writerLock.reset();
    m_log.reset();
    m_rows.reset();
    if (QSqlDatabase::contains(m_connection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QString SendJournal::defaultPath() {
    if (!g_testPath.isEmpty())
        return g_testPath;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/velmora/journal.sqlite");
}

void SendJournal::setDefaultPathForTests(const QString& path) {
    g_testPath = path;
}

QString SendJournal::writerGoneText() {
    return QStringLiteral("Das Programm wurde beendet, bevor feststand, ob die Nachricht versendet wurde.");
}

QSqlDatabase SendJournal::database() const {
    return QSqlDatabase::database(m_connection, false);
}

bool SendJournal::fail(const QSqlQuery& q) {
    return fail(q.lastError().text());
}

bool SendJournal::fail(const QString& what) {
    m_error = what;
    return false;
}

bool SendJournal::prepare(QSqlQuery& q, const QString& sql) {
    return q.prepare(sql) || fail(q);
}

bool SendJournal::open() {
    if (m_open)
        return true;
    const QFileInfo info(m_path);
    if (!JournalFiles::preparePrivateFolder(info.absolutePath()))
        return fail(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(info.absolutePath()));
    if (!JournalFiles::preparePrivateDatabase(m_path))
        return fail(QStringLiteral("Die Datei %1 kann nicht angelegt werden.").arg(m_path));
    QString error;
    QSqlDatabase db = JournalRows::connect(m_connection, m_path, &error);
    if (!db.isValid())
        return fail(error);
    if (!createSchema()) {
        db.close();
        return false;
    }
    m_rows = std::make_unique<JournalRows>(db);
    if (!m_rows->isReady()) {
        fail(m_rows->error());
        m_rows.reset();
        db.close();
        return false;
    }
    m_open = true;
    m_error.clear();
    // Requests a killed writer had sent (or was about to send) become rows; an intent log whose
    // rows cannot be committed now is tried again by the next open.
    IntentLog::takeOver(m_path, [this](const IntentLog::Records& records) {
        // The killed writer may have committed a row before its outcome came: outcomes are
        // set on the rows, never merged into entries that may be there already. One still on
        // its way will hear of no outcome any more.
        for (JournalEntry e : records.entries) {
            if (settleGone(&e.outcome, &e.reply))
                e.updated = QDateTime::currentDateTimeUtc();
            stageEntry(e);
        }
        for (Update u : records.updates) {
            // The mark that a queued request was being written: it may have gone out.
            if (settleGone(&u.outcome, &u.reply))
                u.when = QDateTime::currentDateTimeUtc();
            m_intentUpdates.append(u);
        }
        if (commitIntents())
            return true;
        m_intents.clear();
        m_intentAt.clear();
        m_intentUpdates.clear();
        return false;
    });
    JournalWriterLock::settleGone(
        m_path, [this](const QString& token, qint64 firstId) { return settleRowsOf(token, firstId); });
    return true;
}

// What a row still waiting becomes once its writer has gone: one on its way may have been
// sent; one still queued behind it never was.
bool SendJournal::settleGone(JournalOutcome* outcome, QString* reply) {
    if (*outcome != JournalOutcome::Pending && *outcome != JournalOutcome::Queued)
        return false;
    *reply = settledText(*outcome);
    *outcome = settledOutcome(*outcome);
    return true;
}

JournalOutcome SendJournal::settledOutcome(JournalOutcome waiting) {
    return waiting == JournalOutcome::Queued ? JournalOutcome::NotSent : JournalOutcome::Unknown;
}

QString SendJournal::settledText(JournalOutcome waiting) {
    return waiting == JournalOutcome::Queued
               ? QStringLiteral("Das Programm wurde beendet, bevor die Nachricht abgeschickt wurde.")
               : writerGoneText();
}

// Only rows still waiting: an outcome the writer set before it ended stays.
bool SendJournal::settleRowsOf(const QString& token, qint64 firstId) {
    QSqlQuery q(database());
    if (!prepare(q, QStringLiteral("UPDATE messages SET outcome = ?, reply = ?, updated = ? "
                                   "WHERE id > ? AND writer = ? AND outcome = ?")))
        return false;
    for (JournalOutcome waiting : {JournalOutcome::Pending, JournalOutcome::Queued}) {
        const QVariantList values = {JournalOutcomes::key(settledOutcome(waiting)),
                                     settledText(waiting),
                                     JournalRows::stamp(QDateTime::currentDateTimeUtc()),
                                     firstId,
                                     JournalRows::text(token),
                                     JournalOutcomes::key(waiting)};
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec())
            return fail(q);
    }
    return true;
}

// The lock is taken with this writer's first row, so a journal only read leaves no file.
void SendJournal::ensureWriter() {
    if (m_writerLock)
        return;
    m_writerLock = std::make_unique<JournalWriterLock>(m_path);
    QSqlQuery q(database());
    // Every row written from now on lies above every id given out so far.
    if (!q.exec(QStringLiteral(
            "SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'messages'), 0), "
            "COALESCE((SELECT MAX(id) FROM messages), 0))")) ||
        !q.next())
        return;
    // Without a lock the rows carry no writer: they wait for an outcome as before.
    if (m_writerLock->acquire(q.value(0).toLongLong()))
        m_rows->setWriter(m_writerLock->token());
}

bool SendJournal::createSchema() {
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return fail(q);
    if (q.value(0).toInt() >= kSchemaVersion)
        return true;
    q.finish();
    // Taken for writing at once: two programs opening an older file together change it once.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(q);
    if (!migrate(q)) {
        const QString error = m_error;
        q.exec(QStringLiteral("ROLLBACK"));
        return fail(error);
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        fail(q);
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

bool SendJournal::migrate(QSqlQuery& q) {
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return fail(q);
    const int version = q.value(0).toInt();
    q.finish();
    if (version >= kSchemaVersion)
        return true;
    QStringList statements;
    if (version < 1) {
        statements = {
            QStringLiteral(
                "CREATE TABLE IF NOT EXISTS messages ("
                "id INTEGER PRIMARY KEY AUTOINCREMENT, created TEXT NOT NULL, updated TEXT, "
                "recipient_name TEXT NOT NULL DEFAULT '', recipient_number TEXT NOT NULL DEFAULT '', "
                "text TEXT NOT NULL DEFAULT '', part INTEGER NOT NULL DEFAULT 1, "
                "parts INTEGER NOT NULL DEFAULT 1, cost_per_sms INTEGER NOT NULL DEFAULT 0, "
                "endpoint TEXT NOT NULL DEFAULT '', job_start TEXT NOT NULL DEFAULT '', "
                "job_rule TEXT NOT NULL DEFAULT '', job_end TEXT NOT NULL DEFAULT '', "
                "run_id TEXT NOT NULL DEFAULT '', entry_index INTEGER NOT NULL DEFAULT -1, "
                "outcome TEXT NOT NULL, reply TEXT NOT NULL DEFAULT '', "
                "writer TEXT NOT NULL DEFAULT '')"),
            // No index on messages: each one costs every send a page write; lists run by id, and a
            // run's rows are found from the id it started at.
            QStringLiteral(
                "CREATE TABLE IF NOT EXISTS runs ("
                "run_id TEXT PRIMARY KEY, list_key TEXT NOT NULL, template TEXT NOT NULL DEFAULT '', "
                "entry_count INTEGER NOT NULL DEFAULT 0, started TEXT NOT NULL, "
                "closed INTEGER NOT NULL DEFAULT 0, first_id INTEGER NOT NULL DEFAULT 0)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS runs_list ON runs (list_key, closed)"),
        };
    } else {
        statements = {QStringLiteral("ALTER TABLE messages ADD COLUMN writer TEXT NOT NULL DEFAULT ''")};
    }
    statements << QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion);
    for (const QString& sql : statements) {
        if (!q.exec(sql))
            return fail(q);
    }
    if (version < 1)
        return true;
    // The rows of a version that did not mark its writers: none of those runs any more.
    return settleRowsOf(QString(), 0);
}

bool SendJournal::inTransaction(const std::function<bool()>& work) {
    QSqlDatabase db = database();
    if (!db.transaction())
        return fail(db.lastError().text());
    if (!work()) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        fail(db.lastError().text());
        db.rollback();
        return false;
    }
    return true;
}

bool SendJournal::insert(const JournalEntry& e, qint64* id, bool withId) {
    return m_rows->insert(e, id, withId) || fail(m_rows->error());
}

bool SendJournal::update(const Update& u, bool requireRow) {
    return m_rows->update(u, requireRow) || fail(m_rows->error());
}

qint64 SendJournal::record(const JournalEntry& e) {
    if (!open())
        return 0;
    commitIntents();
    ensureWriter();
    qint64 id = 0;
    return insert(e, &id, false) ? id : 0;
}

qint64 SendJournal::recordIntent(const JournalEntry& entry) {
    if (!open())
        return 0;
    ensureWriter();
    if (!m_log) {
        m_log = std::make_unique<IntentLog>(m_path);
        if (!m_log->open())
            fail(m_log->errorString());
    }
    if (!m_log->isOpen() || (m_nextId > m_lastId && !reserveIds()))
        return rememberQueued(entry, record(entry));
    JournalEntry e = entry;
    e.id = m_nextId;
    if (!e.time.isValid())
        e.time = QDateTime::currentDateTimeUtc();
    if (!m_log->append(m_unlogged, &e)) {
        fail(m_log->errorString());
        return rememberQueued(entry, record(entry));
    }
    m_unlogged.clear();
    ++m_nextId;
    stageEntry(e);
    return rememberQueued(e, e.id);
}

qint64 SendJournal::rememberQueued(const JournalEntry& entry, qint64 id) {
    if (id > 0 && entry.outcome == JournalOutcome::Queued)
        m_queued.insert(id);
    return id;
}

bool SendJournal::markWriting(qint64 id) {
    if (!m_queued.remove(id))
        return true;
    const Update written{id, JournalOutcome::Pending, QString(), QDateTime::currentDateTimeUtc()};
    if (!m_log || !m_log->isOpen())
        return setOutcome(id, JournalOutcome::Pending);
    // Logged at once, not with the next record: the request goes out right after this.
    if (!m_log->append(m_unlogged + QList<Update>{written}, nullptr))
        return fail(m_log->errorString());
    m_unlogged.clear();
    stageUpdate(written);
    return true;
}

void SendJournal::stageOutcome(const Update& update) {
    if (update.id <= 0)
        return;
    m_queued.remove(update.id);
    stageUpdate(update);
    m_unlogged.append(update);
}

// The outcome of a row not committed yet goes into that row.
void SendJournal::stageUpdate(const Update& u) {
    const auto at = m_intentAt.constFind(u.id);
    if (at == m_intentAt.constEnd()) {
        m_intentUpdates.append(u);
        return;
    }
    JournalEntry& e = m_intents[*at];
    e.outcome = u.outcome;
    e.reply = u.reply;
    e.updated = u.when.isValid() ? u.when : QDateTime::currentDateTimeUtc();
}

void SendJournal::stageEntry(const JournalEntry& e) {
    if (m_intentAt.contains(e.id))
        return;
    m_intentAt.insert(e.id, m_intents.size());
    m_intents.append(e);
}

bool SendJournal::commitIntents() {
    const bool collected = collectBatch(true);
    if (m_intents.isEmpty() && m_intentUpdates.isEmpty())
        return collected;
    if (!open())
        return false;
    if (!m_rows->write(m_intents, m_intentUpdates))
        return fail(m_rows->error());
    m_intents.clear();
    m_intentAt.clear();
    m_intentUpdates.clear();
    m_unlogged.clear();
    // A session's log does not grow with every run; a copy of committed rows is harmless.
    if (m_log && m_log->isOpen())
        m_log->clear();
    return true;
}

bool SendJournal::commitIntentsInBackground() {
    if (!collectBatch(false))
        return false;
    if ((m_writer && m_writer->isBusy()) || (m_intents.isEmpty() && m_intentUpdates.isEmpty()))
        return true;
    // Without a log, a row waiting for the writer would be lost with the process.
    if (!m_open || !m_log || !m_log->isOpen())
        return commitIntents();
    if (!m_writer)
        m_writer =
            std::make_unique<JournalBatchWriter>(m_path, m_writerLock ? m_writerLock->token() : QString());
    m_logSizeAtHandOver = m_log->size();
    m_writer->start({std::exchange(m_intents, {}), std::exchange(m_intentUpdates, {})});
    m_intentAt.clear();
    return true;
}

bool SendJournal::batchUnderWay() const {
    return m_writer && m_writer->isBusy();
}

bool SendJournal::collectBatch(bool wait) {
    std::optional<JournalBatchWriter::Result> result = m_writer ? m_writer->take(wait) : std::nullopt;
    if (!result)
        return true;
    if (result->ok) {
        // Nothing written to the log since the batch was handed over: all of it is in the journal.
        if (m_log && m_log->isOpen() && m_log->size() == m_logSizeAtHandOver)
            m_log->clear();
        return true;
    }
    // Tried again before what came since: an outcome staged meanwhile follows its row.
    m_intents = result->batch.entries + m_intents;
    m_intentUpdates = result->batch.updates + m_intentUpdates;
    m_intentAt.clear();
    for (qsizetype i = 0; i < m_intents.size(); ++i)
        m_intentAt.insert(m_intents.at(i).id, i);
    return fail(result->error);
}

// A block of ids above every row and every block given out before, so rows of other writers
// never take them.
bool SendJournal::reserveIds() {
    // The batch writer's connection would keep this one waiting for the file.
    collectBatch(true);
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(q);
    auto rollBack = [&] {
        fail(q);
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    if (!q.exec(QStringLiteral(
            "SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'messages'), 0), "
            "COALESCE((SELECT MAX(id) FROM messages), 0))")) ||
        !q.next())
        return rollBack();
    const qint64 last = q.value(0).toLongLong();
    q.finish();
    if (!q.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = 'messages'")))
        return rollBack();
    q.addBindValue(last + kIdBlock);
    if (!q.exec())
        return rollBack();
    if (q.numRowsAffected() == 0) {
        if (!q.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('messages', ?)")))
            return rollBack();
        q.addBindValue(last + kIdBlock);
        if (!q.exec())
            return rollBack();
    }
    if (!q.exec(QStringLiteral("COMMIT")))
        return rollBack();
    m_nextId = last + 1;
    m_lastId = last + kIdBlock;
    return true;
}

// A run's rows are found above the id it starts at: the lowest this writer can still give out.
qint64 SendJournal::firstIdOfNextRun() {
    return m_nextId <= m_lastId ? m_nextId - 1 : std::numeric_limits<qint64>::max();
}

bool SendJournal::setOutcome(qint64 id, JournalOutcome outcome, const QString& reply) {
    if (id <= 0 || !open())
        return false;
    commitIntents();
    return update({id, outcome, reply, QDateTime()}, true);
}

JournalEntry SendJournal::readEntry(const QSqlQuery& q) {
    JournalEntry e;
    e.id = q.value(0).toLongLong();
    e.time = fromStamp(q.value(1).toString());
    e.recipientName = q.value(2).toString();
    e.recipientNumber = q.value(3).toString();
    e.text = q.value(4).toString();
    e.part = q.value(5).toInt();
    e.parts = q.value(6).toInt();
    e.costPerSms = q.value(7).toInt();
    e.endpoint = q.value(8).toString();
    e.jobStart = q.value(9).toString();
    e.jobRule = q.value(10).toString();
    e.jobEnd = q.value(11).toString();
    e.runId = q.value(12).toString();
    e.entryIndex = q.value(13).toInt();
    e.outcome = JournalOutcomes::fromKey(q.value(14).toString());
    e.reply = q.value(15).toString();
    e.updated = fromStamp(q.value(16).toString());
    return e;
}

std::optional<JournalEntry> SendJournal::entry(qint64 id) {
    if (!open())
        return std::nullopt;
    commitIntents();
    QSqlQuery q(database());
    if (!prepare(q, QStringLiteral("SELECT %1 FROM messages WHERE id = ?").arg(QLatin1String(kColumns))))
        return std::nullopt;
    q.addBindValue(id);
    if (!q.exec()) {
        fail(q);
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return readEntry(q);
}

QStringList SendJournal::columnNames() {
    QStringList names;
    for (const QString& c : QString::fromLatin1(kColumns).split(u','))
        names << c.trimmed();
    return names;
}

QSqlQuery SendJournal::query(const JournalFilter& f) {
    return filtered(QLatin1String(kColumns), QStringLiteral("ORDER BY id DESC"), f);
}

qint64 SendJournal::count(const JournalFilter& f) {
    QSqlQuery q = filtered(QStringLiteral("COUNT(*)"), QString(), f);
    return q.isActive() && q.next() ? q.value(0).toLongLong() : -1;
}

QSqlQuery SendJournal::filtered(const QString& columns, const QString& order, const JournalFilter& f) {
    if (!open())
        return QSqlQuery();
    commitIntents();
    QSqlQuery q(database());
    q.setForwardOnly(false);
    // One fixed statement: an empty value switches its condition off.
    const QString sql =
        QStringLiteral("SELECT %1 FROM messages WHERE "
                       "(? = '' OR text LIKE ? ESCAPE '\\' OR recipient_name LIKE ? ESCAPE '\\') AND "
                       "(? = '' OR %3 LIKE ? ESCAPE '\\' OR %3 LIKE ? ESCAPE '\\') AND "
                       "(? = '' OR created >= ?) AND (? = '' OR created < ?) AND "
                       "(? = '' OR outcome IN (?, ?)) %2")
            .arg(columns, order, QLatin1String(kPlainNumber));
    if (!prepare(q, sql))
        return q;
    const QString text = f.text.trimmed();
    const QStringList number = numberPatterns(f.number);
    const QString from = f.from.isValid() ? JournalRows::stamp(f.from.startOfDay()) : QString();
    const QString to = f.to.isValid() ? JournalRows::stamp(f.to.addDays(1).startOfDay()) : QString();
    const QString outcome = f.outcome ? JournalOutcomes::key(*f.outcome) : QString();
    // A request waiting behind the one on the wire is on its way as much as that one.
    const QString alsoOutcome =
        f.outcome == JournalOutcome::Pending ? JournalOutcomes::key(JournalOutcome::Queued) : outcome;
    const QList<QVariant> values = {JournalRows::text(text),
                                    containsPattern(text),
                                    containsPattern(text),
                                    JournalRows::text(number.at(0)),
                                    number.at(1),
                                    number.at(2),
                                    JournalRows::text(from),
                                    JournalRows::text(from),
                                    JournalRows::text(to),
                                    JournalRows::text(to),
                                    JournalRows::text(outcome),
                                    JournalRows::text(outcome),
                                    JournalRows::text(alsoOutcome)};
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        fail(q);
    return q;
}

QList<JournalEntry> SendJournal::entries(const JournalFilter& filter, int limit) {
    QList<JournalEntry> result;
    QSqlQuery q = query(filter);
    while ((limit < 0 || result.size() < limit) && q.isActive() && q.next())
        result.append(readEntry(q));
    return result;
}

bool SendJournal::beginRun(const JournalRun& run) {
    if (!open())
        return false;
    commitIntents();
    QSqlQuery q(database());
    if (!prepare(q, QStringLiteral(
                        "INSERT OR REPLACE INTO runs (run_id, list_key, template, entry_count, started, "
                        "closed, first_id) VALUES (?, ?, ?, ?, ?, ?, MIN((SELECT COALESCE(MAX(id), 0) FROM "
                        "messages), ?))")))
        return false;
    q.addBindValue(run.runId);
    q.addBindValue(JournalRows::text(run.listKey));
    q.addBindValue(JournalRows::text(run.textTemplate));
    q.addBindValue(run.entryCount);
    q.addBindValue(JournalRows::stamp(run.started.isValid() ? run.started : QDateTime::currentDateTimeUtc()));
    q.addBindValue(run.closed ? 1 : 0);
    q.addBindValue(firstIdOfNextRun());
    return q.exec() || fail(q);
}

bool SendJournal::closeRun(const QString& runId) {
    if (!open())
        return false;
    commitIntents();
    QSqlQuery q(database());
    if (!prepare(q, QStringLiteral("UPDATE runs SET closed = 1 WHERE run_id = ?")))
        return false;
    q.addBindValue(runId);
    return q.exec() || fail(q);
}

JournalRun SendJournal::readRun(const QSqlQuery& q) {
    JournalRun run;
    run.runId = q.value(0).toString();
    run.listKey = q.value(1).toString();
    run.textTemplate = q.value(2).toString();
    run.entryCount = q.value(3).toInt();
    run.started = fromStamp(q.value(4).toString());
    run.closed = q.value(5).toInt() != 0;
    return run;
}

std::optional<JournalRun> SendJournal::openRunFor(const QString& listKey) {
    return newestRun(QStringLiteral("list_key = ? AND closed = 0"), {JournalRows::text(listKey)});
}

std::optional<JournalRun> SendJournal::latestRunFor(const QString& listKey, const QString& textTemplate) {
    return newestRun(QStringLiteral("list_key = ? AND template = ?"),
                     {JournalRows::text(listKey), JournalRows::text(textTemplate)});
}

std::optional<JournalRun> SendJournal::newestRun(const QString& where, const QVariantList& values) {
    const QList<JournalRun> found = runs(where, values, 1);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

std::optional<JournalRun> SendJournal::run(const QString& runId) {
    return newestRun(QStringLiteral("run_id = ?"), {runId});
}

QList<JournalRun> SendJournal::openRuns() {
    return runs(QStringLiteral("closed = 0"), {}, -1);
}

// where: a condition with "?" for each of the values, which are bound, never spliced in.
// Newest first; limit < 0: all.
QList<JournalRun> SendJournal::runs(const QString& where, const QVariantList& values, int limit) {
    QList<JournalRun> result;
    if (!open())
        return result;
    commitIntents();
    QSqlQuery q(database());
    if (!prepare(q,
                 QStringLiteral("SELECT run_id, list_key, template, entry_count, started, closed FROM runs "
                                "WHERE %1 ORDER BY started DESC LIMIT %2")
                     .arg(where)
                     .arg(limit)))
        return result;
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        fail(q);
        return result;
    }
    while (q.next())
        result.append(readRun(q));
    return result;
}

QList<JournalEntry> SendJournal::runEntries(const QString& runId) {
    return runRows(runId, QLatin1String(kColumns), &SendJournal::readEntry);
}

QList<JournalEntry> SendJournal::runOutcomes(const QString& runId) {
    return runRows(runId, QStringLiteral("id, entry_index, part, parts, outcome"), [](const QSqlQuery& q) {
        JournalEntry e;
        e.id = q.value(0).toLongLong();
        e.entryIndex = q.value(1).toInt();
        e.part = q.value(2).toInt();
        e.parts = q.value(3).toInt();
        e.outcome = JournalOutcomes::fromKey(q.value(4).toString());
        return e;
    });
}

QList<JournalEntry> SendJournal::runRows(const QString& runId, const QString& columns,
                                         const std::function<JournalEntry(const QSqlQuery&)>& read) {
    QList<JournalEntry> result;
    if (!open())
        return result;
    commitIntents();
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!prepare(q, QStringLiteral("SELECT %1 FROM messages WHERE id > COALESCE((SELECT first_id FROM runs "
                                   "WHERE run_id = ?), 0) AND run_id = ? ORDER BY id")
                        .arg(columns)))
        return result;
    q.addBindValue(runId);
    q.addBindValue(runId);
    if (!q.exec()) {
        fail(q);
        return result;
    }
    while (q.next())
        result.append(read(q));
    return result;
}
