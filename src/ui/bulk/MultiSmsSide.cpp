#include "ui/bulk/MultiSmsSide.h"

#include "bulk/BulkRun.h"
#include "bulk/MultiSmsList.h"
#include "core/Branding.h"
#include "core/mOptionen.h"
#include "gateway/SendOptions.h"
#include "journal/BulkResume.h"
#include "journal/RerunWindow.h"
#include "platform/gui/Prompter.h"
#include "ui/bulk/frmBulkPreview.h"
#include "ui/bulk/frmMultiSMS.h"
#include "ui/bulk/frmMultiSMSLog.h"
#include "ui/bulk/frmOptOutList.h"
#include "ui/main/SendController.h"
#include "ui/main/frmMain.h"

#include <QLocale>
#include <QUuid>

namespace {

QString skippedText(const MultiSmsEntry& entry) {
    return QStringLiteral("Keine Rufnummer für \"%1\" - der Eintrag wurde übersprungen.").arg(entry.name);
}

} // namespace

MultiSmsSide::MultiSmsSide(frmMain* main) : m_main(main) {
    SendController& sender = main->sender();
    // The engine has the next request on the wire by now: the one after is built meanwhile.
    m_replyConnection = QObject::connect(&sender, &SendController::bulkRequestEnded, main,
                                         [this](const RequestOutcome& outcome) {
                                             logOutcome(outcome);
                                             advance();
                                         });
    m_idleConnection = QObject::connect(&sender.engine(), &SendEngine::idle, main, [this] { advance(); });
    m_paceTimer.setSingleShot(true);
    QObject::connect(&m_paceTimer, &QTimer::timeout, main, [this] { advance(); });
}

// Runs while the main window is being destroyed: its own state must not be touched here.
// The progress window is the user's to close.
MultiSmsSide::~MultiSmsSide() {
    QObject::disconnect(m_replyConnection);
    QObject::disconnect(m_idleConnection);
    windowClosing();
    if (m_log)
        m_log->orphan();
    delete m_window.data();
}

