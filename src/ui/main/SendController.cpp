#include "ui/main/SendController.h"

#include "core/Branding.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "drop/OptionsDrop.h"
#include "gateway/GatewayReply.h"
#include "gateway/SendRequest.h"
#include "gateway/SmsCost.h"
#include "platform/gui/Prompter.h"

#include <QApplication>
#include <QWidget>

namespace {
int g_timeoutMs = GatewayReply::kTimeoutMs;
bool g_journalWarned = false;
bool g_journalEnabled = true;
} // namespace

void SendController::setJournalEnabledForTests(bool enabled) {
    g_journalEnabled = enabled;
}

void SendController::resetJournalWarningForTests() {
    g_journalWarned = false;
}

// A single send goes out unrecorded; a bulk run never does (see postRequest).
QString SendController::journalWarningText(const QString& error, bool bulkRun) {
    const QString consequence =
        bulkRun ? QStringLiteral("Der Massenversand wird vor der ersten Nachricht angehalten, die nicht im "
                                 "Journal verzeichnet werden kann.")
                : QStringLiteral("Einzeln gesendete Nachrichten werden trotzdem versendet, fehlen aber im "
                                 "Journal. Ein Massenversand wird vor der ersten Nachricht angehalten, die "
                                 "nicht verzeichnet werden kann.");
    return QStringLiteral(
               "Das Journal der gesendeten Nachrichten kann nicht geschrieben werden:\r\n%1\r\n\r\n%2")
        .arg(error, consequence);
}

QString SendController::bulkJournalRefusalText(const QString& error) {
    return QStringLiteral("Das Journal der gesendeten Nachrichten kann nicht geschrieben werden (%1). Der "
                          "Massenversand wurde vor dieser Nachricht angehalten, damit nichts ohne Eintrag "
                          "versendet wird.")
        .arg(error);
}

void SendController::setTimeoutMsForTests(int ms) {
    g_timeoutMs = ms > 0 ? ms : GatewayReply::kTimeoutMs;
}
int SendController::timeoutMs() {
    return g_timeoutMs;
}

SendController::SendController(QWidget* window, QObject* parent)
    : QObject(parent), m_window(window), m_engine(new SendEngine()),
      m_journal(std::make_shared<JournalRecorder>()) {
    m_timeout.setObjectName(QStringLiteral("tm"));
    m_engine->setOutcomeSink(m_journal);
    // A single send's late reply is still shown, and the next send does not wait for it.
    m_engine->setLateReplies(true);
    connect(m_journal.get(), &JournalRecorder::writeFailed, this, &SendController::warnJournalUnwritable);
    connect(m_engine, &SendEngine::requestFinished, this, &SendController::onRequestFinished);
    connect(&m_timeout, &QTimer::timeout, this, &SendController::onTimeout);
}

// The engine is not a child: a request on the wire may finish after the window has gone.
SendController::~SendController() {
    m_engine->release();
}

void SendController::applyProxy(int accessType, const QString& proxy) {
    m_engine->setAccess(accessType, proxy);
}

void SendController::beginAction(const QString& password, int expectedDrops) {
    m_action.password = password;
    m_dropConfirmation.start(expectedDrops);
    // The system's proxy is asked once per action, not per request.
    m_engine->resolveProxyFor(mUrls::instance().SendSMS());
}

void SendController::endAction() {
    m_action.password.clear();
}

void SendController::setPhonebookFlags(bool bulkMode, bool privatChecked, bool publicChecked) {
    m_action.bulkMode = bulkMode;
    m_action.privat = privatChecked;
    m_action.isPublic = publicChecked;
}

void SendController::shutDown() {
    m_shutDown = true;
    m_engine->cancelQueued();
    m_sentTexts.clear();
}

bool SendController::sendMessage(const QString& number, const QString& text, const QString& name) {
    return sendMessage(m_action, number, text, name);
}

bool SendController::sendMessage(const Action& action, const QString& number, const QString& text,
                                 const QString& name) {
    const SendOptions options = SendOptions::from(mOptionen::instance());
    const QStringList parts = SendRequest::requestTexts(text, options);
    for (int i = 0; i < parts.size(); ++i) {
        if (!postRequest(action, options, number, parts.at(i), name, text, i + 1, int(parts.size())))
            return false;
    }
    return true;
}

bool SendController::postRequest(const QString& number, const QString& text, const QString& name) {
    return postRequest(m_action, SendOptions::from(mOptionen::instance()), number, text, name, text, 1, 1);
}

