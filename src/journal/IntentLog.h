#pragma once

#include "journal/JournalEntry.h"
#include "journal/JournalUpdate.h"

#include <QFile>
#include <QList>
#include <QString>
#include <functional>

// The requests one journal writer is about to send, and their outcomes, appended to a file of
// its own beside the journal: one write() puts a record in the kernel, so a killed process
// loses none of them, while the journal's rows follow in batches. The writer holds a lock on
// its file while it lives; a file nobody holds was left by a writer that died before its rows
// were in the journal, and the next writer to open the journal takes it over.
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
    bool isOpen() const { return m_file.isOpen(); }
    QString errorString() const { return m_file.errorString(); }
    // The updates, then the entry (when given), in one write.
    bool append(const QList<JournalUpdate>& updates, const JournalEntry* entry);
    // Everything in it is in the journal: it starts empty again, or the file goes.
    bool clear();
    // Bytes written since it was last emptied.
    qint64 size() const { return m_file.pos(); }
    void discard();

    // Hands the records of each file no living writer holds to apply; a file goes once they
    // are applied, else it stays for the next try.
    static void takeOver(const QString& journalPath, const std::function<bool(const Records&)>& apply);

private:
    static QString pattern(const QString& journalPath);
    static Records read(const QByteArray& bytes);

    QString m_journalPath;
    QFile m_file;
};
