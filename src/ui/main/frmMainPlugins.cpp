// The places where windows of other modules plug into the main window. Each function is
// small on purpose: a module adds its window here without touching the main window's own
// logic in frmMain.cpp.

#include "controls/LinkLabel.h"
#include "core/Branding.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "platform/gui/Prompter.h"
#include "ui/bulk/MultiSmsSide.h"
#include "ui/info/UpdateCheck.h"
#include "ui/info/frmHelp.h"
#include "ui/info/frmNews.h"
#include "ui/main/BulkSide.h"
#include "ui/main/frmMain.h"
#include "ui/phonebook/frmPhonebook.h"
#include "ui/schedule/frmTimeControl.h"
#include "ui/settings/frmOptionen.h"

#include <QFileInfo>
#include <QProcess>

// Load step "Suche nach Updates ...": asks for the newest version through iNet2() and shows
// the footer notice with setUpdateNoticeVisible(true) when it is newer; the load goes on
// with the answer.
void frmMain::checkForUpdate() {
    auto* check = new UpdateCheck(&iNet2(), this, this);
    check->setSettingsAction([this] { showOptionen(); });
    connect(check, &UpdateCheck::finished, this, [this, check](bool newer) {
        check->deleteLater();
        setUpdateNoticeVisible(newer);
        nextLoadStep();
    });
    check->start();
}

// Load step "News herunterladen ...": loads the news window hidden and runs its check.
void frmMain::checkNews() {
    auto* news = new frmNews(this);
    news->checkForInfo();
}

// Closing the main window closes the news window (and any other side window added here).
void frmMain::closeSideWindows() {
    for (frmNews* news : findChildren<frmNews*>(QString(), Qt::FindDirectChildrenOnly))
        news->close();
}

void frmMain::setUpdateNoticeVisible(bool visible) {
    if (visible)
        ui.lblUpdate->setText(UpdateCheck::noticeText()); // names the package manager where it updates
    ui.lblUpdate->setVisible(visible);
    ui.picUpdate->setVisible(visible);
}

void frmMain::openListFile(const QString& path) {
    if (m_bulk && m_bulk->refuseWhileRunning())
        return; // a run going on keeps its list
    if (!m_isMultiSmsMode)
        enterMultiSMS();
    if (m_bulk)
        m_bulk->openDataFile(path);
}

void frmMain::noticeInterruptedRuns() {
    if (!m_bulk)
        m_bulk = createBulkSide();
    if (m_bulk)
        m_bulk->noticeInterruptedRuns();
}

void frmMain::openResendList(const QList<MultiSmsEntry>& entries, const QString& textTemplate) {
    if (m_bulk && m_bulk->refuseWhileRunning())
        return; // a run going on keeps its list
    if (!m_isMultiSmsMode)
        enterMultiSMS();
    if (!m_bulk || !m_bulk->openEntries(entries))
        return;
    setSmsText(textTemplate);
    raise();
    activateWindow();
}

bool frmMain::isUpdateNoticeVisible() const {
    return ui.lblUpdate->isVisibleTo(this);
}

// lblUpdate / picUpdate: the updater from the program's own folder, without arguments; the
// client keeps running.
void frmMain::startUpdater() {
    UpdateCheck::startUpdater(this);
}

// tbTerminversand: frmTimeControl::showTimeControl(lastStartTime()); a returned job goes to
// sendScheduled(job).
void frmMain::showTimeControl() {
    if (const std::optional<CCronjob> job = frmTimeControl::showTimeControl(this, lastStartTime()))
        sendScheduled(*job);
}

// tbOptions: the settings dialog, modal (Prompter::execDialog), then setOptionsBar().
void frmMain::showOptionen() {
    frmOptionen::showSettings(this);
}

// lblBuyCredits: the settings dialog on its credit shop page, modal.
void frmMain::showBuyCredits() {
    frmOptionen::showBuyCredits(this);
}

// The options bar switched the sender ID on without one: settings dialog, not modal, on
// its send options page.
void frmMain::showOptionenSendPage() {
    frmOptionen::showOptionen(this);
}

// tbHelp: the help window, not modal.
void frmMain::showHelp() {
    static QPointer<frmHelp> help;
    if (!help)
        help = new frmHelp();
    help->show();
    help->raise();
    help->activateWindow();
}

// tbPhonebook: opens the phonebook docked at the right edge, or closes it.
void frmMain::togglePhonebook() {
    if (m_isPhonebookOpen) {
        disposePhonebook();
        return;
    }
    QWidget* window = createPhonebookWindow();
    if (!window)
        return;
    m_phonebook = window;
    dockRight(window);
    window->show();
    m_isPhonebookOpen = true;
}

QWidget* frmMain::createPhonebookWindow() {
    return new frmPhonebook(this);
}

std::unique_ptr<BulkSide> frmMain::createBulkSide() {
    return std::make_unique<MultiSmsSide>(this);
}
