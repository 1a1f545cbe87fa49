#pragma once

#include <QDialog>
#include <QStringList>
#include <QTimer>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The progress window of a bulk run: clip, progress, status line, the gateway's messages
// (newest first) and the cancel button. Hidden, not destroyed, by "Schliessen".
class frmMultiSMSLog : public QDialog {
    Q_OBJECT
public:
    explicit frmMultiSMSLog(QWidget* parent = nullptr);

    // Starting state of a run: "Abbrechen", clip 101 playing, empty log, not cancelled,
    // progress at its minimum with room for entryCount + 3 steps.
    void startRun(int entryCount);
    void setProgress(int value);
    void setStatus(const QString& text);
    // End of a run: progress full, "Schliessen", "Vorgang abgeschlossen", clip stopped.
    void finishRun();
    bool isRunning() const { return m_running; }

    bool cancelSend() const { return m_cancelSend; }
    void setCancelSend(bool cancel) { m_cancelSend = cancel; }

    // Lines and figures reach the screen at most every this many ms, so a fast run spends
    // its time sending rather than painting.
    static constexpr int kRefreshMs = 100;

    // Puts one line at the top of the log: "dd.MM.yyyy hh:mm:ss - message" CR LF.
    void prependMessage(const QString& message);
    // Puts text as it is in front of the log's content.
    void prependText(const QString& text);
    // The log as the user reads it, every line ending in CR LF.
    QString logText() const;
    int logLineCount() const;
    // Shows waiting lines, status and progress at once instead of at the next refresh.
    void refreshNow();

    // The main window has gone: the window stays while the user reads it and goes when hidden.
    void orphan();

signals:
    void cancelRequested();
    // Each new text of the status line.
    void statusChanged(const QString& text);

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void onCloseClicked();
    void dismiss();
    void buildUi();
    void scheduleRefresh();
    QString pendingText() const;

    QLabel* ani = nullptr;
    QProgressBar* pBar = nullptr;
    QLabel* lblSend = nullptr;
    QLabel* lblLog = nullptr;
    QPlainTextEdit* txtLog = nullptr;
    QPushButton* cmdClose = nullptr;
    bool m_cancelSend = false;
    bool m_running = false;
    // Not yet shown: texts for the top of the log (oldest first), status and progress.
    QStringList m_pending;
    int m_pendingLines = 0;
    QString m_status;
    int m_progress = 0;
    QTimer m_refresh;
    qint64 m_stampSecond = -1;
    QString m_stamp;
    bool m_orphaned = false;
};
