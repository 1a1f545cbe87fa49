/*
 * Records each request in the SendJournal before it goes out and stages its outcome when the send
 * engine reports the end, turning write failures into writeFailed. Bulk rows go to the intent log
 * and, like staged outcomes, are committed by a single-shot 200 ms timer that commitSoon() starts
 * only when something waits. At 1000 waiting intents with no batch under way, commitInBackground()
 * runs at once. commit() writes synchronously, at aboutToQuit when an application existed at
 * construction, and in the destructor.
 */
#include "journal/JournalRecorder.h"

#include "journal/RequestOutcome.h"

#include <QCoreApplication>

namespace {
// How long a bulk request's row may wait for its commit, and how many rows may wait at most.
constexpr int kCommitDelayMs = 200;
constexpr int kMostWaiting = 1000;
} // namespace

JournalRecorder::JournalRecorder(const QString& filePath, QObject* parent)
    : QObject(parent), m_journal(filePath) {
    m_commitTimer.setSingleShot(true);
    m_commitTimer.setInterval(kCommitDelayMs);
    connect(&m_commitTimer, &QTimer::timeout, this, &JournalRecorder::commitInBackground);
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &JournalRecorder::commit);
}

JournalRecorder::~JournalRecorder() {
    commit();
}

// m_failing limits writeFailed to one emission per run of failures: the first false emits, later
// ones stay silent until a true clears the flag.
void JournalRecorder::report(bool ok) {
    if (ok) {
        m_failing = false;
        return;
    }
    if (m_failing)
        return;
    m_failing = true;
    emit writeFailed(m_journal.lastError());
}

qint64 JournalRecorder::recordRequest(const JournalEntry& entry) {
    const qint64 id = m_journal.record(entry);
    report(id > 0);
    return id;
}

qint64 JournalRecorder::recordBulkRequest(const JournalEntry& entry) {
    const qint64 id = m_journal.recordIntent(entry);
    report(id > 0);
    // Past 1000 waiting rows the batch starts now instead of after the delay, unless one is still
    // under way; then the timer takes it later.
    if (m_journal.pendingIntents() >= kMostWaiting && !m_journal.batchUnderWay())
        commitInBackground();
    else
        commitSoon();
    return id;
}

qint64 JournalRecorder::recordQueuedRequest(JournalEntry entry) {
    entry.outcome = JournalOutcome::Queued;
    return recordBulkRequest(entry);
}

bool JournalRecorder::requestWriting(qint64 tag) {
    const bool ok = m_journal.markWriting(tag);
    report(ok);
    return ok;
}

void JournalRecorder::commitSoon() {
    // Only an inactive timer is started, so a steady stream of calls cannot push the commit back
    // forever: the first call fixes when the batch goes.
    if ((m_journal.pendingIntents() > 0 || m_journal.batchUnderWay()) && !m_commitTimer.isActive())
        m_commitTimer.start();
}

// Also takes the result of the batch before, so a failure is said and its rows tried again.
void JournalRecorder::commitInBackground() {
    m_commitTimer.stop();
    report(m_journal.commitIntentsInBackground());
    commitSoon();
}

void JournalRecorder::commit() {
    m_commitTimer.stop();
    report(m_journal.commitIntents());
}

// No event of its own per outcome: a bulk run's replies come hundreds of times a second.
void JournalRecorder::stage(qint64 id, JournalOutcome outcome, const QString& reply) {
    m_journal.stageOutcome({id, outcome, reply, QDateTime::currentDateTimeUtc()});
    commitSoon();
}

void JournalRecorder::recordDrop(qint64 id, bool written, const QString& error) {
    // An id of 0 or below is what a failed record returns, so there is no row to set.
    if (id <= 0)
        return;
    report(m_journal.setOutcome(id, written ? JournalOutcome::Drop : JournalOutcome::NotSent, error));
}

JournalRecorder::Classified JournalRecorder::classify(const GatewayPoster::Result& result) {
    const RequestOutcome o = RequestOutcome::of(result);
    return {o.outcome, o.journalText()};
}

void JournalRecorder::requestEnded(qint64 tag, const GatewayPoster::Result& result) {
    const Classified c = classify(result);
    stage(tag, c.outcome, c.reply);
}

void JournalRecorder::requestDropped(qint64 tag, const QString& reason) {
    stage(tag, JournalOutcome::NotSent, reason);
}
