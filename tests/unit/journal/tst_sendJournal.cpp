/*
 * Tests the send journal through its parts: SendJournal keeps each request as a row of a SQLite
 * file and reads rows back, filtered and newest first; JournalRecorder judges gateway results and
 * batches its writes; BulkResume tells which entries of an interrupted bulk run are done;
 * JournalCsv writes export fields. Writers first record a request as an intent in a log file of
 * their own beside the database, commit intents to rows later, and stage outcomes against ids
 * already handed out. Several tests fork a writer and kill it with SIGKILL, so the next
 * SendJournal to open the file must take over its log and judge its open rows.
 */
#include "common/OtherUser.h"
#include "core/Cp1252.h"
#include "gateway/GatewayReply.h"
#include "journal/BulkResume.h"
#include "journal/JournalCsv.h"
#include "journal/JournalRecorder.h"
#include "journal/SendJournal.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QtEndian>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The journal file itself: rows as written, the window's filters, how a gateway result is
// judged, what an interrupted run left, and a folder that takes nothing.
class tst_sendJournal : public QObject {
    Q_OBJECT
private slots:
    void recordsAndUpdatesARow();
    void readerSeesWriterWithItsOwnConnection();
    void filters_data();
    void filters();
    void classifiesGatewayResults_data();
    void classifiesGatewayResults();
    void resumeStates_data();
    void resumeStates();
    void openRunIsFoundByListKeyUntilClosed();
    void listKeyChangesWithTheList();
    void unwritableFolderFailsQuietlyAndSaysSoOnce();
    void outcomeWrittenWithNextRowOrWhenLoopTurns();
    void bulkRowsReachOtherReadersSoonAndInTheirRun();
    void requestsOfAKilledWriterAreTakenOver();
    void killedWritersRequestKeepsEveryField();
    void queuedRequestOfAKilledWriter_data();
    void queuedRequestOfAKilledWriter();
    void rowsOfAWriterThatIsGoneBecomeUnknown_data();
    void rowsOfAWriterThatIsGoneBecomeUnknown();
    void journalOfTheEarlierVersionIsTakenOn();
    void batchOfAnotherThreadKeepsOrderAndIsTriedAgainWhenLocked();
    void filesAreTheUsersOnly_data();
    void filesAreTheUsersOnly();
    void csvFieldsNeverBecomeFormulas_data();
    void csvFieldsNeverBecomeFormulas();

private:
    // Intent logs beside the journal; the tests expect one per writer that still has a log open.
    static QStringList intentLogs(const QTemporaryDir& dir);
    // Writer marks beside the journal, which the tests expect to last only as long as their
    // writer.
    static QStringList writerMarks(const QTemporaryDir& dir);
    static qint64 loggedBytes(const QTemporaryDir& dir);
    static JournalEntry row(const QString& name, const QString& number, const QString& text,
                            JournalOutcome outcome = JournalOutcome::Pending);
    static JournalEntry scheduledPart(const QString& name, const QString& number, const QString& text);
    static GatewayPoster::Result confirmedReply();
    static bool killedWhileWriting(const QString& path, const std::function<bool(SendJournal&)>& work);
};

QStringList tst_sendJournal::intentLogs(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList({QStringLiteral("journal.sqlite-intent-*")}, QDir::Files);
}

QStringList tst_sendJournal::writerMarks(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList({QStringLiteral("journal.sqlite-writer*")}, QDir::Files);
}

// What the intent logs hold: records, each its size and then its bytes, up to a zero size.
qint64 tst_sendJournal::loggedBytes(const QTemporaryDir& dir) {
    qint64 total = 0;
    for (const QString& name : intentLogs(dir)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        qint64 at = 0;
        // Each record starts with a 4-byte big-endian size; reading stops at a zero size or when
        // no full size is left, so records of 10 and 6 bytes then a zero give at = 14, then 24.
        while (at + 4 <= bytes.size()) {
            const quint32 size = qFromBigEndian<quint32>(bytes.constData() + at);
            if (size == 0)
                break;
            at += 4 + size;
        }
        // Only the offset reached counts, so a log holding just a zero size adds 0.
        total += at;
    }
    return total;
}

JournalEntry tst_sendJournal::row(const QString& name, const QString& number, const QString& text,
                                  JournalOutcome outcome) {
    // Only name, number, text and outcome are set; every other field keeps its default.
    JournalEntry e;
    e.recipientName = name;
    e.recipientNumber = number;
    e.text = text;
    e.outcome = outcome;
    return e;
}

// A request with every field of a scheduled message's second of three parts.
JournalEntry tst_sendJournal::scheduledPart(const QString& name, const QString& number, const QString& text) {
    JournalEntry e = row(name, number, text);
    e.part = 2;
    e.parts = 3;
    e.costPerSms = 11;
    e.endpoint = QStringLiteral("http://127.0.0.1:1/sms");
    e.jobStart = QStringLiteral("01.01.2027 10:00");
    e.jobRule = QStringLiteral("0 10 * * *");
    return e;
}

// A writer in a process of its own does its work and is killed before it closes the journal.
bool tst_sendJournal::killedWhileWriting(const QString& path, const std::function<bool(SendJournal&)>& work) {
    // The child opens its own SendJournal, runs work, then kills itself so no destructor runs and
    // the journal is never closed; when work fails it exits with 1 instead.
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        SendJournal writer(path);
        if (!work(writer))
            ::_exit(1);
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    // True only when the child ended by a signal, so a failed fork or failed work gives false.
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status);
}

// The gateway's answer for a message it took.
GatewayPoster::Result tst_sendJournal::confirmedReply() {
    GatewayPoster::Result ok;
    ok.written = ok.complete = true;
    ok.status = 200;
    // The body is cp1252 bytes holding the success phrase GatewayReply matches, so classify takes
    // it as confirmed.
    ok.body = Cp1252::encode(QStringLiteral("Ihre SMS ") + GatewayReply::kSentPhrase);
    return ok;
}

