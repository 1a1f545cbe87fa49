/*
 * Handles both gateway calls, immediate sending and scheduled jobs, through one path. check()
 * validates the request in a fixed order: method, content type, form parsing, exact field set,
 * login, recipient, text length and tariff, and for jobs the schedule. It fills a Checked record
 * with the account, the parsed form, the normalised number, the part count and the per-SMS cost.
 * handle() then stores a job or deducts credit and records the message, and it answers in
 * ";"-joined German text. Every answer, refusals included, uses HTTP status 200, and an error
 * shows only as a text starting with "Fehler:".
 */
#include "GatewayHandler.h"

#include "FormFields.h"
#include "JobSchedule.h"
#include "PhoneNumber.h"
#include "SmsTariff.h"

#include <QJsonObject>
#include <QRegularExpression>

const char* const GatewayHandler::kSuccessPhrase = "wurde erfolgreich an das Gateway übermittelt.";
const char* const GatewayHandler::kCreatedPhrase = "wurde angelegt.";

namespace {
// Every one of these fields must be present exactly once, even those a sender leaves empty.
const char* const kFields[] = {"email",          "kennwort",        "firma",    "empfaenger",
                               "empfaengername", "private",         "public",   "version",
                               "text",           "absenderkennung", "absender", "statusmeldung",
                               "antwort",        "einlieferung",    "referer",  "long"};
const char* const kScheduleFields[] = {"term", "cronjobstring", "enddate"};
// These fields must hold the exact text "true" or "false"; other spellings such as "1" or "True"
// are refused.
const char* const kFlags[] = {"private",      "public", "absenderkennung", "statusmeldung", "antwort",
                              "einlieferung", "long"};

QString reply(const QStringList& messages) {
    return messages.join(QLatin1Char(';'));
}
} // namespace

// Carries the results of check() into handle(), so handle() never parses or looks anything up
// twice.
struct GatewayHandler::Checked {
    ProviderStore::Account account;
    FormFields form;
    QString recipient;
    int parts = 0;
    int costPerSms = 0;
    JobSchedule schedule;
};

HttpReply GatewayHandler::send(const HttpRequest& request) {
    return handle(request, false);
}

HttpReply GatewayHandler::schedule(const HttpRequest& request) {
    return handle(request, true);
}

// Checks names in the form's order, so the first unknown or repeated name in the body is reported
// first. Missing fields are reported only after all present names have passed.
bool GatewayHandler::checkFieldSet(const FormFields& form, bool scheduled, QString* error) {
    QStringList allowed;
    for (const char* f : kFields)
        allowed.append(QString::fromLatin1(f));
    // The schedule fields are allowed, and therefore required, only on the scheduled path; sending
    // them to the immediate path counts as unknown fields.
    if (scheduled) {
        for (const char* f : kScheduleFields)
            allowed.append(QString::fromLatin1(f));
    }
    for (const QString& name : form.names()) {
        if (!allowed.contains(name)) {
            *error = QStringLiteral("Fehler: Unbekanntes Feld \"%1\" in der Anfrage.").arg(name);
            return false;
        }
        // names() lists a repeated name once for each copy, so the first copy already triggers
        // this check.
        if (form.count(name) > 1) {
            *error = QStringLiteral("Fehler: Das Feld \"%1\" ist mehrfach angegeben.").arg(name);
            return false;
        }
    }
    for (const QString& name : allowed) {
        if (!form.contains(name)) {
            *error = QStringLiteral("Fehler: Das Feld \"%1\" fehlt in der Anfrage.").arg(name);
            return false;
        }
    }
    for (const char* f : kFlags) {
        const QString v = form.value(QString::fromLatin1(f));
        if (v != QLatin1String("true") && v != QLatin1String("false")) {
            *error =
                QStringLiteral("Fehler: Das Feld \"%1\" muss true oder false sein.").arg(QLatin1String(f));
            return false;
        }
    }
    // Only three dot-separated groups of one to five digits pass, for example "2.10.0"; "2.10" or
    // "2.10.0-beta" fail.
    static const QRegularExpression versionShape(QStringLiteral("^\\d{1,5}\\.\\d{1,5}\\.\\d{1,5}$"));
    if (!versionShape.match(form.value(QStringLiteral("version"))).hasMatch()) {
        *error = QStringLiteral("Fehler: Die Programmversion \"%1\" ist ungültig.")
                     .arg(form.value(QStringLiteral("version")));
        return false;
    }
    return true;
}

