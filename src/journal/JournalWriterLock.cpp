#include "journal/JournalWriterLock.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QLatin1String kLive("-writer-");
const QLatin1String kOpening("-writeropening-");

bool lockFile(QFile& file) {
    return ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
}

} // namespace

JournalWriterLock::JournalWriterLock(const QString& journalPath) : m_journalPath(journalPath) {}

// The lock ends with the file's handle; the file stays for the next program to settle.
JournalWriterLock::~JournalWriterLock() {
    m_file.close();
}

bool JournalWriterLock::acquire(qint64 firstId) {
    if (isHeld())
        return true;
    const QString token =
        QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    // Locked and written under a name settleGone() does not look at, and only then given its
    // real one: another program must never find it unlocked and take it for a dead writer's.
    m_file.setFileName(m_journalPath + kOpening + token);
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::NewOnly,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        m_error = m_file.errorString();
        return false;
    }
    const QByteArray first = QByteArray::number(firstId);
    if (lockFile(m_file) && m_file.write(first) == first.size() && m_file.flush() &&
        std::rename(QFile::encodeName(m_file.fileName()).constData(),
                    QFile::encodeName(m_journalPath + kLive + token).constData()) == 0) {
        m_token = token;
        m_firstId = firstId;
        return true;
    }
    m_error = errno != 0 ? qt_error_string(errno) : m_file.errorString();
    m_file.close();
    m_file.remove();
    return false;
}

// Removed while still locked: no other program takes it for a gone writer's meanwhile.
void JournalWriterLock::discard() {
    if (!isHeld())
        return;
    ::unlink(QFile::encodeName(m_file.fileName()).constData());
    m_file.close();
}

void JournalWriterLock::settleGone(const QString& journalPath,
                                   const std::function<bool(const QString& token, qint64 firstId)>& settle) {
    const QFileInfo info(journalPath);
    const QDir folder(info.absolutePath());
    const QString live = info.fileName() + kLive;
    for (const QString& name : folder.entryList({live + u'*'}, QDir::Files | QDir::Hidden)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly) || !lockFile(file))
            continue; // its writer lives
        bool ok = false;
        const qint64 firstId = file.readAll().trimmed().toLongLong(&ok);
        // Without a readable first id every row may be the writer's.
        if (settle(name.mid(live.size()), ok ? firstId : 0))
            file.remove();
    }
    // A writer that died while making its file left it under its first name, before any row.
    for (const QString& name :
         folder.entryList({info.fileName() + kOpening + u'*'}, QDir::Files | QDir::Hidden)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly) && lockFile(file))
            file.remove();
    }
}
