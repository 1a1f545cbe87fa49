#pragma once

#include "bulk/MultiSmsEntry.h"
#include "platform/gui/Prompter.h"
#include "schedule/CCronjob.h"
#include "ui/main/MainWidgets.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class BalloonTips;
class BulkSide;
class CTooltip;
class DockedWindows;
class FetchRequest;
struct FetchResult;
class HttpClient;
class MainTray;
class QListWidgetItem;
class SendController;
struct RequestOutcome;
class TrayHost;
class clsMRU;
class frmSplash;

// The composition window: one SMS is written and sent here, and every other function opens
// from here. Its controls are built by MainWidgets and carry their names as objectName; docked
// side windows, the tray and the balloon tips have classes of their own. Windows of other
// modules plug in through the public methods below; the bodies that open them live in
// frmMainPlugins.cpp.
class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- Load -------------------------------------------------------------------------
    // Runs every load step in order, announcing each on the splash (which may be null), then
    // shows nothing by itself: loaded() tells the caller to show the window. The update check
    // waits for the service, so the steps after it run once its answer is in.
    void load(frmSplash* splash);
    bool isLoaded() const { return m_loaded; }
    // The single steps, in load order. Public so a window added later can extend a step
    // or run it again.
    void applyProxySettings(); // proxy of iNet and iNet2, balance unknown
    void restorePosition();    // "x"/"y" in twips, else centred
    void centreAfterFit();
    void showVersion();          // lblVersion
    void applyBranding();        // oem.inf: header picture, colours, copyright, caption
    void fillPrefixList();       // the 32 prefix entries
    void loadSignatures();       // lvSignaturen from the store
    void checkForUpdate();       // update check: shows lblUpdate/picUpdate (frmMainPlugins.cpp)
    void refreshCredits();       // balance query through iNet2 and its display state (not waited for)
    void loadRecipientHistory(); // recipient history into cmbName, balloon tip object
    void checkNews();            // news window, loaded hidden, and its check (frmMainPlugins.cpp)
    void setOptionsBar();        // bevels from the options, then the cost per SMS
    void restoreSession();       // "lastPrefix", "lastNumber", "lastText"
    void installTrayIcon();      // tray icon with the window's icon and the product name

    // ---- Header line ------------------------------------------------------------------
    void showHeaderWarning(const QString& text);
    void showHeaderInfo(const QString& text);
    void clearHeaderWarning();
    void hideHeaderInfoIcon();
    QString headerLine() const;
    static QString builtInHeaderLine();

    // ---- Composition fields -----------------------------------------------------------
    // Fills name, prefix (by key; none selected for an unknown key) and number, running the
    // same checks as typing. The phonebook window and history picks use it.
    void setRecipient(const QString& name, const QString& prefixKey, const QString& number);
    QString recipientName() const;
    QString chosenPrefixKey() const; // "" when none is chosen
    QString numberText() const;
    QString smsText() const; // line breaks as CR LF
    void setSmsText(const QString& text);
    // Replaces the selection of txtSMS, or inserts at the caret.
    void insertIntoMessage(const QString& text);
    void setPhonebookFlags(bool privat, bool oeffentlich);
    // Counters, the 1500 limit and the send button, from the current text.
    void recalcSmsSize();
    // Size of a text in SMS characters ("€" and '"' count twice).
    static int calcSmsSize(const QString& text);
    void updateCostPerSms();
    // Marks a field light red (or clears the mark).
    static void markField(QWidget* field, bool marked);
    static bool isMarked(const QWidget* field);

    // ---- Balance ----------------------------------------------------------------------
    qint32 creditBalance() const { return m_credits; }
    HttpClient& iNet2() { return *m_iNet2; }

    // ---- Sending ----------------------------------------------------------------------
    // The send button's action: checks, password, balance, history, then the single send
    // or the bulk run.
    void sendAction();
    // The send path (owns iNet and the time-out); the bulk run posts through it too.
    SendController& sender() { return *m_sender; }
    // The scheduled job of the send in progress. The scheduling dialog's button holds a job
    // for exactly one send action: setScheduledJob, sendAction, then clearScheduledJob.
    void setScheduledJob(const CCronjob& job);
    void clearScheduledJob();
    std::optional<CCronjob> scheduledJob() const;
    // Runs one send action with the job, remembers its StartTime, drops the job.
    void sendScheduled(const CCronjob& job);
    // Preset of the next scheduling dialog: StartTime of the last scheduled job.
    QString lastStartTime() const { return m_lastStartTime; }
    QString lastSmsText() const { return m_lastSmsText; }

    // ---- Bulk mode --------------------------------------------------------------------
    bool isMultiSmsMode() const { return m_isMultiSmsMode; }
    void enterMultiSMS();
    // "velmora LISTE.msms", also handed over by a later start: bulk mode with that list.
    void openListFile(const QString& path);
    void disableMultiSMS();
    BulkSide* bulkSide() const { return m_bulk.get(); }
    // Once shown at start-up: a notice for each bulk run that was cut short.
    void noticeInterruptedRuns();
    // Bulk mode with a new list of these recipients and the text to send them.
    void openResendList(const QList<MultiSmsEntry>& entries, const QString& textTemplate);

    // ---- Docked side windows ----------------------------------------------------------
    // Places a window with its top at this window's top and its left edge at this window's
    // right edge (height as this window's when matchHeight), and keeps it there when this
    // window moves. Docked windows are hidden with this window's minimising and shown again
    // on restore when they were visible.
    void dockRight(QWidget* window, bool matchHeight = true);
    void undock(QWidget* window);
    bool isPhonebookOpen() const { return m_isPhonebookOpen; }
    // Closes the docked phonebook window and clears the flag.
    void disposePhonebook();

    // ---- Tray -------------------------------------------------------------------------
    // A click on the tray icon: restore when minimised, minimise when normal.
    void SysTrayMouseEventHandler();
    TrayHost* trayHost() const;

    // ---- Other windows (bodies in frmMainPlugins.cpp) ---------------------------------
    // tbTerminversand: the scheduling dialog with lastStartTime(); a returned job is sent
    // through sendScheduled().
    void showTimeControl();
    // tbOptions: the settings dialog, modal over this window.
    void showOptionen();
    // lblBuyCredits: the settings dialog at its credit shop page, modal.
    void showBuyCredits();
    // Options bar, sender ID switched on without one: settings dialog (not modal) at its
    // send options page.
    void showOptionenSendPage();
    // tbHelp: the help window, not modal.
    void showHelp();
    // "Gesendet": the journal of sent messages, one window at a time.
    void showJournal();
    QWidget* journalWindow() const { return m_journalWindow; }
    // tbPhonebook: opens the phonebook window docked at the right edge (dockRight) or,
    // when open, closes it.
    void togglePhonebook();
    // lblUpdate/picUpdate: starts the updater.
    void startUpdater();
    // Shows or hides the footer's update notice.
    void setUpdateNoticeVisible(bool visible);
    bool isUpdateNoticeVisible() const;
    // At close: the news window and other side windows of this window go with it.
    void closeSideWindows();

    // ---- Test seams -------------------------------------------------------------------
    static void setCreditsClockIntervalForTests(int ms);
    int creditsClockTicks() const;
    CTooltip* balloon() const;
    bool isTipShown() const;