// Only the password is masked before the raw body is stored; every other byte stays as the client
// sent it, including its encoding.
QByteArray GatewayHandler::withoutPassword(const QByteArray& body) {
    QList<QByteArray> pieces = body.split('&');
    for (QByteArray& p : pieces) {
        if (p.startsWith("kennwort="))
            p = "kennwort=***";
    }
    return pieces.join('&');
}

bool GatewayHandler::check(const HttpRequest& request, bool scheduled, Checked* out, QString* error) {
    if (request.method != "POST") {
        *error = QStringLiteral("Fehler: Nachrichten werden nur per POST angenommen.");
        return false;
    }
    // The check uses a prefix, so a charset parameter after the type is accepted; header case is
    // ignored.
    if (!request.header("content-type").toLower().startsWith("application/x-www-form-urlencoded")) {
        *error =
            QStringLiteral("Fehler: Die Anfrage muss als application/x-www-form-urlencoded gesendet werden.");
        return false;
    }
    FormFields& form = out->form;
    // The default Cp1252 charset is used, so a "+" in the text stays a plus sign, as the gateway's
    // clients expect.
    if (!form.parse(request.body)) {
        *error = form.error();
        return false;
    }
    if (!checkFieldSet(form, scheduled, error))
        return false;

    switch (m_accounts.login(form.value(QStringLiteral("email")), form.value(QStringLiteral("kennwort")),
                             &out->account)) {
    case AccountDirectory::Login::Ok:
        break;
    // Pending accounts get their own message; every other login result gets the same combined
    // message, so it does not reveal which part was wrong.
    case AccountDirectory::Login::Pending:
        *error = QStringLiteral("Fehler: Ihr Konto ist noch nicht freigeschaltet.");
        return false;
    default:
        *error = QStringLiteral("Fehler: Die Kombination aus eMail und Kennwort ist ungültig.");
        return false;
    }

    const QString rawNumber = form.value(QStringLiteral("empfaenger"));
    if (rawNumber.trimmed().isEmpty()) {
        *error = QStringLiteral("Fehler: Es wurde kein Empfänger angegeben.");
        return false;
    }
    // An empty result means the number could not be normalised; a blank number was already refused
    // above with a separate message.
    out->recipient = PhoneNumber::normalised(rawNumber);
    if (out->recipient.isEmpty()) {
        *error =
            QStringLiteral(
                "Fehler: Die Empfängernummer \"%1\" ist ungültig. Die Nummer muss mit der internationalen "
                "Vorwahl \"00\" beginnen.")
                .arg(rawNumber);
        return false;
    }

    const QString text = form.value(QStringLiteral("text"));
    const int size = SmsTariff::size(text);
    const bool senderId = form.value(QStringLiteral("absenderkennung")) == QLatin1String("true");
    const bool longSms = form.value(QStringLiteral("long")) == QLatin1String("true");
    if (text.isEmpty()) {
        *error = QStringLiteral("Fehler: Die Nachricht ist leer.");
        return false;
    }
    if (size > SmsTariff::kMaxSize) {
        *error = QStringLiteral("Fehler: Die Nachricht ist mit %1 Zeichen länger als %2 Zeichen.")
                     .arg(size)
                     .arg(SmsTariff::kMaxSize);
        return false;
    }
    // Long messages require a sender ID; this is checked before the single-SMS limit, so a long
    // text without a sender ID gets this message rather than the length one.
    if (longSms && !senderId) {
        *error = QStringLiteral("Fehler: Lange SMS können nur mit Absenderkennung versendet werden.");
        return false;
    }
    if (!longSms && size > SmsTariff::kSingleLimit) {
        *error = QStringLiteral(
                     "Fehler: Die Nachricht ist mit %1 Zeichen zu lang für eine SMS (höchstens %2 Zeichen).")
                     .arg(size)
                     .arg(SmsTariff::kSingleLimit);
        return false;
    }
    // The part count and the per-SMS cost are kept apart; handle() multiplies them, for example 2
    // parts at 9 credits cost 18.
    out->parts = SmsTariff::parts(size, longSms);
    out->costPerSms =
        SmsTariff::costPerSms(senderId, form.value(QStringLiteral("antwort")) == QLatin1String("true"),
                              form.value(QStringLiteral("statusmeldung")) == QLatin1String("true"));

    // The schedule is parsed last, so a job with a bad schedule is only reported once everything
    // else is valid.
    if (scheduled &&
        !out->schedule.parse(form.value(QStringLiteral("term")), form.value(QStringLiteral("cronjobstring")),
                             form.value(QStringLiteral("enddate")))) {
        *error = out->schedule.error();
        return false;
    }
    return true;
}

