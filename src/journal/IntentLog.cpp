#include "journal/IntentLog.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimeZone>

#include <sys/file.h>

namespace {

enum RecordType : quint8 { EntryRecord = 1, UpdateRecord = 2 };

qint64 msecs(const QDateTime& t) {
    return t.isValid() ? t.toMSecsSinceEpoch() : -1;
}

QDateTime fromMsecs(qint64 ms) {
    return ms < 0 ? QDateTime() : QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

bool lock(QFile& file) {
    return ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
}

// Each record: its size, then its fields. A record cut short by a process killed in the
// middle of its write is one whose request never went out.
void writeRecord(QDataStream& out, const QByteArray& payload) {
    out << quint32(payload.size());
    out.writeRawData(payload.constData(), int(payload.size()));
}

QByteArray entryRecord(const JournalEntry& e) {
    QByteArray payload;
    QDataStream s(&payload, QIODevice::WriteOnly);
    s << quint8(EntryRecord) << e.id << msecs(e.time) << msecs(e.updated) << e.recipientName
      << e.recipientNumber << e.text << qint32(e.part) << qint32(e.parts) << qint32(e.costPerSms)
      << e.endpoint << e.jobStart << e.jobRule << e.jobEnd << e.runId << qint32(e.entryIndex)
      << quint8(e.outcome) << e.reply;
    return payload;
}

QByteArray updateRecord(const JournalUpdate& u) {
    QByteArray payload;
    QDataStream s(&payload, QIODevice::WriteOnly);
    s << quint8(UpdateRecord) << u.id << quint8(u.outcome) << u.reply << msecs(u.when);
    return payload;
}

JournalOutcome outcomeFrom(quint8 value) {
    return value <= quint8(JournalOutcome::NotSent) ? JournalOutcome(value) : JournalOutcome::Unknown;
}

} // namespace

IntentLog::IntentLog(const QString& journalPath) : m_journalPath(journalPath) {}

IntentLog::~IntentLog() {
    m_file.close();
}

QString IntentLog::pattern(const QString& journalPath) {
    return QFileInfo(journalPath).fileName() + QStringLiteral("-intent-*");
}

bool IntentLog::open() {
    if (m_file.isOpen())
        return true;
    // A name no earlier writer had: a file left behind is never mistaken for this one.
    m_file.setFileName(
        m_journalPath +
        QStringLiteral("-intent-%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return false;
    if (!lock(m_file)) {
        m_file.close();
        return false;
    }
    return true;
}

bool IntentLog::append(const QList<JournalUpdate>& updates, const JournalEntry* entry) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (const JournalUpdate& u : updates)
        writeRecord(out, updateRecord(u));
    if (entry)
        writeRecord(out, entryRecord(*entry));
    const qint64 before = m_file.pos();
    if (m_file.write(bytes) == bytes.size())
        return true;
    // A record cut short (a full disk) would hide every later one from a take-over.
    m_file.resize(before);
    m_file.seek(before);
    return false;
}

bool IntentLog::clear() {
    return m_file.resize(0) && m_file.seek(0);
}

void IntentLog::discard() {
    if (m_file.isOpen())
        m_file.remove();
}

IntentLog::Records IntentLog::read(const QByteArray& bytes) {
    Records records;
    QDataStream in(bytes);
    while (!in.atEnd()) {
        quint32 size = 0;
        in >> size;
        if (in.status() != QDataStream::Ok || size > quint64(in.device()->bytesAvailable()))
            break;
        QByteArray payload(qsizetype(size), Qt::Uninitialized);
        if (in.readRawData(payload.data(), int(size)) != int(size))
            break;
        QDataStream s(payload);
        quint8 type = 0;
        quint8 outcome = 0;
        qint64 time = -1;
        qint64 updated = -1;
        s >> type;
        if (type == EntryRecord) {
            JournalEntry e;
            qint32 part = 1, parts = 1, cost = 0, index = -1;
            s >> e.id >> time >> updated >> e.recipientName >> e.recipientNumber >> e.text >> part >> parts >>
                cost >> e.endpoint >> e.jobStart >> e.jobRule >> e.jobEnd >> e.runId >> index >> outcome >>
                e.reply;
            e.time = fromMsecs(time);
            e.updated = fromMsecs(updated);
            e.part = part;
            e.parts = parts;
            e.costPerSms = cost;
            e.entryIndex = index;
            e.outcome = outcomeFrom(outcome);
            if (s.status() == QDataStream::Ok && e.id > 0)
                records.entries.append(e);
        } else if (type == UpdateRecord) {
            JournalUpdate u;
            s >> u.id >> outcome >> u.reply >> updated;
            u.outcome = outcomeFrom(outcome);
            u.when = fromMsecs(updated);
            if (s.status() == QDataStream::Ok && u.id > 0)
                records.updates.append(u);
        }
    }
    return records;
}

void IntentLog::takeOver(const QString& journalPath, const std::function<bool(const Records&)>& apply) {
    const QFileInfo info(journalPath);
    const QFileInfoList files =
        QDir(info.absolutePath()).entryInfoList({pattern(journalPath)}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& f : files) {
        QFile file(f.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly) || !lock(file))
            continue; // a living writer's
        if (apply(read(file.readAll())))
            file.remove();
    }
}
