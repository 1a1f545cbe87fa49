#pragma once

#include "schedule/CCronjob.h"
#include "ui/main/BulkSide.h"

#include <QPointer>
#include <optional>

class frmMain;
class frmMultiSMS;
class frmMultiSMSLog;

// Bulk sending as the main window sees it: the docked list window, the bulk run with its
// progress window, and the gateway's replies written into that window's log.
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
    bool isRunning() const { return m_running; }

    frmMultiSMS* multiSms() const;
    // nullptr until the first bulk run.
    frmMultiSMSLog* progressWindow() const;

    // Message shown when the send button is pressed while a run is still going on.
    static QString alreadyRunningText();

private:
    frmMultiSMS* ensureWindow();
    frmMultiSMSLog* ensureLog();
    bool waitForSender();
    bool sendOne(const QString& number, const QString& text, const QString& name,
                 const std::optional<CCronjob>& job);

    QPointer<frmMain> m_main;
    QPointer<frmMultiSMS> m_window;
    QPointer<frmMultiSMSLog> m_log;
    bool m_running = false;
};
