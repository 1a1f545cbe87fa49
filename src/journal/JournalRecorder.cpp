#include "journal/JournalRecorder.h"

#include "core/Cp1252.h"
#include "gateway/GatewayReply.h"

JournalRecorder::JournalRecorder(const QString& filePath, QObject* parent)
    : QObject(parent), m_journal(filePath) {}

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

void JournalRecorder::recordDrop(qint64 id, bool written, const QString& error) {
    if (id <= 0)
        return;
    report(m_journal.setOutcome(id, written ? JournalOutcome::Drop : JournalOutcome::NotSent, error));
}

JournalRecorder::Classified JournalRecorder::classify(const GatewayPoster::Result& result) {
    if (!result.written)
        return {JournalOutcome::NotSent, result.error};
    if (!result.complete || result.tooLarge)
        return {JournalOutcome::Unknown, result.error};
    const QStringList messages = GatewayReply::splitMessages(Cp1252::decode(result.body));
    const QString reply = messages.join(QStringLiteral("; "));
    if (result.status >= 500)
        return {JournalOutcome::Unknown,
                QStringLiteral("HTTP %1 %2").arg(result.status).arg(reply).trimmed()};
    if (result.status >= 400)
        return {JournalOutcome::Refused,
                QStringLiteral("HTTP %1 %2").arg(result.status).arg(reply).trimmed()};
    if (GatewayReply::firstSuccess(messages) >= 0)
        return {JournalOutcome::Confirmed, reply};
    return {JournalOutcome::Refused, reply};
}

void JournalRecorder::requestEnded(qint64 tag, const GatewayPoster::Result& result) {
    const Classified c = classify(result);
    report(m_journal.setOutcome(tag, c.outcome, c.reply));
}

void JournalRecorder::requestDropped(qint64 tag) {
    report(m_journal.setOutcome(tag, JournalOutcome::NotSent, QStringLiteral("nicht abgeschickt")));
}