void tst_sendJournal::recordsAndUpdatesARow() {
    QTemporaryDir dir;
    // The sub folder does not exist yet; record is expected to make it.
    SendJournal journal(dir.filePath(QStringLiteral("sub/journal.sqlite")));
    // Quotes, a semicolon and non-ASCII text must come back unchanged, so values are stored as
    // data, not as SQL text.
    JournalEntry e = scheduledPart(QStringLiteral("Müller"), QStringLiteral("00491701234567"),
                                   QStringLiteral("Grüße € 'x'; DROP"));
    e.runId = QStringLiteral("run-1");
    e.entryIndex = 7;
    // record returns the new row id above 0, and lastError says why when it fails.
    const qint64 id = journal.record(e);
    QVERIFY2(id > 0, qPrintable(journal.lastError()));
    auto back = journal.entry(id);
    QVERIFY(back);
    QCOMPARE(back->outcome, JournalOutcome::Pending);
    QCOMPARE(back->text, e.text);
    QCOMPARE(back->recipientName, e.recipientName);
    QCOMPARE(back->part, 2);
    QCOMPARE(back->parts, 3);
    QCOMPARE(back->costPerSms, 11);
    QCOMPARE(back->jobRule, e.jobRule);
    QCOMPARE(back->entryIndex, 7);
    // time was left empty, so record stamps the current time.
    QVERIFY(qAbs(back->time.secsTo(QDateTime::currentDateTime())) < 60);

    QVERIFY(journal.setOutcome(id, JournalOutcome::Confirmed, QStringLiteral("ok")));
    back = journal.entry(id);
    QCOMPARE(back->outcome, JournalOutcome::Confirmed);
    QCOMPARE(back->reply, QStringLiteral("ok"));
    QVERIFY(back->updated.isValid());
    // An id with no row gives false.
    QVERIFY(!journal.setOutcome(id + 100, JournalOutcome::Refused));
}

void tst_sendJournal::readerSeesWriterWithItsOwnConnection() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    SendJournal writer(path);
    SendJournal reader(path);
    // Each SendJournal has its own named database connection, so both can be open on one file at
    // once.
    QVERIFY(writer.connectionName() != reader.connectionName());
    // The reader opens before the writer writes and must still see later rows.
    QVERIFY(reader.open());
    QVERIFY(writer.record(row(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("eins"))) > 0);
    QCOMPARE(reader.entries().size(), 1);
    QVERIFY(writer.record(row(QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("zwei"))) > 0);
    const QList<JournalEntry> all = reader.entries();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.first().text, QStringLiteral("zwei")); // newest first
}

void tst_sendJournal::filters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("fromDaysAgo"); // -1: open
    QTest::addColumn<int>("toDaysAgo");
    QTest::addColumn<QString>("outcome"); // "" = any
    QTest::addColumn<QStringList>("expected");
    const QString any;
    // Rows come newest recorded first, not sorted by time: the row three days old was added last
    // and leads, and the same-day rows follow in reverse order of recording.
    QTest::newRow("nothing") << any << any << -1 << -1 << any
                             << QStringList{"mit Leerzeichen", "heute",  "50% Rabatt", "gestern",
                                            "vor zehn Tagen",  "wartet", "unterwegs"};
    // Text matching ignores case: "tag" finds "Tagen".
    QTest::newRow("text") << QStringLiteral("tag") << any << -1 << -1 << any << QStringList{"vor zehn Tagen"};
    // The text filter searches the recipient name as well.
    QTest::newRow("name") << QStringLiteral("Schmidt") << any << -1 << -1 << any << QStringList{"gestern"};
    // Percent and underscore match only themselves, not as LIKE wildcards.
    QTest::newRow("percent is no wildcard")
        << QStringLiteral("0%") << any << -1 << -1 << any << QStringList{"50% Rabatt"};
    QTest::newRow("underscore is no wildcard")
        << QStringLiteral("_") << any << -1 << -1 << any << QStringList{};
    // SQL in the filter is only searched for as text and matches nothing.
    QTest::newRow("quote") << QStringLiteral("' OR 1=1 --") << any << -1 << -1 << any << QStringList{};
    // "0172" finds numbers stored as 0049172..., so a leading 0 matches 0049.
    QTest::newRow("number") << any << QStringLiteral("0172") << -1 << -1 << any
                            << QStringList{"gestern", "vor zehn Tagen"};
    // From yesterday includes today; the row three days old is left out.
    QTest::newRow("from yesterday") << any << any << 1 << -1 << any
                                    << QStringList{"heute", "50% Rabatt", "gestern"};
    QTest::newRow("only yesterday") << any << any << 1 << 1 << any << QStringList{"gestern"};
    // The to bound keeps rows of that day and older and leaves out newer ones.
    QTest::newRow("up to five days ago")
        << any << any << -1 << 5 << any << QStringList{"vor zehn Tagen", "wartet", "unterwegs"};
    // A single outcome key selects only rows with that outcome.
    QTest::newRow("outcome") << any << any << -1 << -1 << QStringLiteral("refused") << QStringList{"gestern"};
    // "ausstehend": on the wire, or queued behind the request on the wire.
    QTest::newRow("waiting") << any << any << -1 << -1 << QStringLiteral("pending")
                             << QStringList{"wartet", "unterwegs"};
    // A number is found however it is written: blanks, "+49", "0049" or the leading "0".
    QTest::newRow("number with blanks")
        << any << QStringLiteral(" 0 172 ") << -1 << -1 << any << QStringList{"gestern", "vor zehn Tagen"};
    QTest::newRow("whole national number")
        << any << QStringLiteral("0170 2") << -1 << -1 << any << QStringList{"heute"};
    // "+49 170 1" finds the number ending 01 but not the one ending 02.
    QTest::newRow("+49") << any << QStringLiteral("+49 170 1") << -1 << -1 << any
                         << QStringList{"50% Rabatt"};
    QTest::newRow("0049 with separators")
        << any << QStringLiteral("0049-170/2") << -1 << -1 << any << QStringList{"heute"};
    QTest::newRow("stored with blanks and +")
        << any << QStringLiteral("0160 55") << -1 << -1 << any << QStringList{"mit Leerzeichen"};
    QTest::newRow("all together") << QStringLiteral("e") << QStringLiteral("0170") << 0 << 0
                                  << QStringLiteral("confirmed") << QStringList{"heute"};
}

