#pragma once

#include <QFile>
#include <QString>
#include <functional>

// Tells whether the program that wrote a journal row still lives. Each writer holds a lock on
// a small file of its own beside the journal, named by its token, for as long as it lives; the
// file also says from which row on the writer's rows begin. The lock goes with the process
// however it ends, so a file nobody holds belongs to a writer that is gone: its rows still
// waiting for an outcome will never get one. A process id would not do: ids are reused, and the
// client and velmora-send may share the journal at the same time.
class JournalWriterLock {
public:
    explicit JournalWriterLock(const QString& journalPath);
    ~JournalWriterLock();
    JournalWriterLock(const JournalWriterLock&) = delete;
    JournalWriterLock& operator=(const JournalWriterLock&) = delete;

    // Creates and locks this writer's file; every row id above firstId written afterwards
    // may be this writer's.
    bool acquire(qint64 firstId);
    bool isHeld() const { return m_file.isOpen(); }
    QString token() const { return m_token; }
    qint64 firstId() const { return m_firstId; }
    // This writer's rows are settled: the file goes with the lock.
    void discard();
    QString errorString() const { return m_error; }

    // Hands the token and first id of each writer that is gone to settle; its file goes once
    // settle returns true, else it stays for the next try.
    static void settleGone(const QString& journalPath,
                           const std::function<bool(const QString& token, qint64 firstId)>& settle);

private:
    QString m_journalPath;
    QFile m_file;
    QString m_token;
    QString m_error;
    qint64 m_firstId = 0;
};
