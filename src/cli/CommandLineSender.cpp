#include "cli/CommandLineSender.h"

#include "core/Branding.h"
#include "core/ProxyConfig.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "drop/OptionsDrop.h"
#include "gateway/AccountCheck.h"
#include "gateway/GatewayReply.h"
#include "gateway/SendRequest.h"
#include "journal/BulkResume.h"
#include "journal/JournalRecorder.h"
#include "journal/RerunWindow.h"
#include "journal/SendJournal.h"
#include "net/FetchRequest.h"
#include "net/HttpClient.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>

#include <sys/stat.h>

namespace {
const QString kSkipped = QStringLiteral("skipped");

QString oneLine(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text.trimmed();
}
} // namespace

CommandLineSender::CommandLineSender(const SendCommand& command, QTextStream& out, QTextStream& err,
                                     QObject* parent)
    : QObject(parent), m_command(command), m_out(out), m_err(err) {}

// The engine is not a child: a request on the wire ends (or times out) before it goes.
CommandLineSender::~CommandLineSender() {
    if (m_engine)
        m_engine->release();
}

void CommandLineSender::start() {
    if (!prepare())
        return;
    reportImportSkips();
    if (m_command.dryRun) {
        preview();
        finish();
        return;
    }
    checkAccount();
}

void CommandLineSender::reportImportSkips() {
    if (m_command.importSkipped == 0 && m_command.duplicatesSkipped.isEmpty())
        return;
    m_err << QStringLiteral("velmora-send: ") << oneLine(m_command.importReport) << '\n';
    for (const MultiSmsEntry& e : m_command.duplicatesSkipped)
        m_err << QStringLiteral(
                     "velmora-send: übersprungen – Rufnummer schon in einer früheren Zeile: %1%2\n")
                     .arg(e.number, e.name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(e.name));
    m_err.flush();
    // Rows of the file that did not become entries count like entries that were not sent.
    if (m_command.importSkipped > 0)
        m_status = kNotAllConfirmed;
}

// Asked once before the first request: with a wrong password every request of a list would be
// refused, one by one. Without an answer the run goes on; the gateway has the last word.
void CommandLineSender::checkAccount() {
    const cOptionen& o = mOptionen::instance();
    if (o.xmlIsServerUsed() || o.xmlGroupUser() || m_password.isEmpty()) {
        run();
        return;
    }
    auto* http = new HttpClient(this);
    http->setAccessType(ProxyConfig::httpAccessType());
    http->setProxy(ProxyConfig::httpProxy());
    FetchRequest* request =
        http->get(AccountCheck::url(mUrls::instance().CheckUser(), o.Username(), m_password));
    connect(request, &FetchRequest::finished, this, [this, http](const FetchResult& result) {
        http->deleteLater();
        if (result.ok && AccountCheck::read(result.text()) == AccountCheck::Answer::Unknown) {
            fail(QStringLiteral(
                     "Zugangsdaten abgelehnt: Der Anbieter kennt kein freigeschaltetes Konto „%1“ mit "
                     "diesem Kennwort. Bitte prüfen Sie eMail-Adresse und Kennwort. Es wurde nichts "
                     "gesendet.")
                     .arg(mOptionen::instance().Username()));
            return;
        }
        run();
    });
}

void CommandLineSender::run() {
    if (!m_command.single)
        m_pace =
            BulkPace(m_command.pacePerMinute >= 0 ? m_command.pacePerMinute : BulkPace::storedPerMinute());
    QString optOutError;
    if (!m_command.single && !m_optOut.load(&optOutError)) {
        fail(optOutError + QStringLiteral(" Es wurde nichts gesendet."));
        return;
    }
    if (!m_command.single && !beginRun())
        return;
    plan();
    postNext();
}