signals:
    // Every load step has run.
    void loaded();
    // A balance query has ended and its figure (or failure) is shown.
    void creditsRefreshed();
    // After the reply box of a single send was shown (tests, and windows that follow sends).
    void replyShown(const QString& text);
    // The window became minimised into the tray or normal again.
    void trayStateChanged(bool hidden);

protected:
    struct LoadStep {
        QString text;
        std::function<void()> run;
        bool waitsForAnswer = false; // goes on with nextLoadStep() once its answer is in
    };
    QList<LoadStep> loadSteps();
    void nextLoadStep();
    void showCredits(const FetchResult& reply);

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wireUi();
    void fitHeight();

    // Field events.
    void onPrefixChosen();
    void onNumberChanged();
    void onHistoryChosen(int index);
    void onPublicChanged();
    void onTextChanged();
    void onOptionsPanelClicked(const QString& key);
    void onReuseClicked();
    void onSignatureDoubleClicked();
    void onSignaturePopup(const QPoint& pos);
    void addSignature();
    void editSignature();
    void deleteSignature();
    void saveSignatures();
    void onReply(const QStringList& messages, const QString& sentText);
    void onRequestEnded(const RequestOutcome& outcome, const QString& sentText);
    void showUnsent(Prompter::Icon icon, const QString& text);
    void renderBuiltInHeader();
    void onTimeout();
    void onCreditsTick();
    bool validateInput();
    void recordRecipient();
    void fillHistoryCombo();
    void sendSingle();
    void saveSession();
    void savePosition();
    // The bulk window's side of bulk mode; null until that module is plugged in.
    std::unique_ptr<BulkSide> createBulkSide();
    // The phonebook window, docked by togglePhonebook(); null until plugged in.
    QWidget* createPhonebookWindow();

    MainWidgets ui;

    // Invisible parts.
    HttpClient* m_iNet2 = nullptr;
    SendController* m_sender = nullptr;
    QTimer* tmCredits = nullptr;
    std::unique_ptr<clsMRU> m_history;
    std::unique_ptr<BulkSide> m_bulk;
    QPointer<QWidget> m_phonebook;
    QPointer<QWidget> m_journalWindow;
    std::unique_ptr<DockedWindows> m_docked;
    std::unique_ptr<MainTray> m_tray;
    std::unique_ptr<BalloonTips> m_balloons;

    // Window state.
    bool m_isMultiSmsMode = false;
    bool m_isPhonebookOpen = false;
    qint32 m_credits = -1;
    QString m_lastSmsText;
    QString m_lastStartTime;
    std::optional<CCronjob> m_currentJob;
    int m_creditsTicks = 0;
    QPointer<frmSplash> m_splash;
    QPointer<FetchRequest> m_creditsRequest;
    bool m_creditsAgain = false; // asked again while a query was under way
    int m_loadStep = -1;
    bool m_loaded = false;
    bool m_closing = false;
    bool m_oemHeader = false;
    bool m_centreX = false; // no stored position: centred again once the size is final
    bool m_centreY = false;
};
