#pragma once

#include "bulk/BulkPace.h"
#include "bulk/BulkPreview.h"
#include "bulk/OptOutList.h"
#include "cli/SendCommand.h"
#include "gateway/SendOptions.h"
#include "journal/BulkResume.h"
#include "journal/JournalOutcome.h"
#include "journal/JournalRun.h"
#include "send/SendEngine.h"

#include <QObject>
#include <QTextStream>

#include <memory>

class JournalRecorder;

// Carries out a command of velmora-send: the preview for a dry run, else one request after
// the other through the send engine, each journalled before it goes out. Nothing is ever sent
// twice: a request that ends without a clear answer is reported as unknown, not repeated.
class CommandLineSender : public QObject {
    Q_OBJECT
public:
    static constexpr int kAllConfirmed = 0;
    static constexpr int kNotAllConfirmed = 1;
    static constexpr int kCannotRun = 2;

    CommandLineSender(const SendCommand& command, QTextStream& out, QTextStream& err,
                      QObject* parent = nullptr);
    ~CommandLineSender() override;

    // Checks the account and starts; finished() follows, also when nothing could be sent.
    void start();
    int exitStatus() const { return m_status; }
    // Ctrl+C: nothing further is posted; a request on the wire is still heard out, so its
    // outcome is known and journalled. False when there was nothing left to stop.
    bool interrupt();

signals:
    void finished(int status);

private:
    // One request: a message, or one part of a message that goes out in parts.
    struct Request {
        int entry = 0;
        QString name;
        QString number;
        QString text;
        int part = 1;
        int parts = 1;
        int costPerSms = 0;
        QString refusal;                                      // set: the entry is not sent
        JournalOutcome skipOutcome = JournalOutcome::NotSent; // what a refusal counts as
    };

    bool prepare();
    void reportImportSkips();
    void checkAccount();
    void run();
    bool beginRun();
    bool carryOver(const JournalRun& before);
    QString password() const;
    bool passwordFileIsPrivate();
    void plan();
    void preview();
    void postNext();
    bool post(const Request& request);
    void writeDrop(const Request& request, qint64 journalId);
    void onFinished(quint64 id, SendEngine::Kind kind, const GatewayPoster::Result& result);
    void report(int index, JournalOutcome outcome, const QString& reply);
    bool mayQueueBehind(const Request& request) const;
    void finish();
    void fail(const QString& error, int status = kCannotRun);
    void stopUnrecorded();
    MultiSmsEntry planEntry(const MultiSmsEntry& entry) const;

    SendCommand m_command;
    QTextStream& m_out;
    QTextStream& m_err;
    SendOptions m_options;
    QString m_password;
    QString m_url;
    QList<Request> m_requests;
    int m_next = 0;        // the next request to hand to the engine
    QList<int> m_onTheWay; // requests handed to the engine whose end is still to come, in order
    int m_counts[kJournalOutcomeCount] = {};
    int m_status = kAllConfirmed;
    bool m_interrupted = false;
    bool m_finished = false;
    bool m_recording = false; // a request's row is being written: its failure stops the run
    bool m_cutShort = false;  // stopped before the last request
    QString m_runId;
    QHash<int, BulkResume::State> m_carried; // entries an earlier run of the list already tried
    QString m_carriedFrom;
    OptOutList m_optOut; // lists only: a single message is sent as asked
    BulkPace m_pace;
    SendEngine* m_engine = nullptr;
    std::shared_ptr<JournalRecorder> m_journal;
};
