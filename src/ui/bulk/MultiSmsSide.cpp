#include "ui/bulk/MultiSmsSide.h"

#include "bulk/BulkRun.h"
#include "bulk/MultiSmsList.h"
#include "core/Branding.h"
#include "net/HttpClient.h"
#include "platform/gui/Prompter.h"
#include "ui/bulk/frmMultiSMS.h"
#include "ui/bulk/frmMultiSMSLog.h"
#include "ui/main/SendController.h"
#include "ui/main/frmMain.h"

namespace {

QString skippedText(const MultiSmsEntry& entry) {
    return QStringLiteral("Keine Rufnummer für \"%1\" - der Eintrag wurde übersprungen.").arg(entry.name);
}

// Clears the running flag however the run ends.
struct RunGuard {
    bool& flag;
    explicit RunGuard(bool& f) : flag(f) { flag = true; }
    ~RunGuard() { flag = false; }
};

} // namespace

MultiSmsSide::MultiSmsSide(frmMain* main) : m_main(main) {}

// Runs while the main window is being destroyed: its own state must not be touched here.
MultiSmsSide::~MultiSmsSide() {
    delete m_log.data();
    delete m_window.data();
}

frmMultiSMS* MultiSmsSide::multiSms() const {
    return m_window;
}

frmMultiSMSLog* MultiSmsSide::progressWindow() const {
    return m_log;
}

QString MultiSmsSide::alreadyRunningText() {
    return QStringLiteral("Es läuft bereits ein Massenversand.\r\nBitte warten Sie, bis alle Nachrichten "
                          "verschickt sind.");
}

frmMultiSMS* MultiSmsSide::ensureWindow() {
    if (!m_window) {
        m_window = new frmMultiSMS(m_main);
        QObject::connect(m_window, &frmMultiSMS::maxSizesChanged, m_main, &frmMain::recalcSmsSize);
        QObject::connect(m_window, &frmMultiSMS::closed, m_main, [main = m_main, w = m_window] {
            if (!main)
                return;
            main->undock(w);
            if (main->isMultiSmsMode())
                main->disableMultiSMS();
        });
    }
    return m_window;
}

frmMultiSMSLog* MultiSmsSide::ensureLog() {
    if (!m_log)
        m_log = new frmMultiSMSLog(m_main);
    return m_log;
}

QWidget* MultiSmsSide::bulkWindow() {
    return ensureWindow();
}

int MultiSmsSide::maxNameSize() const {
    return m_window ? m_window->getMaxNameSize() : 0;
}

int MultiSmsSide::maxFrei1Size() const {
    return m_window ? m_window->getMaxFrei1Size() : 0;
}

int MultiSmsSide::maxFrei2Size() const {
    return m_window ? m_window->getMaxFrei2Size() : 0;
}

int MultiSmsSide::entryCount() const {
    return m_window ? m_window->entryCount() : 0;
}

// One request at a time: the next entry is looked at only when the previous request has
// ended, so a cancel pressed meanwhile stops every later entry.
bool MultiSmsSide::waitForSender() {
    if (!m_main)
        return false;
    m_main->sender().iNet().waitUntilFree();
    return !m_main.isNull();
}

bool MultiSmsSide::refuseWhileRunning() {
    if (!m_running)
        return false;
    Prompter::instance().message(m_main, Prompter::Icon::Warning, Branding::productName(),
                                 alreadyRunningText());
    return true;
}

void MultiSmsSide::sendMultiSMS() {
    // A second run inside the first one's wait would send every message twice.
    if (refuseWhileRunning() || !m_main)
        return;
    RunGuard guard(m_running);
    ensureWindow();
    frmMultiSMSLog* log = ensureLog();
    // The run sends the list as it was when it started, whatever is edited meanwhile.
    const QList<MultiSmsEntry> entries = m_window->list().entries();
    const QString tmpl = m_main->smsText();
    const std::optional<CCronjob> job = m_main->sender().job();
    const int total = int(entries.size());
    log->startRun(total);

    int i = 1;
    for (const MultiSmsEntry& entry : entries) {
        if (!waitForSender() || !log)
            return;
        if (log->cancelSend()) {
            log->setStatus(BulkRun::kCancelling);
        } else {
            const QString number = BulkRun::recipientNumber(entry.number);
            if (number.isEmpty()) {
                log->prependMessage(skippedText(entry));
            } else if (!sendOne(number, BulkRun::personalise(tmpl, entry), entry.name, job)) {
                break; // the local server's folder takes no more messages
            } else if (!m_main || !log) {
                return;
            }
            log->setStatus(BulkRun::progressText(i, total));
        }
        ++i;
        log->setProgress(i);
    }
    log->finishRun();
    m_main->refreshCredits();
}

// Every request of the run goes out as the run started: bulk phonebook flags, the same job.
bool MultiSmsSide::sendOne(const QString& number, const QString& text, const QString& name,
                           const std::optional<CCronjob>& job) {
    SendController& sender = m_main->sender();
    sender.setPhonebookFlags(true, false, false);
    sender.setJob(job);
    return sender.sendMessage(number, text, name);
}

void MultiSmsSide::showReplyMessages(const QStringList& messages) {
    frmMultiSMSLog* log = ensureLog();
    for (const QString& message : messages)
        log->prependMessage(message);
}