void tst_sendJournal::filters() {
    QFETCH(QString, text);
    QFETCH(QString, number);
    QFETCH(int, fromDaysAgo);
    QFETCH(int, toDaysAgo);
    QFETCH(QString, outcome);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    SendJournal journal(dir.filePath(QStringLiteral("journal.sqlite")));
    const QDateTime now = QDateTime::currentDateTime();
    // Each row gets noon of its day, so day filters never depend on the hour the test runs; secs
    // orders rows of one day.
    auto add = [&](const QString& name, const QString& nr, const QString& t, int daysAgo, JournalOutcome o,
                   int secs) {
        JournalEntry e = row(name, nr, t, o);
        e.time = QDateTime(now.date().addDays(-daysAgo), QTime(12, 0, secs));
        QVERIFY(journal.record(e) > 0);
    };
    add(QStringLiteral("Unterwegs"), QStringLiteral("00491801"), QStringLiteral("unterwegs"), 20,
        JournalOutcome::Pending, 0);
    add(QStringLiteral("Wartend"), QStringLiteral("00491802"), QStringLiteral("wartet"), 20,
        JournalOutcome::Queued, 1);
    add(QStringLiteral("Alt"), QStringLiteral("00491721"), QStringLiteral("vor zehn Tagen"), 10,
        JournalOutcome::Confirmed, 0);
    add(QStringLiteral("Schmidt"), QStringLiteral("00491722"), QStringLiteral("gestern"), 1,
        JournalOutcome::Refused, 0);
    add(QStringLiteral("Neu"), QStringLiteral("00491701"), QStringLiteral("50% Rabatt"), 0,
        JournalOutcome::Unknown, 1);
    add(QStringLiteral("Neu"), QStringLiteral("00491702"), QStringLiteral("heute"), 0,
        JournalOutcome::Confirmed, 2);
    add(QStringLiteral("Import"), QStringLiteral("+49 160 55"), QStringLiteral("mit Leerzeichen"), 3,
        JournalOutcome::NotSent, 0);

    JournalFilter f;
    f.text = text;
    f.number = number;
    // A negative column leaves the bound unset.
    if (fromDaysAgo >= 0)
        f.from = now.date().addDays(-fromDaysAgo);
    if (toDaysAgo >= 0)
        f.to = now.date().addDays(-toDaysAgo);
    if (!outcome.isEmpty())
        f.outcome = JournalOutcomes::fromKey(outcome);
    QStringList texts;
    for (const JournalEntry& e : journal.entries(f))
        texts << e.text;
    QCOMPARE(texts, expected);
    // count must agree with the number of rows entries returns for the same filter.
    QCOMPARE(journal.count(f), qint64(expected.size()));
}

void tst_sendJournal::classifiesGatewayResults_data() {
    // Columns: how far the request got, the HTTP status, body bytes and whether the body was too
    // large, then the outcome key and reply text expected.
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("tooLarge");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("reply");
    // The reply is decoded from cp1252 and its messages are joined again with "; ".
    QTest::newRow("success") << true << true << 200
                             << QByteArray("Ihre SMS wurde erfolgreich an das Gateway \xfc"
                                           "bermittelt.;Guthaben: 5")
                             << false << "confirmed"
                             << QStringLiteral(
                                    "Ihre SMS wurde erfolgreich an das Gateway übermittelt.; Guthaben: 5");
    // The job-created phrase confirms just as the sent phrase does.
    QTest::newRow("job created") << true << true << 200 << QByteArray("Der Auftrag wurde angelegt.") << false
                                 << "confirmed" << QStringLiteral("Der Auftrag wurde angelegt.");
    // Any other readable answer with status 200 is a refusal.
    QTest::newRow("refusal") << true << true << 200 << QByteArray("Falsches Passwort") << false << "refused"
                             << QStringLiteral("Falsches Passwort");
    // A body of only blanks and line breaks is unknown, with a fixed text.
    QTest::newRow("empty answer") << true << true << 200 << QByteArray(" \r\n") << false << "unknown"
                                  << QStringLiteral("Das SMS Gateway hat eine leere Antwort gesendet.");
    // The length 15 keeps the bytes after the NUL; control bytes make the answer unreadable, so
    // unknown.
    QTest::newRow("control bytes") << true << true << 200 << QByteArray("Fehler\x07\x00 im\x1b[2J", 15)
                                   << false << "unknown"
                                   << QStringLiteral("Das SMS Gateway hat eine unlesbare Antwort gesendet.");
    // An HTML page, or an answer without any letter, is unreadable too.
    QTest::newRow("a page, not an answer")
        << true << true << 200 << QByteArray("<html><body>Anmeldung am WLAN</body></html>") << false
        << "unknown" << QStringLiteral("Das SMS Gateway hat eine unlesbare Antwort gesendet.");
    QTest::newRow("no letter") << true << true << 200 << QByteArray("0;-1") << false << "unknown"
                               << QStringLiteral("Das SMS Gateway hat eine unlesbare Antwort gesendet.");
    // Control bytes are dropped when the rest holds the success phrase.
    QTest::newRow("success among control bytes")
        << true << true << 200
        << QByteArray("Ihre SMS\x07 wurde erfolgreich an das Gateway \xfc"
                      "bermittelt.\x01")
        << false << "confirmed" << QStringLiteral("Ihre SMS wurde erfolgreich an das Gateway übermittelt.");
    // A 4xx status is refused and a 5xx unknown, each with "HTTP" and the code as reply.
    QTest::newRow("client error") << true << true << 404 << QByteArray() << false << "refused"
                                  << QStringLiteral("HTTP 404");
    QTest::newRow("server error") << true << true << 503 << QByteArray() << false << "unknown"
                                  << QStringLiteral("HTTP 503");
    // Too large or incomplete is unknown and a request never written is notsent; either way the
    // reply is the result's error text.
    QTest::newRow("too large") << true << true << 200 << QByteArray() << true << "unknown"
                               << QStringLiteral("gross");
    QTest::newRow("no reply") << true << false << 0 << QByteArray() << false << "unknown"
                              << QStringLiteral("gross");
    QTest::newRow("no connection") << false << false << 0 << QByteArray() << false << "notsent"
                                   << QStringLiteral("gross");
}

