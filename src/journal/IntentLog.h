#pragma once

#include "journal/JournalEntry.h"
#include "journal/JournalUpdate.h"

#include <QFile>
#include <QList>
#include <QString>
#include <functional>

// The requests one journal writer is about to send, and their outcomes, in a file of its own
// beside the journal, mapped into memory: a record is in the kernel once it is copied there,
// so a killed process loses none of them, while the journal's rows follow in batches. The
// writer holds a lock on its file while it lives; a file nobody holds was left by a writer
// that died before its rows were in the journal, and the next writer to open the journal
// takes it over.
class IntentLog {
public:
    // What a file holds, in the order it was written.
    struct Records {
        QList<JournalEntry> entries;
        QList<JournalUpdate> updates;
    };

    explicit IntentLog(const QString& journalPath);
    ~IntentLog();
    IntentLog(const IntentLog&) = delete;
    IntentLog& operator=(const IntentLog&) = delete;

    // Creates and locks this writer's file.
    bool open();
    bool isOpen() const { return m_map != nullptr; }
    QString errorString() const { return m_error; }
    // The updates, then the entry (when given), all or none of them.
    bool append(const QList<JournalUpdate>& updates, const JournalEntry* entry);
    // Everything in it is in the journal: it starts empty again, or the file goes.
    bool clear();
    // Bytes written since it was last emptied.
    qint64 size() const { return m_used; }
    void discard();

    // Hands the records of each file no living writer holds to apply; a file goes once they
    // are applied, else it stays for the next try.
    static void takeOver(const QString& journalPath, const std::function<bool(const Records&)>& apply);

private:
    bool fail(int error);
    bool reserve(qint64 bytes);
    void unmap();
    static QString pattern(const QString& journalPath);
    static Records read(const QByteArray& bytes);

    QString m_journalPath;
    QFile m_file;
    QString m_path; // the file's name once it is locked
    QString m_error;
    char* m_map = nullptr;
    qint64 m_capacity = 0; // bytes mapped, all of them allocated on disk
    qint64 m_used = 0;
    QByteArray m_buffer; // the records of one append(), kept for the next
};