// A list that went out with this text before, unfinished or lately, is sent again only when
// the caller says how: a rerun must not reach anyone twice by accident.
bool CommandLineSender::beginRun() {
    SendJournal& journal = m_journal->journal();
    const QString key = BulkResume::listKey(m_command.listFile, m_command.recipients);
    const std::optional<JournalRun> before = journal.latestRunFor(key, m_command.text);
    if (before && RerunWindow::covers(*before, RerunWindow::storedHours()) && !carryOver(*before))
        return false;
    if (m_runId.isEmpty()) {
        JournalRun run;
        run.runId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        run.listKey = key;
        run.textTemplate = m_command.text;
        run.entryCount = int(m_command.recipients.size());
        // Unrecorded, the run could not be continued; the first request's row decides.
        if (journal.beginRun(run))
            m_runId = run.runId;
    }
    return true;
}

bool CommandLineSender::carryOver(const JournalRun& before) {
    SendJournal& journal = m_journal->journal();
    const BulkResume resume(journal.runEntries(before.runId));
    const int n = int(m_command.recipients.size());
    const int done = resume.count(BulkResume::State::Done, n);
    const int unknown = resume.count(BulkResume::State::Unknown, n);
    const QString when = before.started.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    switch (m_command.rerun) {
    case SendCommand::Rerun::Refuse:
        fail(QStringLiteral(
                 "Diese Liste ging am %1 schon mit diesem Text hinaus%2: %3 erreicht, %4 mit unklarem "
                 "Ausgang, %5 noch nicht. Mit --resume gehen nur die fehlenden hinaus, mit --restart "
                 "alle noch einmal. Es wurde nichts gesendet.")
                 .arg(when, before.closed ? QString() : QStringLiteral(" (nicht abgeschlossen)"))
                 .arg(done)
                 .arg(unknown)
                 .arg(n - done - unknown));
        return false;
    case SendCommand::Rerun::Restart:
        journal.closeRun(before.runId);
        return true;
    case SendCommand::Rerun::Resume:
        break;
    }
    m_runId = before.runId;
    m_carriedFrom = when;
    for (int i = 0; i < n; ++i) {
        if (resume.state(i) != BulkResume::State::NotPosted)
            m_carried.insert(i, resume.state(i));
    }
    if (done > 0) {
        m_err << QStringLiteral(
                     "velmora-send: Fortsetzung des Versands vom %1: %2 Empfänger haben die Nachricht "
                     "schon und werden übersprungen.\n")
                     .arg(when)
                     .arg(done);
        m_err.flush();
    }
    return true;
}

bool CommandLineSender::prepare() {
    const cOptionen& o = mOptionen::instance();
    m_options = SendOptions::from(o);
    if (o.Username().trimmed().isEmpty() && !o.xmlIsServerUsed()) {
        fail(QStringLiteral("Es ist kein Konto eingerichtet. Bitte richten Sie es zuerst in Velmora ein."));
        return false;
    }
    if (m_command.dryRun)
        return true;
    if (!m_command.passwordFile.isEmpty() && !QFile::exists(m_command.passwordFile)) {
        fail(QStringLiteral("Die Kennwortdatei „%1“ gibt es nicht.").arg(m_command.passwordFile));
        return false;
    }
    if (!m_command.passwordFile.isEmpty() && !passwordFileIsPrivate())
        return false;
    m_password = password();
    if (m_password.isEmpty() && !o.xmlGroupUser()) {
        fail(QStringLiteral(
            "Kein Kennwort: Bitte setzen Sie VELMORA_PASSWORD, geben Sie --password-file an oder "
            "speichern Sie das Kennwort in Velmora."));
        return false;
    }
    if (!o.xmlIsServerUsed() && SendRequest::needsSenderQuestion(m_options)) {
        fail(QStringLiteral(
            "Die Absenderkennung ist eingeschaltet, aber leer. Bitte tragen Sie in Velmora einen "
            "Absender ein oder schalten Sie die Absenderkennung aus."));
        return false;
    }
    m_url = SendRequest::endpoint(mUrls::instance().SendSMS(), mUrls::instance().CronSMS(),
                                  m_command.job.has_value());
    if (!o.xmlIsServerUsed() && !GatewayPoster::isPostable(HttpClient::toUrl(m_url))) {
        // Said once, not once per row: no row of the list could go out.
        fail(QStringLiteral("Die Adresse des SMS Gateways „%1“ ist ungültig. Es wurde nichts gesendet.")
                 .arg(m_url),
             kNotAllConfirmed);
        return false;
    }
    m_engine = new SendEngine();
    m_engine->setAccess(ProxyConfig::httpAccessType(), ProxyConfig::httpProxy());
    m_engine->resolveProxyFor(m_url);
    m_journal = std::make_shared<JournalRecorder>();
    m_engine->setOutcomeSink(m_journal);
    connect(m_engine, &SendEngine::requestFinished, this, &CommandLineSender::onFinished);
    // A request whose row could not be written is not sent (see post()); this is said when
    // an outcome could not be recorded.
    connect(m_journal.get(), &JournalRecorder::writeFailed, this, [this](const QString& error) {
        if (m_recording)
            return;
        m_err << QStringLiteral(
                     "Warnung: Das Journal der gesendeten Nachrichten kann nicht geschrieben werden (%1).\n")
                     .arg(error);
        m_err.flush();
    });
    return true;
}