void tst_sendJournal::classifiesGatewayResults() {
    QFETCH(bool, written);
    QFETCH(bool, complete);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, tooLarge);
    QFETCH(QString, outcome);
    QFETCH(QString, reply);
    GatewayPoster::Result r;
    r.written = written;
    r.complete = complete;
    r.status = status;
    r.body = body;
    r.tooLarge = tooLarge;
    // The error is set only where the rows expect it as the reply.
    if (!complete || tooLarge)
        r.error = QStringLiteral("gross");
    const JournalRecorder::Classified c = JournalRecorder::classify(r);
    QCOMPARE(JournalOutcomes::key(c.outcome), outcome);
    QCOMPARE(c.reply, reply);
}

void tst_sendJournal::resumeStates_data() {
    // rows: "entry:part/parts:outcome", oldest first
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("states"); // per entry 0..3: N(ot posted), D(one), U(nknown)
    // With no rows every entry counts as not posted.
    QTest::newRow("none") << QStringList{} << "NNNN";
    // Confirmed and refused count as done, unknown and pending as unknown.
    QTest::newRow("each kind") << QStringList{"0:1/1:confirmed", "1:1/1:refused", "2:1/1:unknown",
                                              "3:1/1:pending"}
                               << "DDUU";
    // The notsent row leaves entry 0 not posted, and the row keyed drop leaves entry 1 done.
    QTest::newRow("dropped from queue") << QStringList{"0:1/1:notsent", "1:1/1:drop"} << "NDNN";
    // A message of several parts is done only when every part has a finished outcome; a missing or
    // notsent part leaves it unknown.
    QTest::newRow("parts, one missing") << QStringList{"0:1/2:confirmed"} << "UNNN";
    QTest::newRow("parts, second not sent") << QStringList{"0:1/2:confirmed", "0:2/2:notsent"} << "UNNN";
    QTest::newRow("parts, all") << QStringList{"0:1/2:confirmed", "0:2/2:refused"} << "DNNN";
    // The newest row of an entry decides: a later confirmed row outweighs an earlier notsent or
    // unknown one.
    QTest::newRow("sent again after no connection")
        << QStringList{"1:1/1:notsent", "1:1/1:confirmed"} << "NDNN";
    QTest::newRow("unknown, resent and confirmed")
        << QStringList{"2:1/1:unknown", "2:1/1:confirmed"} << "NNDN";
}

void tst_sendJournal::resumeStates() {
    QFETCH(QStringList, rows);
    QFETCH(QString, states);
    QList<JournalEntry> entries;
    qint64 id = 0;
    for (const QString& r : rows) {
        const QStringList f = r.split(u':');
        const QStringList p = f.at(1).split(u'/');
        JournalEntry e;
        // Ids rise in list order, so later rows count as newer.
        e.id = ++id;
        e.entryIndex = f.at(0).toInt();
        e.part = p.at(0).toInt();
        e.parts = p.at(1).toInt();
        e.outcome = JournalOutcomes::fromKey(f.at(2));
        entries << e;
    }
    const BulkResume resume(entries);
    QString got;
    for (int i = 0; i < 4; ++i) {
        const BulkResume::State s = resume.state(i);
        got += s == BulkResume::State::Done ? u'D' : s == BulkResume::State::Unknown ? u'U' : u'N';
    }
    QCOMPARE(got, states);
    // count over the first four entries must agree with the letters built above.
    QCOMPARE(resume.count(BulkResume::State::Unknown, 4), int(states.count(u'U')));
}

void tst_sendJournal::openRunIsFoundByListKeyUntilClosed() {
    QTemporaryDir dir;
    SendJournal journal(dir.filePath(QStringLiteral("journal.sqlite")));
    JournalRun run;
    run.runId = QStringLiteral("r1");
    run.listKey = QStringLiteral("/a.msms|abc");
    run.textTemplate = QStringLiteral("Hallo %name%");
    run.entryCount = 3;
    QVERIFY(journal.beginRun(run));
    JournalEntry e = row(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("Hallo A"));
    e.runId = run.runId;
    e.entryIndex = 0;
    QVERIFY(journal.record(e) > 0);
    // A different key finds nothing.
    QVERIFY(!journal.openRunFor(QStringLiteral("/b.msms|abc")));
    const auto found = journal.openRunFor(run.listKey);
    QVERIFY(found);
    QCOMPARE(found->runId, run.runId);
    QCOMPARE(found->textTemplate, run.textTemplate);
    QCOMPARE(found->entryCount, 3);
    // runEntries returns the rows recorded with the run's id.
    QCOMPARE(journal.runEntries(run.runId).size(), 1);
    QVERIFY(journal.closeRun(run.runId));
    // Once closed, the run is no longer found by its key.
    QVERIFY(!journal.openRunFor(run.listKey));
}

void tst_sendJournal::listKeyChangesWithTheList() {
    const QList<MultiSmsEntry> list = {{1, "A", "0170", "x", ""}, {2, "B", "0171", "", "y"}};
    const QString key = BulkResume::listKey(QStringLiteral("/tmp/a.msms"), list);
    QList<MultiSmsEntry> sameOtherIds = list;
    sameOtherIds[0].id = 9;
    // Ids do not enter the key.
    QCOMPARE(BulkResume::listKey(QStringLiteral("/tmp/a.msms"), sameOtherIds), key);
    // The path and the field contents do.
    QVERIFY(BulkResume::listKey(QStringLiteral("/tmp/b.msms"), list) != key);
    QList<MultiSmsEntry> edited = list;
    edited[1].frei2 = QStringLiteral("z");
    QVERIFY(BulkResume::listKey(QStringLiteral("/tmp/a.msms"), edited) != key);
    QList<MultiSmsEntry> shifted = {{1, "A", "0170", "x", "B"}, {2, "", "0171", "", "y"}};
    // Moving "B" from one field to the next changes the key though the joined text is the same, so
    // field boundaries count.
    QVERIFY(BulkResume::listKey(QStringLiteral("/tmp/a.msms"), shifted) != key);
}

