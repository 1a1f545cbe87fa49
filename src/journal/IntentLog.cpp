#include "journal/IntentLog.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QtEndian>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>

namespace {

// The log's file grows in steps of this many bytes (doubling beyond).
constexpr qint64 kFirstSize = 256 * 1024;

enum RecordType : quint8 { EntryRecord = 1, UpdateRecord = 2 };

qint64 msecs(const QDateTime& t) {
    return t.isValid() ? t.toMSecsSinceEpoch() : -1;
}

QDateTime fromMsecs(qint64 ms) {
    return ms < 0 ? QDateTime() : QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

bool rename(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool lock(QFile& file) {
    return ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
}

// Records are laid out as QDataStream reads them (big-endian, texts as UTF-16), but written
// by hand into one reused buffer: a stream per request cost a bulk run more than the copy.
class RecordWriter {
public:
    explicit RecordWriter(QByteArray& out) : m_out(out) {}

    // Each record: its size, then its fields.
    void begin(RecordType type) {
        m_start = m_out.size();
        put(quint32(0));
        put(quint8(type));
    }
    void end() { qToBigEndian(quint32(m_out.size() - m_start - 4), m_out.data() + m_start); }

    template <typename T> RecordWriter& put(T value) {
        const qsizetype at = m_out.size();
        m_out.resize(at + qsizetype(sizeof value));
        qToBigEndian(value, m_out.data() + at);
        return *this;
    }
    RecordWriter& put(const QString& s) {
        if (s.isNull())
            return put(quint32(0xffffffff));
        put(quint32(s.size() * 2));
        const qsizetype at = m_out.size();
        m_out.resize(at + s.size() * 2);
        // constData(), not utf16(): that one copies a text not ending in a zero.
        qToBigEndian<char16_t>(s.constData(), s.size(), m_out.data() + at);
        return *this;
    }
    RecordWriter& put(const QDateTime& t) { return put(msecs(t)); }

private:
    QByteArray& m_out;
    qsizetype m_start = 0;
};

void putEntry(RecordWriter& w, const JournalEntry& e) {
    w.begin(EntryRecord);
    w.put(e.id).put(e.time).put(e.updated).put(e.recipientName).put(e.recipientNumber).put(e.text);
    w.put(qint32(e.part)).put(qint32(e.parts)).put(qint32(e.costPerSms));
    w.put(e.endpoint).put(e.jobStart).put(e.jobRule).put(e.jobEnd).put(e.runId).put(qint32(e.entryIndex));
    w.put(quint8(e.outcome)).put(e.reply);
    w.end();
}

void putUpdate(RecordWriter& w, const JournalUpdate& u) {
    w.begin(UpdateRecord);
    w.put(u.id).put(quint8(u.outcome)).put(u.reply).put(u.when);
    w.end();
}

JournalOutcome outcomeFrom(quint8 value) {
    return value < quint8(kJournalOutcomeCount) ? JournalOutcome(value) : JournalOutcome::Unknown;
}

} // namespace

IntentLog::IntentLog(const QString& journalPath) : m_journalPath(journalPath) {}

IntentLog::~IntentLog() {
    unmap();
    m_file.close();
}

QString IntentLog::pattern(const QString& journalPath) {
    return QFileInfo(journalPath).fileName() + QStringLiteral("-intent-*");
}

bool IntentLog::fail(int error) {
    m_error = qt_error_string(error);
    return false;
}

bool IntentLog::open() {
    if (m_map)
        return true;
    // A name no earlier writer had: a file left behind is never mistaken for this one. It is
    // created and locked under a name takeOver() does not look at, and only then given its
    // real one, so no other program can take it over in between. The log holds message texts:
    // the user's only from its first byte on.
    const QString unique =
        QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    m_file.setFileName(m_journalPath + QStringLiteral("-opening-") + unique);
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        m_error = m_file.errorString();
        return false;
    }
    m_path = m_journalPath + QStringLiteral("-intent-") + unique;
    if (!lock(m_file)) {
        fail(errno);
    } else if (reserve(kFirstSize)) {
        if (rename(m_file.fileName(), m_path))
            return true;
        fail(errno);
    }
    unmap();
    m_file.close();
    m_file.remove();
    return false;
}

// Blocks on disk before a byte is written through the map: a full disk fails here instead of
// killing the process with SIGBUS.
bool IntentLog::reserve(qint64 bytes) {
    if (bytes <= m_capacity)
        return true;
    const qint64 size = qMax(bytes, m_capacity > 0 ? 2 * m_capacity : kFirstSize);
    if (const int error = ::posix_fallocate(m_file.handle(), 0, size))
        return fail(error);
    void* map = m_map ? ::mremap(m_map, size_t(m_capacity), size_t(size), MREMAP_MAYMOVE)
                      : ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, m_file.handle(), 0);
    if (map == MAP_FAILED)
        return fail(errno);
    m_map = static_cast<char*>(map);
    m_capacity = size;
    return true;
}

void IntentLog::unmap() {
    if (m_map)
        ::munmap(m_map, size_t(m_capacity));
    m_map = nullptr;
    m_capacity = 0;
    m_used = 0;
}

// Through a shared map of the file: the records are in the kernel's copy of it as soon as
// they are copied, without a system call per request. The first size goes in last, so a
// process killed in the middle leaves either all of them or none.
bool IntentLog::append(const QList<JournalUpdate>& updates, const JournalEntry* entry) {
    m_buffer.resize(0);
    RecordWriter w(m_buffer);
    for (const JournalUpdate& u : updates)
        putUpdate(w, u);
    if (entry)
        putEntry(w, *entry);
    if (m_buffer.isEmpty())
        return true;
    // Room for a zero size after them, where a reader stops.
    if (!m_map || !reserve(m_used + m_buffer.size() + 4))
        return false;
    char* at = m_map + m_used;
    std::memcpy(at + 4, m_buffer.constData() + 4, size_t(m_buffer.size() - 4));
    std::atomic_signal_fence(std::memory_order_release);
    std::memcpy(at, m_buffer.constData(), 4);
    m_used += m_buffer.size();
    return true;
}

bool IntentLog::clear() {
    if (!m_map || m_used == 0)
        return m_map != nullptr;
    // The first size first: a process killed while the rest is wiped leaves an empty log.
    std::memset(m_map, 0, 4);
    std::atomic_signal_fence(std::memory_order_release);
    std::memset(m_map + 4, 0, size_t(m_used - 4));
    m_used = 0;
    return true;
}

void IntentLog::discard() {
    if (!m_file.isOpen())
        return;
    unmap();
    m_file.close();
    QFile::remove(m_path);
}

IntentLog::Records IntentLog::read(const QByteArray& bytes) {
    Records records;
    QDataStream in(bytes);
    while (!in.atEnd()) {
        quint32 size = 0;
        in >> size;
        // The file's unwritten rest is zeros.
        if (in.status() != QDataStream::Ok || size == 0 || size > quint64(in.device()->bytesAvailable()))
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
    // A writer that died while opening its file left it empty under its first name.
    const QString opening = info.fileName() + QStringLiteral("-opening-*");
    for (const QFileInfo& f :
         QDir(info.absolutePath()).entryInfoList({opening}, QDir::Files | QDir::Hidden)) {
        QFile file(f.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly) && lock(file))
            file.remove();
    }
}
