#pragma once

#include "ui/main/BulkSide.h"

#include <QPointer>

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
    bool isRunning() const { return m_running; }

    frmMultiSMS* multiSms() const { return m_window; }
    // nullptr until the first bulk run.
    frmMultiSMSLog* progressWindow() const { return m_log; }

    // Message shown when the send button is pressed while a run is still going on.
    static QString alreadyRunningText();

private:
    frmMultiSMS* ensureWindow();
    frmMultiSMSLog* ensureLog();
    bool waitForSender();

    QPointer<frmMain> m_main;
    QPointer<frmMultiSMS> m_window;
    QPointer<frmMultiSMSLog> m_log;
    bool m_running = false;
};