bool SendController::postRequest(const Action& action, const SendOptions& options, const QString& number,
                                 const QString& text, const QString& name, const QString& messageText,
                                 int part, int parts) {
    m_journalRefusal.clear();
    if (m_shutDown)
        return false;
    cOptionen& o = mOptionen::instance();
    if (o.xmlIsServerUsed()) {
        const qint64 journalId =
            journalRequest(action, options, number, text, name, o.XmlPfad(), part, parts);
        QString error;
        bool written = false;
        const bool goOn = writeDrop(action, number, text, &written, &error);
        m_journal->recordDrop(journalId, written, error);
        setBusyPointer(false);
        return goOn;
    }

    if (SendRequest::needsSenderQuestion(options)) {
        const auto answer = Prompter::instance().message(
            m_window, Prompter::Icon::Question, SendRequest::kSenderQuestionTitle,
            SendRequest::kSenderQuestion, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes) {
            setBusyPointer(false);
            if (action.bulkMode)
                declineBulkRequest(action, options, number, text, name, part, parts);
            return true;
        }
    }

    SendRequestFields f = SendRequest::fields(options, action.password, number, name, text);
    f.bulkMode = action.bulkMode;
    f.privatChecked = action.privat;
    f.publicChecked = action.isPublic;
    f.job = action.job;
    const QByteArray body = SendRequest::body(f);
    const QString url = SendRequest::endpoint(mUrls::instance().SendSMS(), mUrls::instance().CronSMS(),
                                              action.job.has_value());
    // Journalled before it can reach the wire: a crash leaves it unsent while it waits in the
    // engine's queue and possibly sent once it is being written.
    const qint64 journalId = journalRequest(action, options, number, text, name, url, part, parts, true);
    if (action.bulkMode && g_journalEnabled && journalId <= 0) {
        // A run that goes on unrecorded could send again on resume what went out here.
        m_journalRefusal = bulkJournalRefusalText(m_journal->journal().lastError());
        return false;
    }
    // Queued behind any request still under way; the window stays usable meanwhile.
    const quint64 id =
        m_engine->enqueue(url, body, QByteArray(SendRequest::kContentTypeHeader),
                          action.bulkMode ? SendEngine::Kind::Bulk : SendEngine::Kind::Single, journalId);
    if (!action.bulkMode)
        m_sentTexts.insert(id, messageText);
    return true;
}

JournalEntry SendController::journalEntry(const Action& action, const SendOptions& options,
                                          const QString& number, const QString& text, const QString& name,
                                          const QString& endpoint, int part, int parts) {
    const int cost = SmsCost::updateCostPerSms(options, QString(), number);
    JournalEntry e = JournalEntry::request(name, number, text, part, parts, cost, endpoint, action.job);
    e.runId = action.runId;
    e.entryIndex = action.entryIndex;
    return e;
}

qint64 SendController::journalRequest(const Action& action, const SendOptions& options, const QString& number,
                                      const QString& text, const QString& name, const QString& endpoint,
                                      int part, int parts, bool queued) {
    if (!g_journalEnabled)
        return 0;
    return recordEntry(journalEntry(action, options, number, text, name, endpoint, part, parts),
                       action.bulkMode, queued);
}

qint64 SendController::recordEntry(const JournalEntry& e, bool bulk, bool queued) {
    // A bulk run's requests follow one another at once: their rows are committed in batches.
    m_lastRecordedBulk = bulk;
    if (!bulk)
        return m_journal->recordRequest(e);
    m_recordingBulk = true;
    const qint64 id = queued ? m_journal->recordQueuedRequest(e) : m_journal->recordBulkRequest(e);
    m_recordingBulk = false;
    return id;
}

void SendController::recordNotSent(const Action& action, const QString& number, const QString& text,
                                   const QString& name, const QString& reason) {
    if (!g_journalEnabled)
        return;
    const cOptionen& o = mOptionen::instance();
    const SendOptions options = SendOptions::from(o);
    const QString endpoint = o.xmlIsServerUsed()
                                 ? o.XmlPfad()
                                 : SendRequest::endpoint(mUrls::instance().SendSMS(),
                                                         mUrls::instance().CronSMS(), action.job.has_value());
    const QStringList parts = SendRequest::requestTexts(text, options);
    for (int i = 0; i < parts.size(); ++i) {
        recordEntry(notSentEntry(journalEntry(action, options, number, parts.at(i), name, endpoint, i + 1,
                                              int(parts.size())),
                                 reason),
                    action.bulkMode);
    }
}

