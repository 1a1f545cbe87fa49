#pragma once

#include "drop/DropConfirmation.h"
#include "journal/JournalRecorder.h"
#include "journal/RequestOutcome.h"
#include "net/GatewayPoster.h"
#include "schedule/CCronjob.h"
#include "send/SendEngine.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

struct SendOptions;

class QWidget;

// The send path of the main window, shared by the single send and the bulk run: it asks the
// sender question, builds each request and hands it to the send engine, which posts one at a
// time while the window stays live, and it reports each outcome. It owns the send time-out
// notice. In local-server mode a request becomes a drop file. The engine outlives this object
// just long enough for a request already on the wire to end.
class SendController : public QObject {
    Q_OBJECT
public:
    // What every request of one send action carries.
    struct Action {
        QString password;
        std::optional<CCronjob> job;
        bool bulkMode = false;
        bool privat = false;
        bool isPublic = false;
        // The journal's bulk run and the entry of its list the next requests belong to.
        QString runId;
        int entryIndex = -1;
    };

    // window: the main window, whose pointer shows the hourglass while a single send waits.
    explicit SendController(QWidget* window, QObject* parent = nullptr);
    ~SendController() override;

    GatewayPoster& iNet() { return m_engine->poster(); }
    SendEngine& engine() { return *m_engine; }
    void applyProxy(int accessType, const QString& proxy);

    // ---- One send action --------------------------------------------------------------
    // Starts an action: the password every request of it carries, and the number of drop
    // files after which local-server mode confirms the action once.
    void beginAction(const QString& password, int expectedDrops);
    // Empties the password of the action.
    void endAction();
    QString actionPassword() const { return m_action.password; }
    // The scheduled job the requests carry (to the scheduling endpoint); none for a plain send.
    void setJob(const std::optional<CCronjob>& job) { m_action.job = job; }
    std::optional<CCronjob> job() const { return m_action.job; }
    // The phonebook flags of the following requests; in bulk mode both go out "false".
    void setPhonebookFlags(bool bulkMode, bool privatChecked, bool publicChecked);
    // The current action as it stands, for a run that outlasts the call that started it.
    Action currentAction() const { return m_action; }

    // One message to one recipient: one request, or one per part when the long-SMS service
    // does not apply. False when the action must end (a drop file could not be written).
    bool sendMessage(const QString& number, const QString& text, const QString& name);
    bool sendMessage(const Action& action, const QString& number, const QString& text, const QString& name);
    // One request, or its drop file in local-server mode. False as above.
    bool postRequest(const QString& number, const QString& text, const QString& name);
    // A message of the action that will not go out (its run was cancelled before it): each of
    // its requests is journalled as not sent, with reason as the journal's reply.
    void recordNotSent(const Action& action, const QString& number, const QString& text, const QString& name,
                       const QString& reason);

    // The window closes: nothing queued goes out, and no further request is taken.
    void shutDown();
    bool isShutDown() const { return m_shutDown; }

    // ---- Time-out of a single send ----------------------------------------------------
    void startTimeout();
    void stopTimeout();
    bool isTimeoutActive() const { return m_timeout.isActive(); }
    static void setTimeoutMsForTests(int ms);
    static int timeoutMs();

    // ---- Journal of sent messages ----------------------------------------------------
    JournalRecorder& journal() { return *m_journal; }
    // The warning about an unwritable journal is shown once per session; tests start afresh.
    static void resetJournalWarningForTests();
    // Benchmarks measure the send path without the journal too.
    static void setJournalEnabledForTests(bool enabled);
    // bulkRun: the journal failed while recording a bulk run's requests or their outcomes.
    static QString journalWarningText(const QString& error, bool bulkRun);
    static QString bulkJournalRefusalText(const QString& error);
    // The bulk log's and the journal's reason for a request the user declined to send without
    // a sender.
    static QString senderDeclinedText(const QString& name, const QString& number);
    // Why the last request of a bulk run was not sent because the journal could not record
    // it; empty otherwise.
    QString lastJournalRefusal() const { return m_journalRefusal; }

    // The hourglass pointer of the main window.
    void setBusyPointer(bool busy);
    bool isBusyPointer() const { return m_busyPointer; }

signals:
    // A request of a single send ended (also a late one, after the time-out notice): its
    // outcome as the journal has it, and the whole message text the request was a part of.
    void requestEnded(const RequestOutcome& outcome, const QString& sentText);
    // A request of a bulk run ended, with its outcome as the journal has it.
    void bulkRequestEnded(const RequestOutcome& outcome);
    // No reply within the time-out (never in local-server mode); the request stays open.
    void timedOut();

private:
    // The options are read once per message, not once per step of each request.
    bool postRequest(const Action& action, const SendOptions& options, const QString& number,
                     const QString& text, const QString& name, const QString& messageText, int part,
                     int parts);
    // queued: the row of a request that goes to the engine's queue (see recordEntry).
    qint64 journalRequest(const Action& action, const SendOptions& options, const QString& number,
                          const QString& text, const QString& name, const QString& endpoint, int part,
                          int parts, bool queued = false);
    // queued: the row of a bulk request that may wait in the engine's queue.
    qint64 recordEntry(const JournalEntry& entry, bool bulk, bool queued = false);
    static JournalEntry journalEntry(const Action& action, const SendOptions& options, const QString& number,
                                     const QString& text, const QString& name, const QString& endpoint,
                                     int part, int parts);
    static JournalEntry notSentEntry(JournalEntry entry, const QString& reason);
    void declineBulkRequest(const Action& action, const SendOptions& options, const QString& number,
                            const QString& text, const QString& name, int part, int parts);
    void warnJournalUnwritable(const QString& error);
    void onRequestFinished(quint64 id, SendEngine::Kind kind, const GatewayPoster::Result& result);
    void onTimeout();
    // False when the action must end; written says whether a file reached the folder.
    bool writeDrop(const Action& action, const QString& number, const QString& text, bool* written,
                   QString* error);

    QPointer<QWidget> m_window;
    SendEngine* m_engine = nullptr;
    std::shared_ptr<JournalRecorder> m_journal;
    QTimer m_timeout{this}; // a child, so tests find it by name
    Action m_action;
    bool m_busyPointer = false;
    bool m_shutDown = false;
    bool m_recordingBulk = false;
    bool m_lastRecordedBulk = false; // whose writes a later failure of the journal concerns
    QString m_journalRefusal;
    DropConfirmation m_dropConfirmation;
    QHash<quint64, QString> m_sentTexts; // request id -> the message it is part of
};