void tst_sendJournal::unwritableFolderFailsQuietlyAndSaysSoOnce() {
    // A file where the folder should be: no folder can be made there, not even by root.
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("data"));
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The journal path lies below a file, so opening can never succeed.
    JournalRecorder recorder(blocker + QStringLiteral("/velmora/journal.sqlite"));
    QSignalSpy failed(&recorder, &JournalRecorder::writeFailed);
    // recordRequest gives 0 when nothing could be written; two failures and a result for an id
    // that has no row raise writeFailed only once, with a message.
    QCOMPARE(recorder.recordRequest(row(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("x"))), 0);
    QCOMPARE(recorder.recordRequest(row(QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("y"))), 0);
    recorder.requestEnded(1, GatewayPoster::Result());
    QCOMPARE(failed.size(), 1);
    QVERIFY(!failed.first().first().toString().isEmpty());
}

void tst_sendJournal::outcomeWrittenWithNextRowOrWhenLoopTurns() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    SendJournal reader(path);
    JournalRecorder recorder(path);
    // A single send is recorded at once, so its id is valid right away.
    const qint64 first =
        recorder.recordRequest(row(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("x")));
    QVERIFY(first > 0);
    // The outcome is staged here, not yet written.
    recorder.requestEnded(first, confirmedReply());
    // A bulk run's next request follows at once: one commit carries both.
    const qint64 second =
        recorder.recordRequest(row(QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("y")));
    // The reader sees the confirmed outcome right after the second recordRequest, without the
    // event loop running.
    QCOMPARE(reader.entry(first)->outcome, JournalOutcome::Confirmed);
    // Written but not complete: the request went out and no reply came, which is judged unknown.
    GatewayPoster::Result lost;
    lost.written = true;
    recorder.requestEnded(second, lost);
    // With no next row the outcome still waits, and QTRY_COMPARE runs the event loop until the
    // recorder writes it there.
    QCOMPARE(reader.entry(second)->outcome, JournalOutcome::Pending);
    QTRY_COMPARE(reader.entry(second)->outcome, JournalOutcome::Unknown);
}

void tst_sendJournal::bulkRowsReachOtherReadersSoonAndInTheirRun() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    SendJournal reader(path);
    SendJournal other(path);
    {
        JournalRecorder recorder(path);
        // recordBulkRequest hands out an id at once and leaves the row for a later batch.
        QVERIFY(recorder.recordBulkRequest(
                    row(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("x"))) > 0);
        // Another writer's row lands above the ids the bulk writer has taken; the run begun
        // afterwards must still find the bulk writer's next rows.
        QVERIFY(other.record(row(QStringLiteral("S"), QStringLiteral("9"), QStringLiteral("einzeln"))) > 0);
        JournalRun run;
        run.runId = QStringLiteral("lauf");
        run.listKey = QStringLiteral("liste");
        QVERIFY(recorder.journal().beginRun(run));
        JournalEntry e = row(QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("y"));
        e.runId = run.runId;
        const qint64 first = recorder.recordBulkRequest(e);
        recorder.requestEnded(first, confirmedReply());
        e.recipientName = QStringLiteral("C");
        const qint64 second = recorder.recordBulkRequest(e);
        QVERIFY(first > 0 && second > first);
        // The bulk rows reach another reader only once the event loop lets the batch run.
        QTRY_COMPARE(reader.runEntries(run.runId).size(), 2);
        QCOMPARE(reader.entry(first)->outcome, JournalOutcome::Confirmed);
        QCOMPARE(reader.entry(second)->outcome, JournalOutcome::Pending);
        // One intent log exists while the recorder lives.
        QCOMPARE(intentLogs(dir).size(), 1);
    }
    // Destroying the recorder commits what was left, so A, S and both run rows make four.
    QCOMPARE(reader.entries().size(), 4);
    QCOMPARE(intentLogs(dir), QStringList()); // all in the journal: nothing to take over
}

void tst_sendJournal::requestsOfAKilledWriterAreTakenOver() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    SendJournal living(path);
    // The living writer's intent stays in its log, uncommitted.
    QVERIFY(living.recordIntent(row(QStringLiteral("L"), QStringLiteral("9"), QStringLiteral("lebt"))) > 0);
    QVERIFY(killedWhileWriting(path, [](SendJournal& writer) {
        const qint64 a =
            writer.recordIntent(row(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("bestätigt")));
        // A batch committed while the first request is on the wire.
        if (!writer.commitIntents())
            return false;
        // Staged after the commit, this outcome exists only in the killed writer's log.
        writer.stageOutcome({a, JournalOutcome::Confirmed, QStringLiteral("ok"), QDateTime()});
        writer.recordIntent(row(QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("unterwegs")));
        return true;
    }));
    // Both the living and the killed writer left a log.
    QCOMPARE(intentLogs(dir).size(), 2);

    // The killed writer's requests become rows: the one it heard back from with its outcome,
    // the one on the wire of unclear fate. The living writer's log stays its own.
    SendJournal reader(path);
    const QList<JournalEntry> rows = reader.entries();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).text, QStringLiteral("unterwegs"));
    QCOMPARE(rows.at(0).outcome, JournalOutcome::Unknown);
    QCOMPARE(rows.at(0).reply, SendJournal::writerGoneText());
    QCOMPARE(rows.at(1).text, QStringLiteral("bestätigt"));
    QCOMPARE(rows.at(1).outcome, JournalOutcome::Confirmed);
    QCOMPARE(rows.at(1).reply, QStringLiteral("ok"));
    QCOMPARE(intentLogs(dir).size(), 1);
    // The living writer commits its own log later, giving the third row.
    QVERIFY(living.commitIntents());
    QCOMPARE(reader.entries().size(), 3);
}

void tst_sendJournal::queuedRequestOfAKilledWriter_data() {
    QTest::addColumn<bool>("marked");    // it was about to be written when the writer was killed
    QTest::addColumn<bool>("committed"); // its row was in the journal before the kill
    QTest::addColumn<JournalOutcome>("outcome");
    QTest::newRow("waiting in the queue") << false << false << JournalOutcome::NotSent;
    QTest::newRow("waiting in the queue, row committed") << false << true << JournalOutcome::NotSent;
    QTest::newRow("being written") << true << false << JournalOutcome::Unknown;
    QTest::newRow("being written, row committed before") << true << true << JournalOutcome::Unknown;
}

