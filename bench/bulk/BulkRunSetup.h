#pragma once

#include "BenchPrompter.h"
#include "common/ProviderProcess.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <memory>

class frmMain;
class MultiSmsSide;

// What the bulk-run benchmarks share: the provider stand-in on loopback, settings and journal
// in a folder of their own, and the main window in bulk mode with N entries and a text with
// placeholders, ready to send.
class BulkRunSetup {
public:
    BulkRunSetup();
    ~BulkRunSetup();
    BulkRunSetup(const BulkRunSetup&) = delete;
    BulkRunSetup& operator=(const BulkRunSetup&) = delete;

    // The stand-in alone, with extra flags (e.g. its TLS certificate); start() does this itself
    // when it has not been done.
    bool startProvider(const QStringList& args = {});
    // The address messages are sent to then begins with base (e.g. "https://127.0.0.1:PORT")
    // instead of the stand-in's plain address; the other calls stay as they are. Before start().
    void setSendBase(const QString& base) { m_sendBase = base; }
    // accessType as stored: "" or "0" the system's proxy configuration, "1" direct.
    bool start(int count, const QString& accessType);
    int count() const { return m_count; }
    ProviderProcess& provider() { return m_provider; }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    QString journalPath() const { return filePath(QStringLiteral("journal.sqlite")); }
    frmMain& main() { return *m_main; }
    MultiSmsSide& side() { return *m_side; }

    // The stand-in forgets what it received and has credit for a whole run.
    void prepareRun();
    // Waits until the run's last reply is in its log (at most 10 minutes from started).
    void waitForRun(const QElapsedTimer& started);

private:
    bool writeOemInf();

    ProviderProcess m_provider;
    QString m_sendBase;
    QTemporaryDir m_dir;
    BenchPrompter m_prompter;
    std::unique_ptr<frmMain> m_main;
    MultiSmsSide* m_side = nullptr;
    int m_count = 0;
};
