#pragma once

#include "drop/DropConfirmation.h"
#include "schedule/CCronjob.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <optional>

class HttpClient;
class QWidget;

// The send path of the main window, shared by the single send and the bulk run: it owns the
// gateway's HTTP client iNet and the send time-out, cuts a message into its requests, asks
// the sender question, posts one request at a time (the window stays live while a request
// waits) and reports each reply. In local-server mode a request becomes a drop file.
class SendController : public QObject {
    Q_OBJECT
public:
    // window: the main window, whose pointer shows the hourglass while a single send waits.
    explicit SendController(QWidget* window, QObject* parent = nullptr);
    ~SendController() override;

    HttpClient& iNet() { return *m_iNet; }
    void applyProxy(int accessType, const QString& proxy);

    // ---- One send action --------------------------------------------------------------
    // Starts an action: the password every request of it carries, and the number of drop
    // files after which local-server mode confirms the action once. A second action may
    // start while the first waits for the HTTP client (the window stays live); it gets its
    // own state, and the first one's comes back when it ends.
    void beginAction(const QString& password, int expectedDrops);
    // Empties the password of the action (restores the state of an action it interrupted).
    void endAction();
    QString actionPassword() const { return m_password; }
    // The scheduled job the requests carry (to the scheduling endpoint); none for a plain send.
    void setJob(const std::optional<CCronjob>& job) { m_job = job; }
    std::optional<CCronjob> job() const { return m_job; }
    // The phonebook flags of the following requests; in bulk mode both go out "false".
    void setPhonebookFlags(bool bulkMode, bool privatChecked, bool publicChecked);

    // One message to one recipient: one request, or one per part when the long-SMS service
    // does not apply. False when the action must end (a drop file could not be written).
    bool sendMessage(const QString& number, const QString& text, const QString& name);
    // One request, or its drop file in local-server mode. False as above.
    bool postRequest(const QString& number, const QString& text, const QString& name);

    // ---- Time-out of a single send ----------------------------------------------------
    void startTimeout();
    void stopTimeout();
    bool isTimeoutActive() const { return m_timeout.isActive(); }
    static void setTimeoutMsForTests(int ms);
    static int timeoutMs();

    // The hourglass pointer of the main window.
    void setBusyPointer(bool busy);
    bool isBusyPointer() const { return m_busyPointer; }

signals:
    // The messages of one complete gateway reply, in order.
    void replyReceived(const QStringList& messages);
    // No reply within the time-out (never in local-server mode).
    void timedOut();

private:
    void onStateChanged(int state);
    void onTimeout();
    bool writeDrop(const QString& number, const QString& text);

    QPointer<QWidget> m_window;
    HttpClient* m_iNet = nullptr;
    QTimer m_timeout;
    QString m_password;
    std::optional<CCronjob> m_job;
    bool m_bulkMode = false;
    bool m_privat = false;
    bool m_public = false;
    bool m_busyPointer = false;
    DropConfirmation m_dropConfirmation;

    struct ActionState {
        QString password;
        std::optional<CCronjob> job;
        bool bulkMode = false;
        bool privat = false;
        bool isPublic = false;
        DropConfirmation dropConfirmation;
    };
    QList<ActionState> m_interrupted;
    int m_depth = 0;
};