// A request that waited behind the one on the wire never went out; one that was being written
// may have.
void tst_sendJournal::queuedRequestOfAKilledWriter() {
    QFETCH(bool, marked);
    QFETCH(bool, committed);
    QFETCH(JournalOutcome, outcome);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    QVERIFY(killedWhileWriting(path, [&](SendJournal& writer) {
        const qint64 id = writer.recordIntent(
            row(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("wartet"), JournalOutcome::Queued));
        // Short-circuit: it commits only for committed rows and marks only for marked ones, and
        // each step must succeed for the child to reach the kill.
        return id > 0 && (!committed || writer.commitIntents()) && (!marked || writer.markWriting(id));
    }));

    SendJournal reader(path);
    const QList<JournalEntry> rows = reader.entries();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).outcome, outcome);
    // A queued request of a killed writer becomes NotSent with a fixed text, one marked as being
    // written becomes Unknown.
    QCOMPARE(rows.at(0).reply,
             outcome == JournalOutcome::Unknown
                 ? SendJournal::writerGoneText()
                 : QStringLiteral("Das Programm wurde beendet, bevor die Nachricht abgeschickt wurde."));
}

// The intent log is written by hand and read by QDataStream: every field, texts beyond Latin-1,
// an empty and a missing text, and an outcome staged after it, must come back as recorded.
void tst_sendJournal::killedWritersRequestKeepsEveryField() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    JournalEntry e = scheduledPart(QStringLiteral("Jürgen Weiß"), QStringLiteral("00491701234567"),
                                   QStringLiteral("Grüße, 5 € — 👍\r\nZeile 2"));
    // UTC with milliseconds, which must come back exactly.
    e.time = QDateTime(QDate(2027, 3, 4), QTime(5, 6, 7, 89), QTimeZone::utc());
    e.jobEnd = QLatin1String("");
    e.runId = QStringLiteral("run-ä");
    // An index above 65535.
    e.entryIndex = 70000;
    QVERIFY(killedWhileWriting(path, [&e](SendJournal& writer) {
        const qint64 first = writer.recordIntent(e);
        // The staged outcome carries its own update time, which must come back as updated.
        writer.stageOutcome({first, JournalOutcome::Refused, QStringLiteral("Nummer ungültig ©"),
                             QDateTime(QDate(2027, 3, 4), QTime(5, 6, 8, 1), QTimeZone::utc())});
        // The second intent gets no outcome, so it comes back unknown.
        writer.recordIntent(row(QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("zwei")));
        return true;
    }));

    SendJournal reader(path);
    const QList<JournalEntry> rows = reader.entries();
    QCOMPARE(rows.size(), 2);
    // Newest first, so the first intent is at index 1.
    const JournalEntry& back = rows.at(1);
    QCOMPARE(back.recipientName, e.recipientName);
    QCOMPARE(back.recipientNumber, e.recipientNumber);
    QCOMPARE(back.text, e.text);
    QCOMPARE(back.time, e.time);
    QCOMPARE(back.part, 2);
    QCOMPARE(back.parts, 3);
    QCOMPARE(back.costPerSms, 11);
    QCOMPARE(back.endpoint, e.endpoint);
    QCOMPARE(back.jobStart, e.jobStart);
    QCOMPARE(back.jobRule, e.jobRule);
    QCOMPARE(back.jobEnd, QString());
    QCOMPARE(back.runId, e.runId);
    QCOMPARE(back.entryIndex, 70000);
    QCOMPARE(back.outcome, JournalOutcome::Refused);
    QCOMPARE(back.reply, QStringLiteral("Nummer ungültig ©"));
    QCOMPARE(back.updated, QDateTime(QDate(2027, 3, 4), QTime(5, 6, 8, 1), QTimeZone::utc()));
    QCOMPARE(rows.at(0).text, QStringLiteral("zwei"));
    QCOMPARE(rows.at(0).outcome, JournalOutcome::Unknown);
}

void tst_sendJournal::rowsOfAWriterThatIsGoneBecomeUnknown_data() {
    QTest::addColumn<QString>("writes"); // "request", "outcome" (set before the end), "bulk" (committed)
    QTest::addColumn<QString>("end");    // "killed" or "ended" (closed the journal and exited)
    QTest::addColumn<QString>("outcome");
    QTest::newRow("single send, killed") << "request"
                                         << "killed"
                                         << "unknown";
    QTest::newRow("single send, program ended") << "request"
                                                << "ended"
                                                << "unknown";
    QTest::newRow("bulk rows committed, killed") << "bulk"
                                                 << "killed"
                                                 << "unknown";
    QTest::newRow("outcome known before the end") << "outcome"
                                                  << "killed"
                                                  << "confirmed";
}