HttpReply GatewayHandler::handle(const HttpRequest& request, bool scheduled) {
    Checked c;
    QString error;
    if (!check(request, scheduled, &c, &error))
        return HttpReply::text(200, error);

    const FormFields& form = c.form;
    // Cost of one sending: the per-SMS price times the number of parts.
    const int cost = c.costPerSms * c.parts;
    QJsonObject fields;
    // The stored field map leaves out the password, like the masked raw body below.
    for (const auto& p : form.pairs()) {
        if (p.first != QLatin1String("kennwort"))
            fields.insert(p.first, p.second);
    }
    const QByteArray storedBody = withoutPassword(request.body);
    const QString text = form.value(QStringLiteral("text"));
    const int balance = c.account.balance;

    if (scheduled) {
        // A job only needs enough credit for one sending at creation time; nothing is deducted
        // here.
        if (balance < cost)
            return HttpReply::text(200,
                                   QStringLiteral("Fehler: Ihr Guthaben reicht für diesen Auftrag nicht aus. "
                                                  "Benötigt je Sendung: %1 Credits, vorhanden: %2 Credits.")
                                       .arg(cost)
                                       .arg(balance));
        ProviderStore::Job job;
        job.recipient = c.recipient;
        job.recipientName = form.value(QStringLiteral("empfaengername"));
        job.text = text;
        job.term = form.value(QStringLiteral("term"));
        job.rule = form.value(QStringLiteral("cronjobstring"));
        job.end = form.value(QStringLiteral("enddate"));
        job.costPerSending = cost;
        job.parts = c.parts;
        const qint64 id = m_accounts.store().insertJob(c.account.id, storedBody, fields, job);
        // An id of 0 marks a failed insert.
        if (id == 0)
            return HttpReply::text(200,
                                   QStringLiteral("Fehler: Der Auftrag konnte nicht gespeichert werden."));
        return HttpReply::text(
            200, reply({QStringLiteral("Der Auftrag Nr. %1 an %2 %3")
                            .arg(id)
                            .arg(c.recipient, QString::fromUtf8(kCreatedPhrase)),
                        QStringLiteral("Erste Sendung: %1")
                            .arg(c.schedule.start().toString(QStringLiteral("dd.MM.yyyy HH:mm"))),
                        QStringLiteral("Ende: %1").arg(c.schedule.endText()),
                        QStringLiteral("Kosten je Sendung: %1 Credits").arg(cost)}));
    }

    int after = 0;
    // The balance check and the deduction happen in one store call; when it refuses, the message
    // quotes whatever the call left in after as the available credit.
    if (!m_accounts.store().deduct(c.account.id, cost, &after))
        return HttpReply::text(200,
                               QStringLiteral("Fehler: Ihr Guthaben reicht für diese Nachricht nicht aus. "
                                              "Benötigt: %1 Credits, vorhanden: %2 Credits.")
                                   .arg(cost)
                                   .arg(after));
    // The message is recorded only after credit was taken, under the call name "SendSMS".
    m_accounts.store().insertMessage(c.account.id, QStringLiteral("SendSMS"), storedBody, fields, c.recipient,
                                     text, c.parts, cost);
    QStringList messages = {
        QStringLiteral("Die SMS an %1 %2").arg(c.recipient, QString::fromUtf8(kSuccessPhrase)),
        QStringLiteral("Berechnet: %1 SMS zu je %2 Credits").arg(c.parts).arg(c.costPerSms),
        QStringLiteral("Ihr Guthaben beträgt jetzt %1 Credits.").arg(after)};
    const bool isPrivate = form.value(QStringLiteral("private")) == QLatin1String("true");
    const bool isPublic = form.value(QStringLiteral("public")) == QLatin1String("true");
    // A phone book entry is made only when either flag is set; without a name the number is used
    // as the name. The confirmation line is added only when the store accepts the entry.
    if (isPrivate || isPublic) {
        ProviderStore::Contact contact;
        contact.name = form.value(QStringLiteral("empfaengername")).trimmed();
        contact.number = c.recipient;
        contact.isPrivate = isPrivate;
        contact.isPublic = isPublic;
        if (contact.name.isEmpty())
            contact.name = c.recipient;
        if (m_accounts.store().addContact(c.account.id, contact))
            messages.append(
                QStringLiteral("Der Telefonbucheintrag %1").arg(QString::fromUtf8(kCreatedPhrase)));
    }
    // The delivery note only mentions the account's e-mail address; nothing is sent from here.
    if (form.value(QStringLiteral("einlieferung")) == QLatin1String("true"))
        messages.append(
            QStringLiteral("Die Einlieferungsbestätigung geht per eMail an %1.").arg(c.account.email));
    return HttpReply::text(200, reply(messages));
}
