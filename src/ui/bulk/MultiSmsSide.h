#pragma once

#include "bulk/BulkPace.h"
#include "bulk/MultiSmsEntry.h"
#include "bulk/OptOutList.h"
#include "journal/InterruptedRun.h"
#include "journal/RequestOutcome.h"
#include "ui/main/BulkSide.h"
#include "ui/main/SendController.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <optional>

class frmMain;
class frmMultiSMS;
class frmBulkPreview;
class frmMultiSMSLog;

// Bulk sending as the main window sees it: the docked list window, the bulk run with its
// progress window, and the gateway's replies written into that window's log. The run is
// state, not a loop: each entry goes out when the send engine has finished the one before,
// so the window can close at any moment without a frame left that uses it.
class MultiSmsSide : public BulkSide {
public:
    explicit MultiSmsSide(frmMain* main);
    ~MultiSmsSide() override;

    QWidget* bulkWindow() override;
    int maxNameSize() const override;
    int maxFrei1Size() const override;
    int maxFrei2Size() const override;
    int entryCount() const override;
    void sendMultiSMS() override;
    void showReplyMessages(const QStringList& messages) override;
    bool refuseWhileRunning() override;
    void windowClosing() override;
    void openDataFile(const QString& path) override;
    void noticeInterruptedRuns() override;
    bool openEntries(const QList<MultiSmsEntry>& entries) override;
    bool isRunning() const { return m_running; }

    frmMultiSMS* multiSms() const;
    // nullptr until the first bulk run.
    frmMultiSMSLog* progressWindow() const;
    // The open preview, or nullptr.
    frmBulkPreview* previewWindow() const;

    // Message shown when the send button is pressed while a run is still going on.
    static QString alreadyRunningText();
    // Line put in front of the log when the main window closes during a run.
    static QString closedDuringRunText();
    // The questions when a list opens whose last run ended early.
    static QString continueQuestion(const QDateTime& started, int done, int open, int unknown);
    static QString resendUnknownQuestion(const QStringList& recipients);
    // The notice at start-up of a run cut short; offered: the window can continue it now.
    static QString interruptedRunText(const InterruptedRun& run, bool offered);
    // Before a run of a list that went out with the same text within the user's hours.
    static QString repeatQuestion(const QDateTime& started, int done);
    // The journal's reply of a message a cancelled run left out.
    static QString cancelledReply();

private:
    frmMultiSMS* ensureWindow();
    frmMultiSMSLog* ensureLog();
    void showPreview();
    QList<MultiSmsEntry> entriesToSend(const QList<MultiSmsEntry>& entries) const;
    void advance();
    bool pacedLater();
    bool mayQueueBehind(const QString& number, int index) const;
    void withdrawQueued();
    bool sendEntry(const MultiSmsEntry& entry, const QString& number);
    void cancelEntry(const MultiSmsEntry& entry, int index);
    void finishRun(bool complete);
    void logOutcome(const RequestOutcome& outcome);

    // ---- Interrupted runs (journal) ---------------------------------------------------
    // A run interrupted earlier continues with its own run id and skips what it has done.
    struct Continuation {
        QString runId;
        QString listKey;
        QSet<int> skip;
    };
    QString currentListKey() const;
    void beginJournalRun();
    bool skippedByContinuation(int entryIndex) const;
    bool confirmRepeat();
    void offerContinuation();
    void continueRun(const Continuation& continuation, const QString& textTemplate);

    QPointer<frmMain> m_main;
    QPointer<frmMultiSMS> m_window;
    QPointer<frmMultiSMSLog> m_log;
    bool m_running = false;
    QList<MultiSmsEntry> m_entries;
    QString m_template;
    SendController::Action m_action;
    int m_next = 0;
    bool m_inEntry = false;
    quint64 m_queuedFirst = 0; // the engine's first request of the entry waiting behind the one on the wire
    int m_queuedEntry = -1;    // that entry
    int m_withdrawnEntry = -1; // that entry, taken back by a cancel: its rows are written already
    RequestOutcome::Counts m_counts;
    QMetaObject::Connection m_idleConnection;
    QMetaObject::Connection m_replyConnection;
    std::optional<Continuation> m_continuation; // offered and accepted, used by the next run
    QString m_acceptedRunId;                    // continued from the start-up notice: not asked about again
    QSet<int> m_skip;                           // of the run going on
    bool m_cutShort = false;                    // the user cancelled the run going on
    QPointer<frmBulkPreview> m_preview;
    OptOutList m_optOut; // of the run going on
    BulkPace m_pace;
    QTimer m_paceTimer;
};