// A row whose writer is gone will hear of no outcome: the next program to open the journal
// marks it unknown. While that writer lives, in this process or another one, its row waits.
void tst_sendJournal::rowsOfAWriterThatIsGoneBecomeUnknown() {
    QFETCH(QString, writes);
    QFETCH(QString, end);
    QFETCH(QString, outcome);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    SendJournal living(path);
    // A row of a writer that stays alive in this process.
    QVERIFY(living.record(row(QStringLiteral("L"), QStringLiteral("9"), QStringLiteral("lebt"))) > 0);
    // ready lets the child say its writes are done; hold gives a child that is to be killed a read
    // that never returns, since nothing is written to it.
    int ready[2];
    int hold[2];
    QVERIFY(::pipe(ready) == 0 && ::pipe(hold) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        {
            SendJournal writer(path);
            const JournalEntry e = row(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("andere"));
            // Bulk rows go through an intent and a commit, the others through record.
            const qint64 id = writes == QLatin1String("bulk") ? writer.recordIntent(e) : writer.record(e);
            if (id <= 0 || (writes == QLatin1String("bulk") && !writer.commitIntents()) ||
                (writes == QLatin1String("outcome") &&
                 !writer.setOutcome(id, JournalOutcome::Confirmed, QStringLiteral("ok"))))
                ::_exit(1);
            // Any failure exits with 1 before the byte is sent, so the parent's read of ready sees
            // end of file and the test fails.
            char c = 1;
            if (::write(ready[1], &c, 1) != 1)
                ::_exit(1);
            if (end == QLatin1String("killed"))
                (void)!::read(hold[0], &c, 1); // until it is killed
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
    // While the child lives its row must keep the state it wrote.
    const QString waiting =
        writes == QLatin1String("outcome") ? QStringLiteral("confirmed") : QStringLiteral("pending");
    int status = 0;
    if (end == QLatin1String("killed")) {
        {
            // This reader opens while the writer lives and must leave its row alone; it is closed
            // before the kill.
            SendJournal reader(path);
            QCOMPARE(JournalOutcomes::key(reader.entries().first().outcome), waiting);
        }
        ::kill(child, SIGKILL);
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
    } else {
        // The child's SendJournal went out of scope and closed before exit 0, yet its row must
        // still become unknown.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ::close(ready[0]);
    ::close(hold[0]);
    ::close(hold[1]);

    // Only now, with the writer gone, is its row judged.
    SendJournal reader(path);
    const QList<JournalEntry> rows = reader.entries();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(JournalOutcomes::key(rows.at(0).outcome), outcome);
    if (outcome == QLatin1String("unknown"))
        QCOMPARE(rows.at(0).reply, SendJournal::writerGoneText());
    // The living writer's row stays pending.
    QCOMPARE(rows.at(1).outcome, JournalOutcome::Pending);
    // The gone writer's mark went with it; the living one's stays.
    QCOMPARE(writerMarks(dir).size(), 1);
}

// A journal an earlier version wrote, whose rows say nothing of their writers: it takes the
// new column, its rows left waiting become unknown, and finished rows stay as they are.
void tst_sendJournal::journalOfTheEarlierVersionIsTakenOn() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    {
        // Builds a journal of user_version 1 through a connection of its own, whose messages table
        // has no column naming the writer.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("earlier"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const char* sql :
             {"CREATE TABLE messages (id INTEGER PRIMARY KEY AUTOINCREMENT, created TEXT NOT NULL, updated "
              "TEXT, "
              "recipient_name TEXT NOT NULL DEFAULT '', recipient_number TEXT NOT NULL DEFAULT '', "
              "text TEXT NOT NULL DEFAULT '', part INTEGER NOT NULL DEFAULT 1, parts INTEGER NOT NULL "
              "DEFAULT 1, "
              "cost_per_sms INTEGER NOT NULL DEFAULT 0, endpoint TEXT NOT NULL DEFAULT '', "
              "job_start TEXT NOT NULL DEFAULT '', job_rule TEXT NOT NULL DEFAULT '', "
              "job_end TEXT NOT NULL DEFAULT '', run_id TEXT NOT NULL DEFAULT '', "
              "entry_index INTEGER NOT NULL DEFAULT -1, outcome TEXT NOT NULL, reply TEXT NOT NULL DEFAULT "
              "'')",
              "CREATE TABLE runs (run_id TEXT PRIMARY KEY, list_key TEXT NOT NULL, template TEXT NOT NULL "
              "DEFAULT '', entry_count INTEGER NOT NULL DEFAULT 0, started TEXT NOT NULL, closed INTEGER NOT "
              "NULL "
              "DEFAULT 0, first_id INTEGER NOT NULL DEFAULT 0)",
              "CREATE INDEX runs_list ON runs (list_key, closed)", "PRAGMA user_version = 1",
              "INSERT INTO messages (created, text, outcome, reply) VALUES "
              "('2026-12-01T10:00:00.000Z', 'alt bestätigt', 'confirmed', 'ok')",
              "INSERT INTO messages (created, text, outcome) VALUES ('2026-12-01T10:00:01.000Z', 'alt "
              "offen', "
              "'pending')"})
            QVERIFY2(q.exec(QString::fromUtf8(sql)), qPrintable(q.lastError().text()));
        // The query and the connection are dropped before removeDatabase so Qt finds the
        // connection unused.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("earlier"));

    // Opening converts the file: the pending row turns unknown, the confirmed one stays.
    SendJournal journal(path);
    QList<JournalEntry> rows = journal.entries();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).outcome, JournalOutcome::Unknown);
    QCOMPARE(rows.at(0).reply, SendJournal::writerGoneText());
    QCOMPARE(rows.at(1).outcome, JournalOutcome::Confirmed);
    QCOMPARE(rows.at(1).reply, QStringLiteral("ok"));
    // The converted file takes new rows, read back as pending by a fresh connection.
    const qint64 id = journal.record(row(QStringLiteral("N"), QStringLiteral("1"), QStringLiteral("neu")));
    QVERIFY2(id > 0, qPrintable(journal.lastError()));
    SendJournal again(path);
    QCOMPARE(again.entries().size(), 3);
    QCOMPARE(again.entry(id)->outcome, JournalOutcome::Pending);
}

QTEST_GUILESS_MAIN(tst_sendJournal)
#include "tst_sendJournal.moc"

void tst_sendJournal::batchOfAnotherThreadKeepsOrderAndIsTriedAgainWhenLocked() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    // The reader opens before any write.
    SendJournal reader(path);
    QVERIFY(reader.open());
    SendJournal writer(path);
    const qint64 a = writer.recordIntent(row(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("a")));
    QVERIFY(a > 0);
    // An outcome that comes while its row is with the batch writer still reaches the row.
    QVERIFY(writer.commitIntentsInBackground());
    writer.stageOutcome({a, JournalOutcome::Confirmed, QStringLiteral("ok"), QDateTime()});
    // commitIntents writes the outcome onto the row once the batch is in.
    QVERIFY(writer.commitIntents());
    QCOMPARE(reader.entry(a)->outcome, JournalOutcome::Confirmed);
    QCOMPARE(intentLogs(dir).size(), 1);
    // The log file remains but holds no record.
    QCOMPARE(loggedBytes(dir), 0);

    // Another program holds the file longer than a writer waits: the batch fails and says so
    // once, nothing of it is lost, and it goes in with a later batch once the file is free.
    JournalRecorder recorder(path);
    QSignalSpy failed(&recorder, &JournalRecorder::writeFailed);
    // A plain connection of its own stands for another program.
    QSqlDatabase blocker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("blocker"));
    blocker.setDatabaseName(path);
    QVERIFY(blocker.open());
    auto hold = std::make_unique<QSqlQuery>(blocker);
    // Its ids are taken before the file is held.
    QVERIFY(recorder.recordBulkRequest(row(QStringLiteral("V"), QStringLiteral("3"), QStringLiteral("v"))) >
            a);
    // commit pushes V before the lock, so only B waits.
    recorder.commit();
    // BEGIN IMMEDIATE takes SQLite's write lock, which the batch for B cannot get in time.
    QVERIFY(hold->exec(QStringLiteral("BEGIN IMMEDIATE")));
    const qint64 b =
        recorder.recordBulkRequest(row(QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("b")));
    QVERIFY(b > a);
    QTRY_COMPARE(failed.size(), 1);
    // B's record stays in the intent log while the file is held.
    QVERIFY(loggedBytes(dir) > 0);
    QVERIFY(hold->exec(QStringLiteral("ROLLBACK")));
    // Query, connection and named database are released in that order before removeDatabase.
    hold.reset();
    blocker.close();
    blocker = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("blocker"));
    // No further call is made: the recorder tries again on its own.
    QTRY_VERIFY(reader.entry(b).has_value());
    QCOMPARE(reader.entry(b)->recipientName, QStringLiteral("B"));
    // The retry raised no second writeFailed.
    QCOMPARE(failed.size(), 1);
}