// As ssh does with a private key: a file others may read no longer keeps a secret, and using it
// silently would hide that.
bool CommandLineSender::passwordFileIsPrivate() {
    struct stat st {};
    if (::stat(QFile::encodeName(m_command.passwordFile).constData(), &st) != 0 ||
        (st.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return true;
    fail(QStringLiteral("Die Kennwortdatei „%1“ ist auch anderen Benutzern zugänglich (Modus %2). Bitte "
                        "machen Sie sie mit „chmod 600“ nur für sich lesbar.")
             .arg(m_command.passwordFile)
             .arg(uint(st.st_mode & 07777), 4, 8, QLatin1Char('0')));
    return false;
}

// The environment, else the first line of the password file, else the one Velmora keeps.
QString CommandLineSender::password() const {
    if (qEnvironmentVariableIsSet("VELMORA_PASSWORD"))
        return qEnvironmentVariable("VELMORA_PASSWORD");
    if (!m_command.passwordFile.isEmpty()) {
        QFile f(m_command.passwordFile);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(f.readLine()).remove(u'\r').remove(u'\n');
    }
    return mOptionen::instance().kennwort();
}

// A single message is sent as written: its placeholders are filled by nothing but themselves.
MultiSmsEntry CommandLineSender::planEntry(const MultiSmsEntry& entry) const {
    if (!m_command.single)
        return entry;
    MultiSmsEntry literal = entry;
    literal.name = QStringLiteral("%name%");
    literal.frei1 = QStringLiteral("%frei1%");
    literal.frei2 = QStringLiteral("%frei2%");
    return literal;
}

void CommandLineSender::plan() {
    for (int i = 0; i < m_command.recipients.size(); ++i) {
        const MultiSmsEntry& entry = m_command.recipients.at(i);
        const BulkPreview::Row row = BulkPreview::figures(planEntry(entry), m_command.text, m_options);
        Request r;
        r.entry = i;
        r.name = entry.name;
        r.number = row.number;
        r.costPerSms = row.costPerSms;
        const BulkResume::State carried = m_carried.value(i, BulkResume::State::NotPosted);
        if (carried == BulkResume::State::Done)
            continue;
        if (carried == BulkResume::State::Unknown) {
            // Maybe it arrived: never sent again without the user looking first.
            r.text = row.text;
            r.refusal = QStringLiteral("Ausgang im Versand vom %1 unklar – wird nicht noch einmal gesendet")
                            .arg(m_carriedFrom);
            r.skipOutcome = JournalOutcome::Unknown;
            m_requests << r;
            continue;
        }
        if (!row.refused() && m_optOut.contains(row.number)) {
            r.text = row.text;
            r.refusal = OptOutList::kSkippedReason;
            m_requests << r;
            continue;
        }
        if (row.refused()) {
            r.text = row.text;
            r.refusal = BulkPreview::refusalText(row.refusal);
            m_requests << r;
            continue;
        }
        const QStringList parts = SendRequest::requestTexts(row.text, m_options);
        r.parts = int(parts.size());
        for (int p = 0; p < parts.size(); ++p) {
            r.part = p + 1;
            r.text = parts.at(p);
            m_requests << r;
        }
    }
}

void CommandLineSender::preview() {
    BulkPreview preview(m_command.recipients, m_command.text, m_options);
    for (int i = 0; i < preview.count(); ++i) {
        const BulkPreview::Row row =
            BulkPreview::figures(planEntry(preview.entryAt(i)), m_command.text, m_options);
        const QString name = preview.entryAt(i).name;
        if (row.refused())
            m_status = kNotAllConfirmed;
        if (m_command.json) {
            const QJsonObject line{{QStringLiteral("entry"), i + 1},
                                   {QStringLiteral("name"), name},
                                   {QStringLiteral("number"), row.number},
                                   {QStringLiteral("text"), row.text},
                                   {QStringLiteral("size"), row.size},
                                   {QStringLiteral("sms"), row.parts},
                                   {QStringLiteral("costPerSms"), row.costPerSms},
                                   {QStringLiteral("credits"), row.credits},
                                   {QStringLiteral("refusal"), BulkPreview::refusalText(row.refusal)}};
            m_out << QJsonDocument(line).toJson(QJsonDocument::Compact) << '\n';
            continue;
        }
        m_out << QStringLiteral("%1/%2 %3%4: ")
                     .arg(i + 1)
                     .arg(preview.count())
                     .arg(row.number.isEmpty() ? QStringLiteral("(keine Nummer)") : row.number,
                          name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name));
        if (row.refused())
            m_out << QStringLiteral("wird nicht gesendet – %1\n").arg(BulkPreview::refusalText(row.refusal));
        else
            m_out << QStringLiteral("%1 Zeichen, %2 SMS, %3 Credits\n")
                         .arg(row.size)
                         .arg(row.parts)
                         .arg(row.credits);
        m_out << QStringLiteral("    %1\n").arg(oneLine(row.text));
    }
    if (!m_command.json)
        m_out << BulkPreview::totalsText(preview.completeTotals(), -1) << '\n';
    m_out.flush();
}

bool CommandLineSender::interrupt() {
    if (m_finished || m_interrupted)
        return false;
    m_interrupted = true;
    m_err << QStringLiteral("velmora-send: Abbruch – es wird nichts mehr gesendet. Eine Anfrage, die schon "
                            "unterwegs ist, wird zu Ende gebracht (Strg+C noch einmal beendet sofort).\n");
    m_err.flush();
    // The request waiting behind the one on the wire has not gone out: it goes no more.
    if (m_engine) {
        for (int withdrawn = m_engine->cancelQueued(); withdrawn > 0 && !m_onTheWay.isEmpty(); --withdrawn)
            m_next = m_onTheWay.takeLast();
    }
    // Waiting for the pace, nothing is on the wire: stop now rather than when the wait is over.
    if (m_onTheWay.isEmpty() && m_next < m_requests.size())
        QMetaObject::invokeMethod(this, &CommandLineSender::postNext, Qt::QueuedConnection);
    return true;
}

// At most one request waits behind the one on the wire, built while the gateway works on
// that one, so it goes out the moment the reply is in. Skipped entries and paced runs wait
// until nothing is under way, so every line comes in the list's order.
bool CommandLineSender::mayQueueBehind(const Request& r) const {
    return m_onTheWay.size() == 1 && r.refusal.isEmpty() && m_pace.perMinute() == 0;
}

void CommandLineSender::postNext() {
    if (m_finished)
        return; // an interrupt ended the run while a paced wait was pending

    if (m_interrupted && m_next < m_requests.size()) {
        m_cutShort = true;
        m_counts[int(JournalOutcome::NotSent)] += int(m_requests.size()) - m_next;
        m_status = kNotAllConfirmed;
        m_next = int(m_requests.size());
    }
    while (m_next < m_requests.size()) {
        const Request& r = m_requests.at(m_next);
        if (!m_onTheWay.isEmpty() && !mayQueueBehind(r))
            return; // the engine's next end brings the run back here
        if (r.refusal.isEmpty()) {
            // With a pace, the request waits its turn; Ctrl+C meanwhile is seen when it comes.
            if (const qint64 wait = m_pace.waitBeforeNext(); wait > 0) {
                QTimer::singleShot(int(wait), this, &CommandLineSender::postNext);
                return;
            }
            if (!post(r))
                return;
            continue;
        }
        report(m_next++, r.skipOutcome, r.refusal);
    }
    if (m_onTheWay.isEmpty())
        finish();
}

// True when the request went to the engine; otherwise the run goes on (or ends) from elsewhere.
bool CommandLineSender::post(const Request& r) {
    const cOptionen& o = mOptionen::instance();
    JournalEntry e = JournalEntry::request(r.name, r.number, r.text, r.part, r.parts, r.costPerSms,
                                           o.xmlIsServerUsed() ? o.XmlPfad() : m_url, m_command.job);
    e.runId = m_runId;
    e.entryIndex = r.entry;
    m_recording = true;
    // A list's rows go through the intent log and are committed in batches, as the window's runs
    // are: durable before the request is written, without a transaction per request.
    const bool batched = !m_command.single && !o.xmlIsServerUsed();
    const qint64 journalId = batched ? m_journal->recordQueuedRequest(e) : m_journal->recordRequest(e);
    m_recording = false;
    if (journalId <= 0) {
        stopUnrecorded();
        return false;
    }
    // Counted from the journal's row, so the rows show the pace the caller asked for.
    m_pace.markSent();
    if (o.xmlIsServerUsed()) {
        writeDrop(r, journalId);
        return false;
    }
    SendRequestFields f = SendRequest::fields(m_options, m_password, r.number, r.name, r.text);
    f.bulkMode = !m_command.single;
    f.job = m_command.job;
    m_onTheWay.append(m_next++);
    m_engine->enqueue(m_url, SendRequest::body(f), QByteArray(SendRequest::kContentTypeHeader),
                      m_command.single ? SendEngine::Kind::Single : SendEngine::Kind::Bulk, journalId);
    return true;
}

// A request the journal has no row of must not go out: a rerun could not know it was sent.
void CommandLineSender::stopUnrecorded() {
    m_err << QStringLiteral("velmora-send: Das Journal der gesendeten Nachrichten kann nicht geschrieben "
                            "werden (%1). Der Versand wurde vor Nachricht %2 von %3 angehalten.\n")
                 .arg(m_journal->journal().lastError())
                 .arg(m_next + 1)
                 .arg(m_requests.size());
    m_err.flush();
    m_counts[int(JournalOutcome::NotSent)] += int(m_requests.size()) - m_next;
    m_status = kNotAllConfirmed;
    m_next = int(m_requests.size());
    m_cutShort = true;
    // A request still on the wire ends first, with its line.
    if (m_onTheWay.isEmpty())
        finish();
}

void CommandLineSender::writeDrop(const Request& r, qint64 journalId) {
    const XmlDrop::WriteResult result =
        OptionsDrop::write(mOptionen::instance(), m_password, r.number, r.text, Branding::productName(),
                           SendRequest::clientVersionText());
    m_journal->recordDrop(journalId, result.ok, result.error);
    report(m_next++, result.ok ? JournalOutcome::Drop : JournalOutcome::NotSent,
           result.ok ? result.path : result.error);
    // A folder that takes no file will take none of the following either.
    if (!result.ok) {
        m_next = int(m_requests.size());
        m_cutShort = true;
        finish();
        return;
    }
    QMetaObject::invokeMethod(this, &CommandLineSender::postNext, Qt::QueuedConnection);
}

void CommandLineSender::onFinished(quint64, SendEngine::Kind, const GatewayPoster::Result& result) {
    const JournalRecorder::Classified c = JournalRecorder::classify(result);
    report(m_onTheWay.takeFirst(), c.outcome, c.reply.isEmpty() ? result.error : c.reply);
    postNext();
}

void CommandLineSender::report(int index, JournalOutcome outcome, const QString& reply) {
    const Request& r = m_requests.at(index);
    const int number = index + 1;
    const bool skipped = !r.refusal.isEmpty();
    ++m_counts[int(outcome)];
    if (outcome != JournalOutcome::Confirmed && outcome != JournalOutcome::Drop)
        m_status = kNotAllConfirmed;
    const QString key = skipped ? kSkipped : JournalOutcomes::key(outcome);
    if (m_command.json) {
        const QJsonObject line{{QStringLiteral("request"), number}, {QStringLiteral("entry"), r.entry + 1},
                               {QStringLiteral("name"), r.name},    {QStringLiteral("number"), r.number},
                               {QStringLiteral("part"), r.part},    {QStringLiteral("parts"), r.parts},
                               {QStringLiteral("text"), r.text},    {QStringLiteral("outcome"), key},
                               {QStringLiteral("reply"), reply}};
        m_out << QJsonDocument(line).toJson(QJsonDocument::Compact) << '\n';
    } else {
        const QString label = skipped ? QStringLiteral("übersprungen") : JournalOutcomes::label(outcome);
        m_out << QStringLiteral("%1/%2 %3%4%5: %6")
                     .arg(number)
                     .arg(m_requests.size())
                     .arg(r.number.isEmpty() ? QStringLiteral("(keine Nummer)") : r.number,
                          r.name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(r.name),
                          r.parts > 1 ? QStringLiteral(" Teil %1/%2").arg(r.part).arg(r.parts) : QString(),
                          label);
        if (!reply.isEmpty())
            m_out << QStringLiteral(" – ") << oneLine(reply);
        m_out << '\n';
    }
    m_out.flush();
}

void CommandLineSender::finish() {
    m_finished = true;
    if (m_journal)
        m_journal->commit();
    // A run cut short stays open, so the next call can continue it.
    if (!m_runId.isEmpty() && !m_cutShort)
        m_journal->journal().closeRun(m_runId);
    if (!m_command.json && !m_command.dryRun) {
        // The outcomes in the words of every other place (window, bulk log, journal).
        m_out << QStringLiteral("Fertig: %1 %2, %3 %4, %5 %6, %7 %8")
                     .arg(m_counts[int(JournalOutcome::Confirmed)])
                     .arg(JournalOutcomes::label(JournalOutcome::Confirmed))
                     .arg(m_counts[int(JournalOutcome::Refused)])
                     .arg(JournalOutcomes::label(JournalOutcome::Refused))
                     .arg(m_counts[int(JournalOutcome::Unknown)] + m_counts[int(JournalOutcome::Pending)])
                     .arg(JournalOutcomes::label(JournalOutcome::Unknown))
                     .arg(m_counts[int(JournalOutcome::NotSent)])
                     .arg(JournalOutcomes::label(JournalOutcome::NotSent));
        if (m_counts[int(JournalOutcome::Drop)] > 0)
            m_out << QStringLiteral(", %1 als Datei für den lokalen Server abgelegt")
                         .arg(m_counts[int(JournalOutcome::Drop)]);
        m_out << QStringLiteral(".\n");
        m_out.flush();
    }
    QMetaObject::invokeMethod(
        this, [this] { emit finished(m_status); }, Qt::QueuedConnection);
}

void CommandLineSender::fail(const QString& error, int status) {
    m_finished = true;
    m_err << QStringLiteral("velmora-send: ") << error << '\n';
    m_err.flush();
    m_status = status;
    QMetaObject::invokeMethod(
        this, [this] { emit finished(m_status); }, Qt::QueuedConnection);
}