void MultiSmsSide::windowClosing() {
    if (!m_running)
        return;
    m_running = false;
    m_entries.clear();
    m_action = SendController::Action();
    if (m_log) {
        m_log->prependMessage(closedDuringRunText());
        m_log->finishRun();
    }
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

QString MultiSmsSide::closedDuringRunText() {
    return QStringLiteral(
        "Das Hauptfenster wurde geschlossen - die übrigen Nachrichten wurden nicht versendet.");
}

frmMultiSMS* MultiSmsSide::ensureWindow() {
    if (!m_window) {
        m_window = new frmMultiSMS(m_main);
        QObject::connect(m_window, &frmMultiSMS::maxSizesChanged, m_main, &frmMain::recalcSmsSize);
        QObject::connect(m_window, &frmMultiSMS::dataFileOpened, m_main, [this] { offerContinuation(); });
        // A list imported again is the same list: its interrupted run is offered as a saved one's.
        QObject::connect(m_window, &frmMultiSMS::entriesImported, m_main, [this] { offerContinuation(); });
        QObject::connect(m_window, &frmMultiSMS::previewRequested, m_main, [this] { showPreview(); });
        QObject::connect(m_window, &frmMultiSMS::optOutListRequested, m_main, [this] {
            frmOptOutList dialog(m_window);
            Prompter::instance().execDialog(&dialog);
        });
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

// Its own top-level window: it outlives the main window while the user still reads it.
frmMultiSMSLog* MultiSmsSide::ensureLog() {
    if (!m_log) {
        m_log = new frmMultiSMSLog(nullptr);
        QObject::connect(m_log, &frmMultiSMSLog::cancelRequested, m_main, [this] { withdrawQueued(); });
    }
    return m_log;
}

QWidget* MultiSmsSide::bulkWindow() {
    return ensureWindow();
}

void MultiSmsSide::openDataFile(const QString& path) {
    ensureWindow()->loadDataFile(path);
}

bool MultiSmsSide::openEntries(const QList<MultiSmsEntry>& entries) {
    return ensureWindow()->replaceEntries(entries);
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

// A continued run sends only what is left: the confirmation and the balance check count that.
int MultiSmsSide::entryCount() const {
    if (!m_window)
        return 0;
    const int all = m_window->entryCount();
    if (m_continuation && m_continuation->listKey == currentListKey())
        return all - int(m_continuation->skip.size());
    return all;
}

// Of the list's entries, those the next run will send, as the preview shows them.
QList<MultiSmsEntry> MultiSmsSide::entriesToSend(const QList<MultiSmsEntry>& entries) const {
    if (!m_continuation || m_continuation->listKey != currentListKey())
        return entries;
    QList<MultiSmsEntry> left;
    for (int i = 0; i < entries.size(); ++i) {
        if (!m_continuation->skip.contains(i))
            left << entries.at(i);
    }
    return left;
}

bool MultiSmsSide::refuseWhileRunning() {
    if (!m_running)
        return false;
    Prompter::instance().message(m_main, Prompter::Icon::Warning, Branding::productName(),
                                 alreadyRunningText());
    return true;
}

void MultiSmsSide::sendMultiSMS() {
    // A second run inside the first one would send every message twice.
    if (refuseWhileRunning() || !m_main)
        return;
    ensureWindow();
    // The run sends the list as it was when it started, whatever is edited meanwhile, with
    // the action's password, job and bulk phonebook flags.
    m_entries = m_window->list().entries();
    m_template = m_main->smsText();
    m_action = m_main->sender().currentAction();
    m_action.bulkMode = true;
    m_action.privat = false;
    m_action.isPublic = false;
    // Numbers that said no: a list that cannot be read would hide them, so nothing is sent.
    m_optOut = OptOutList();
    QString optOutError;
    if (!m_optOut.load(&optOutError)) {
        Prompter::instance().message(m_main, Prompter::Icon::Critical, Branding::productName(),
                                     optOutError + QStringLiteral("\r\nEs wurde nichts gesendet."));
        m_entries.clear();
        m_action = SendController::Action();
        return;
    }
    if (!(m_continuation && m_continuation->listKey == currentListKey()) && !confirmRepeat()) {
        m_entries.clear();
        m_action = SendController::Action();
        return;
    }
    frmMultiSMSLog* log = ensureLog();
    m_pace = BulkPace(BulkPace::storedPerMinute());
    m_next = 0;
    m_queuedFirst = 0;
    m_withdrawnEntry = -1;
    m_counts = {};
    m_cutShort = false;
    beginJournalRun();
    m_running = true;
    log->startRun(int(m_entries.size()));
    advance();
}

frmBulkPreview* MultiSmsSide::previewWindow() const {
    return m_preview;
}

// What a run of the list would send, looked at whenever the user likes; never a step of the
// run itself. "Senden …" goes through the send action and its question like the send button.
void MultiSmsSide::showPreview() {
    if (!m_main || !m_window)
        return;
    delete m_preview.data(); // one preview, of the list and text as they are now
    auto* preview = new frmBulkPreview(entriesToSend(m_window->list().entries()), m_main->smsText(),
                                       SendOptions::from(mOptionen::instance()), -1, m_window);
    m_preview = preview;
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowModality(Qt::NonModal);
    QObject::connect(
        preview, &QDialog::accepted, m_main,
        [main = m_main] {
            if (main)
                main->sendAction();
        },
        Qt::QueuedConnection);
    // The figure of the last refresh may be old: the credits are asked for again.
    QObject::connect(m_main, &frmMain::creditsRefreshed, preview,
                     [preview, main = m_main] { preview->setBalance(main ? main->creditBalance() : -1); });
    preview->show();
    m_main->refreshCredits();
}

// One entry at a time: the next is looked at only when the engine has ended every request
// of the one before, so a cancel pressed meanwhile stops every later entry. The run ends when
// the last request has ended, with a line that sums up the outcomes.
void MultiSmsSide::advance() {
    // A question asked while an entry is sent lets events run; the engine's idle signal must
    // not start the next entry from inside it.
    if (m_inEntry)
        return;
    while (m_running) {
        if (!m_main || !m_log) {
            m_running = false;
            return;
        }
        SendEngine& engine = m_main->sender().engine();
        if (m_next >= m_entries.size()) {
            // Only once every request has ended, so the summary counts them all.
            if (engine.isIdle())
                finishRun(!m_cutShort);
            return;
        }
        const MultiSmsEntry entry = m_entries.at(m_next);
        const QString number = BulkRun::recipientNumber(entry.number);
        const bool behind = !engine.isIdle();
        if (behind && !mayQueueBehind(number, m_next))
            return; // the end of the request on the wire brings the run back here
        const int i = ++m_next;
        if (m_log->cancelSend()) {
            m_cutShort = true;
            m_log->setStatus(BulkRun::kCancelling);
            if (!skippedByContinuation(i - 1))
                cancelEntry(entry, i - 1);
        } else {
            if (skippedByContinuation(i - 1)) {
                // done before the run was interrupted
            } else if (number.isEmpty()) {
                m_counts.add(JournalOutcome::NotSent);
                m_log->prependMessage(BulkRun::hasInvalidNumber(entry) ? BulkRun::invalidNumberText(entry)
                                                                       : skippedText(entry));
            } else if (m_optOut.contains(number)) {
                m_counts.add(JournalOutcome::NotSent);
                m_log->prependMessage(OptOutList::skippedText(entry.name, number));
            } else if (pacedLater()) {
                --m_next; // this entry again when its time has come
                return;
            } else {
                m_queuedFirst = behind ? engine.nextRequestId() : 0;
                m_queuedEntry = i - 1;
                const bool sent = sendEntry(entry, number);
                // Counted from when the request was recorded and handed on.
                m_pace.markSent();
                if (!sent || !m_running) {
                    // Nothing more can go out (see sendEntry), or the window closed meanwhile.
                    // A request still on the wire ends first, so the summary counts it.
                    if (m_running) {
                        m_next = int(m_entries.size());
                        m_cutShort = true;
                        if (engine.isIdle())
                            finishRun(false);
                    }
                    return;
                }
            }
            if (!m_log)
                return;
            m_log->setStatus(BulkRun::progressText(i, int(m_entries.size())));
        }
        m_log->setProgress(i + 1);
    }
}

// One entry may wait in the engine's queue behind the request on the wire, built while the
// gateway works on that one, so it goes out the moment the reply is in. Only an entry that is
// sent, so the log keeps the list's order; none with a pace, and none once cancelled.
bool MultiSmsSide::mayQueueBehind(const QString& number, int index) const {
    const SendEngine& engine = m_main->sender().engine();
    if (engine.queued() > 0 || !engine.isPosting() || m_pace.perMinute() > 0 || m_log->cancelSend() ||
        skippedByContinuation(index))
        return false;
    return !number.isEmpty() && !m_optOut.contains(number);
}

// A cancel takes back the entry still waiting in the queue: it has not gone out, and goes no
// more. The run then meets it again as the first entry the cancel leaves out.
void MultiSmsSide::withdrawQueued() {
    if (!m_running || !m_main || m_queuedFirst == 0)
        return;
    if (m_main->sender().engine().withdrawFrom(std::exchange(m_queuedFirst, 0), cancelledReply()) == 0)
        return;
    m_withdrawnEntry = m_queuedEntry;
    m_next = m_queuedEntry;
}

// With a pace set, the next request waits for its turn. The run looks in again at least every
// quarter second, so a cancel is seen at once even at one message a minute.
bool MultiSmsSide::pacedLater() {
    const qint64 wait = m_pace.waitBeforeNext();
    if (wait <= 0)
        return false;
    if (!m_paceTimer.isActive())
        m_paceTimer.start(int(qMin<qint64>(wait, 250)));
    return true;
}

// An entry the cancelled run leaves out is not sent, and its rows in the journal say so: a
// later run of the list offers it again.
void MultiSmsSide::cancelEntry(const MultiSmsEntry& entry, int index) {
    m_counts.add(JournalOutcome::NotSent);
    m_counts.cancelled = true;
    const QString number = BulkRun::recipientNumber(entry.number);
    if (number.isEmpty() || index == m_withdrawnEntry)
        return;
    m_action.entryIndex = m_next - 1;
    m_main->sender().recordNotSent(m_action, number, BulkRun::personalise(m_template, entry), entry.name,
                                   cancelledReply());
}

QString MultiSmsSide::cancelledReply() {
    return QStringLiteral("Abbruch durch User");
}

// False when the run must stop: the local server's folder takes no more messages, or the
// journal cannot record the next request (it must not go out unrecorded).
bool MultiSmsSide::sendEntry(const MultiSmsEntry& entry, const QString& number) {
    m_action.entryIndex = m_next - 1;
    // The action is copied: the window may close while a question of this entry is open.
    const SendController::Action action = m_action;
    m_inEntry = true;
    const bool ok =
        m_main->sender().sendMessage(action, number, BulkRun::personalise(m_template, entry), entry.name);
    m_inEntry = false;
    if (!ok && m_log && m_main && !m_main->sender().lastJournalRefusal().isEmpty())
        m_log->prependMessage(m_main->sender().lastJournalRefusal());
    return ok;
}

// A run that went through to its last entry is closed in the journal: nothing of it is offered
// again. One cut short stays open for the next time the list is opened.
void MultiSmsSide::finishRun(bool complete) {
    if (complete && m_main && !m_action.runId.isEmpty())
        m_main->sender().journal().journal().closeRun(m_action.runId);
    m_running = false;
    m_entries.clear();
    m_skip.clear();
    m_action = SendController::Action();
    if (m_log) {
        m_log->finishRun();
        m_log->prependMessage(RequestOutcome::summary(m_counts));
    }
    if (m_main)
        m_main->refreshCredits();
}

// Each request of the run leaves one line: the gateway's messages, or what became of it.
void MultiSmsSide::logOutcome(const RequestOutcome& outcome) {
    m_counts.add(outcome.outcome);
    if (outcome.messages.isEmpty())
        showReplyMessages({outcome.line()});
    else
        showReplyMessages(outcome.messages);
}

void MultiSmsSide::showReplyMessages(const QStringList& messages) {
    frmMultiSMSLog* log = ensureLog();
    for (const QString& message : messages)
        log->prependMessage(message);
}

// ---- Interrupted runs -------------------------------------------------------------------

QString MultiSmsSide::continueQuestion(const QDateTime& started, int done, int open, int unknown) {
    const QString doneText =
        done == 1 ? QStringLiteral("1 Nachricht wurde") : QStringLiteral("%1 Nachrichten wurden").arg(done);
    QString text = QStringLiteral("Der Massenversand dieser Liste vom %1 wurde nicht abgeschlossen.\r\n"
                                  "%2 bereits versendet oder vom SMS Gateway abgelehnt, %3 noch nicht.")
                       .arg(QLocale().toString(started, QStringLiteral("dd.MM.yyyy HH:mm")), doneText)
                       .arg(open);
    if (unknown == 1)
        text += QStringLiteral("\r\nBei 1 Nachricht ist unklar, ob sie angekommen ist.");
    else if (unknown > 1)
        text += QStringLiteral("\r\nBei %1 Nachrichten ist unklar, ob sie angekommen sind.").arg(unknown);
    return text +
           QStringLiteral("\r\n\r\nMöchten Sie den Versand fortsetzen? Diese Nachrichten werden nicht noch "
                          "einmal verschickt.");
}

QString MultiSmsSide::resendUnknownQuestion(const QStringList& recipients) {
    constexpr int kShown = 20;
    QStringList lines = recipients.mid(0, kShown);
    if (recipients.size() == kShown + 1)
        lines << QStringLiteral("... und 1 weiterer");
    else if (recipients.size() > kShown)
        lines << QStringLiteral("... und %1 weitere").arg(recipients.size() - kShown);
    return QStringLiteral("Bei diesen Empfängern ist unklar, ob die Nachricht angekommen ist (keine Antwort "
                          "des SMS Gateways):\r\n\r\n%1\r\n\r\nSollen diese Nachrichten noch einmal "
                          "versendet werden? Sie kommen dann womöglich doppelt an.")
        .arg(lines.join(QStringLiteral("\r\n")));
}

QString MultiSmsSide::currentListKey() const {
    return m_window ? BulkResume::listKey(m_window->fileName(), m_window->list().entries()) : QString();
}

// Every run is a journal run; one the user chose to continue keeps its id and skips its done
// entries. A journal that cannot be written leaves the run as it is.
void MultiSmsSide::beginJournalRun() {
    const QString key = currentListKey();
    m_skip.clear();
    if (m_continuation && m_continuation->listKey == key) {
        m_action.runId = m_continuation->runId;
        m_skip = m_continuation->skip;
        m_continuation.reset();
        return;
    }
    m_continuation.reset();
    JournalRun run;
    run.runId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    run.listKey = key;
    run.textTemplate = m_template;
    run.entryCount = int(m_entries.size());
    m_action.runId = run.runId;
    m_main->sender().journal().journal().beginRun(run);
}

QString MultiSmsSide::repeatQuestion(const QDateTime& started, int done) {
    return QStringLiteral("Diese Liste ging am %1 schon mit diesem Text hinaus (%2 erreicht oder vom SMS "
                          "Gateway abgelehnt).\r\n\r\nSoll sie wirklich noch einmal an alle gehen? Sie "
                          "bekommen die Nachricht dann doppelt.")
        .arg(QLocale().toString(started.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm")))
        .arg(done);
}

// A finished run of the same list and text within the user's hours: all again only when the
// user says so. (An unfinished one was offered when the list opened.)
bool MultiSmsSide::confirmRepeat() {
    SendJournal& journal = m_main->sender().journal().journal();
    const std::optional<JournalRun> before = journal.latestRunFor(currentListKey(), m_template);
    if (!before || !before->closed || !RerunWindow::covers(*before, RerunWindow::storedHours()))
        return true;
    const int done =
        BulkResume(journal.runOutcomes(before->runId)).count(BulkResume::State::Done, before->entryCount);
    return Prompter::instance().message(m_main, Prompter::Icon::Warning, Branding::productName(),
                                        repeatQuestion(before->started, done),
                                        QMessageBox::Yes | QMessageBox::No,
                                        QMessageBox::No) == QMessageBox::Yes;
}

bool MultiSmsSide::skippedByContinuation(int entryIndex) const {
    return m_skip.contains(entryIndex);
}

void MultiSmsSide::offerContinuation() {
    if (m_running || !m_main || !m_window)
        return;
    SendJournal& journal = m_main->sender().journal().journal();
    const QString key = currentListKey();
    const std::optional<JournalRun> run = journal.openRunFor(key);
    if (!run)
        return;
    const QList<MultiSmsEntry> entries = m_window->list().entries();
    const BulkResume resume(journal.runEntries(run->runId));
    Continuation c{run->runId, key, {}};
    int done = 0;
    int open = 0;
    QList<int> unknown;
    for (int i = 0; i < entries.size(); ++i) {
        const BulkResume::State state = resume.state(i);
        if (state == BulkResume::State::Done) {
            ++done;
            c.skip.insert(i);
        } else if (state == BulkResume::State::Unknown) {
            unknown.append(i);
        } else if (!BulkRun::recipientNumber(entries.at(i).number).isEmpty()) {
            ++open;
        }
    }
    if (open == 0 && unknown.isEmpty()) {
        journal.closeRun(run->runId); // nothing left that could be sent
        return;
    }
    // The start-up notice has asked already.
    const bool accepted = run->runId == m_acceptedRunId;
    m_acceptedRunId.clear();
    const auto answer =
        accepted
            ? QMessageBox::Yes
            : Prompter::instance().message(m_window, Prompter::Icon::Question, Branding::productName(),
                                           continueQuestion(run->started, done, open, int(unknown.size())),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes) {
        journal.closeRun(run->runId);
        return;
    }
    if (!unknown.isEmpty()) {
        QStringList recipients;
        for (int i : unknown)
            recipients << QStringLiteral("%1 (%2)").arg(entries.at(i).name, entries.at(i).number);
        const auto resend = Prompter::instance().message(
            m_window, Prompter::Icon::Warning, Branding::productName(), resendUnknownQuestion(recipients),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (resend != QMessageBox::Yes) {
            for (int i : unknown)
                c.skip.insert(i);
        }
    }
    continueRun(c, run->textTemplate);
}

// One notice per run cut short, newest first. Only one list is in the window at a time: once
// the user continues one, the others stay for later. "Verwerfen" closes a run for good.
void MultiSmsSide::noticeInterruptedRuns() {
    if (m_running || m_continuation || !m_main)
        return;
    SendJournal& journal = m_main->sender().journal().journal();
    // A list already in the window was offered when it opened.
    const QString shown = m_window ? currentListKey() : QString();
    std::optional<InterruptedRun> chosen;
    for (const InterruptedRun& run : InterruptedRun::collect(journal)) {
        if (run.run.listKey == shown)
            continue;
        const bool offered = !chosen && run.resume == InterruptedRun::Resume::InWindow;
        const auto answer = Prompter::instance().message(
            m_main, Prompter::Icon::Information, Branding::productName(), interruptedRunText(run, offered),
            offered ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Discard
                    : QMessageBox::Ok | QMessageBox::Discard,
            offered ? QMessageBox::Yes : QMessageBox::Ok);
        if (answer == QMessageBox::Discard)
            journal.closeRun(run.run.runId);
        else if (offered && answer == QMessageBox::Yes)
            chosen = run;
    }
    if (!chosen)
        return;
    m_acceptedRunId = chosen->run.runId;
    m_main->openListFile(chosen->listFile);
    m_acceptedRunId.clear(); // the list opened without finding the run: nothing is carried on
}

QString MultiSmsSide::interruptedRunText(const InterruptedRun& run, bool offered) {
    constexpr int kTextShown = 60;
    QString text = run.run.textTemplate.simplified();
    if (text.size() > kTextShown)
        text = text.left(kTextShown - 1) + QChar(0x2026);
    const QString list = run.listFile.isEmpty() ? QStringLiteral("nicht gespeichert")
                                                : QStringLiteral("„%1“").arg(run.listFile);
    QString out =
        QStringLiteral(
            "Ein Massenversand wurde unterbrochen.\r\n\r\nListe: %1\r\nBegonnen: %2\r\nText: „%3“\r\n"
            "%4 bereits versendet oder vom SMS Gateway abgelehnt, %5 noch nicht.")
            .arg(list, QLocale().toString(run.run.started.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm")),
                 text)
            .arg(run.done)
            .arg(run.open);
    if (run.unknown == 1)
        out += QStringLiteral("\r\nBei 1 Nachricht ist unklar, ob sie angekommen ist.");
    else if (run.unknown > 1)
        out += QStringLiteral("\r\nBei %1 Nachrichten ist unklar, ob sie angekommen sind.").arg(run.unknown);
    out += QStringLiteral("\r\n\r\n");
    if (offered)
        return out +
               QStringLiteral("Möchten Sie den Versand jetzt im Massenversand fortsetzen? Wer die "
                              "Nachricht schon hat, bekommt sie nicht noch einmal.\r\n„Nein“ erinnert beim "
                              "nächsten Start wieder daran, „Verwerfen“ nicht mehr.");
    switch (run.resume) {
    case InterruptedRun::Resume::InWindow:
        out += QStringLiteral("Öffnen Sie die Liste später im Massenversand, um ihn fortzusetzen.");
        break;
    case InterruptedRun::Resume::NotSaved:
        out += QStringLiteral("Die Liste war nicht gespeichert. Öffnen oder importieren Sie sie im "
                              "Massenversand noch einmal: dann geht die Nachricht nur an die fehlenden "
                              "Empfänger.");
        break;
    case InterruptedRun::Resume::FileChanged:
        out += QStringLiteral("Die Datei fehlt oder enthält inzwischen eine andere Liste; der Versand "
                              "kann nicht fortgesetzt werden.");
        break;
    case InterruptedRun::Resume::CommandLine:
        out += QStringLiteral("Der Versand lief mit velmora-send: mit denselben Angaben und --resume gehen "
                              "nur die fehlenden Nachrichten hinaus.");
        break;
    }
    return out +
           QStringLiteral("\r\n„OK“ erinnert beim nächsten Start wieder daran, „Verwerfen“ nicht mehr.");
}

// The run goes on through the normal send action: balance check, password and confirmation.
void MultiSmsSide::continueRun(const Continuation& continuation, const QString& textTemplate) {
    m_continuation = continuation;
    m_main->setSmsText(textTemplate);
    QMetaObject::invokeMethod(
        m_main, [main = m_main] { main->sendAction(); }, Qt::QueuedConnection);
}