void tst_sendJournal::filesAreTheUsersOnly_data() {
    QTest::addColumn<bool>("leftOpen"); // a journal of an earlier version: 0644 in a 0755 folder
    QTest::newRow("new journal") << false;
    QTest::newRow("journal left open by an earlier version") << true;
}

// Whom the user wrote what stays the user's: the folder 0700, the database, its -wal and -shm
// and a bulk run's intent log 0600, and another local user reads none of them.
void tst_sendJournal::filesAreTheUsersOnly() {
    QFETCH(bool, leftOpen);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data/velmora"));
    const QString path = folder + QStringLiteral("/journal.sqlite");
    if (leftOpen) {
        // The journal is made first, then loosened to 0644 in a 0755 folder.
        QVERIFY(QDir().mkpath(folder));
        {
            SendJournal earlier(path);
            QVERIFY(earlier.record(row(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("alt"))) > 0);
        }
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
    }
    // Mode bits including setuid, setgid and sticky, or -1 when stat fails.
    auto mode = [](const QString& file) {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    JournalRecorder recorder(path);
    // A bulk request, so that an intent log exists to be checked.
    QVERIFY(recorder.recordBulkRequest(
                row(QStringLiteral("Anna"), QStringLiteral("1"), QStringLiteral("vertraulich"))) > 0);
    const QStringList logs = QDir(folder).entryList({QStringLiteral("journal.sqlite-intent-*")}, QDir::Files);
    QCOMPARE(logs.size(), 1);
    // The folder is 0700 even when it was 0755 before.
    QCOMPARE(mode(folder), 0700);
    const QStringList files{path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm"),
                            QDir(folder).filePath(logs.first())};
    for (const QString& file : files)
        QVERIFY2(mode(file) == 0600, qPrintable(QStringLiteral("%1: %2").arg(file).arg(mode(file), 0, 8)));

    QString why;
    // Skipped where no other account can run the checks; why says what is missing.
    if (!OtherUser::available(&why))
        QSKIP(qPrintable(why));
    // Everything around the journal's folder is open, as a home folder often is.
    for (const QString& around : {dir.path(), dir.filePath(QStringLiteral("data"))})
        QVERIFY(::chmod(QFile::encodeName(around).constData(), 0755) == 0);
    // ls as the other user must fail while the folder is 0700.
    QVERIFY(OtherUser::run({QStringLiteral("ls"), folder}) != 0);
    // And each file on its own, were the folder opened.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0711) == 0);
    QFile open(QDir(folder).filePath(QStringLiteral("open.txt")));
    QVERIFY(open.open(QIODevice::WriteOnly));
    open.close();
    // A file readable by others proves the other user reaches into this folder, so the failures
    // below come from the journal files' modes.
    QVERIFY(open.setPermissions(open.permissions() | QFileDevice::ReadOther));
    QCOMPARE(OtherUser::run({QStringLiteral("cat"), open.fileName()}), 0); // the check can see
    for (const QString& file : files)
        QVERIFY2(OtherUser::run({QStringLiteral("cat"), file}) != 0, qPrintable(file));
}

void tst_sendJournal::csvFieldsNeverBecomeFormulas_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("field"); // as written between the separators
    // Each field is put in double quotes with inner quotes doubled, and a value starting with =,
    // +, -, @, tab or CR gets an apostrophe in front inside the quotes.
    QTest::newRow("link formula") << "=HYPERLINK(\"http://x.example\",\"Klick\")"
                                  << QByteArray("\"'=HYPERLINK(\"\"http://x.example\"\",\"\"Klick\"\")\"");
    QTest::newRow("command through DDE") << "+cmd|' /C calc'!A0" << QByteArray("\"'+cmd|' /C calc'!A0\"");
    QTest::newRow("arithmetic") << "-2+3" << QByteArray("\"'-2+3\"");
    QTest::newRow("at function") << "@SUM(A1:A9)" << QByteArray("\"'@SUM(A1:A9)\"");
    QTest::newRow("tab first") << "\t=1+1" << QByteArray("\"'\t=1+1\"");
    QTest::newRow("carriage return first") << "\r=1+1" << QByteArray("\"'\r=1+1\"");
    // A number written internationally is neutralised as well; the spreadsheet shows it as text.
    QTest::newRow("international number") << "+491701234567" << QByteArray("\"'+491701234567\"");
    // A formula sign after the first character changes nothing.
    QTest::newRow("formula sign inside") << "Anna = Bernd" << QByteArray("\"Anna = Bernd\"");
    QTest::newRow("plain") << "00491701234567" << QByteArray("\"00491701234567\"");
    QTest::newRow("empty") << "" << QByteArray("\"\"");
}

void tst_sendJournal::csvFieldsNeverBecomeFormulas() {
    QFETCH(QString, value);
    QFETCH(QByteArray, field);
    // Fields are separated by ';' and a record ends in CRLF.
    QCOMPARE(JournalCsv::record({QStringLiteral("a"), value, QStringLiteral("z")}),
             QByteArray("\"a\";") + field + QByteArray(";\"z\"\r\n"));
}