JournalEntry SendController::notSentEntry(JournalEntry entry, const QString& reason) {
    entry.outcome = JournalOutcome::NotSent;
    entry.reply = reason;
    entry.updated = QDateTime::currentDateTimeUtc();
    return entry;
}

QString SendController::senderDeclinedText(const QString& name, const QString& number) {
    return QStringLiteral("Ohne Absender auf Ihre Antwort hin nicht versendet: \"%1\" (%2)")
        .arg(name, number);
}

// A request of a run the user chose not to send without a sender: it has its line in the log,
// its count in the summary and its row in the journal, so a later run of the list offers it again.
void SendController::declineBulkRequest(const Action& action, const SendOptions& options,
                                        const QString& number, const QString& text, const QString& name,
                                        int part, int parts) {
    RequestOutcome outcome;
    outcome.outcome = JournalOutcome::NotSent;
    outcome.cause = senderDeclinedText(name, number);
    if (g_journalEnabled) {
        const QString url = SendRequest::endpoint(mUrls::instance().SendSMS(), mUrls::instance().CronSMS(),
                                                  action.job.has_value());
        recordEntry(
            notSentEntry(journalEntry(action, options, number, text, name, url, part, parts), outcome.cause),
            true);
    }
    emit bulkRequestEnded(outcome);
}

// Said after the send has gone on, and once per session: a journal problem never holds up a
// single message, and a bulk run must not ask after every entry.
void SendController::warnJournalUnwritable(const QString& error) {
    // A bulk run stops instead, and says so in its log.
    if (g_journalWarned || m_recordingBulk)
        return;
    g_journalWarned = true;
    QMetaObject::invokeMethod(
        this,
        [this, error, bulk = m_lastRecordedBulk] {
            Prompter::instance().message(m_window, Prompter::Icon::Warning, Branding::productName(),
                                         journalWarningText(error, bulk));
        },
        Qt::QueuedConnection);
}

void SendController::onRequestFinished(quint64 id, SendEngine::Kind kind,
                                       const GatewayPoster::Result& result) {
    const RequestOutcome outcome = RequestOutcome::of(result);
    if (kind == SendEngine::Kind::Bulk) {
        // A bulk run's outcome goes with its batch.
        emit bulkRequestEnded(outcome);
        return;
    }
    // Committed before the user sees it, so the journal already shows what the box says.
    m_journal->commit();
    emit requestEnded(outcome, m_sentTexts.take(id));
}

void SendController::startTimeout() {
    m_timeout.start(g_timeoutMs);
}

void SendController::stopTimeout() {
    m_timeout.stop();
}

void SendController::onTimeout() {
    // Local-server mode never hears from the gateway; the clock keeps running unheard.
    if (mOptionen::instance().xmlIsServerUsed())
        return;
    setBusyPointer(false);
    m_timeout.stop();
    emit timedOut();
}

void SendController::setBusyPointer(bool busy) {
    m_busyPointer = busy;
    if (!m_window)
        return;
    if (busy)
        m_window->setCursor(Qt::WaitCursor);
    else
        m_window->unsetCursor();
}

bool SendController::writeDrop(const Action& action, const QString& number, const QString& text,
                               bool* written, QString* error) {
    const cOptionen& o = mOptionen::instance();
    const DropConfirmation::Variant variant =
        DropConfirmation::variant(o.XmlPfad(), o.xmlSingleUser(), o.xmlGroupUser());
    const XmlDrop::WriteResult result = OptionsDrop::write(
        o, action.password, number, text, Branding::productName(), SendRequest::clientVersionText());
    *written = result.ok;
    if (!result.ok && !OptionsDrop::isWriting(variant)) {
        // No folder or no account: nothing was written, and the confirmation says why.
        *error = result.error;
    } else if (!result.ok) {
        *error = DropConfirmation::failureText(result.error);
        // A message that never reached the folder must not look sent; the action ends here.
        Prompter::instance().message(m_window, Prompter::Icon::Critical, Branding::productName(),
                                     DropConfirmation::failureText(result.error));
        return false;
    }
    if (m_dropConfirmation.partDone())
        Prompter::instance().message(m_window, Prompter::Icon::NoIcon, Branding::productName(),
                                     DropConfirmation::text(variant));
    return true;
}
