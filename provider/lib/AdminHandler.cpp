/*
 * Dispatches the /admin/ calls by the path after its seven-byte prefix, e.g. "/admin/balance" to
 * "balance", after parsing the query as UTF-8. Several calls read a value and change it only when
 * the query names a new one, then answer with the current state as text. Replies are plain text
 * with status 200, or 400 with a trailing newline for bad input, compact JSON for lists, and 404
 * for unknown names. The calls reach the store, fault table, recorder, update handler and account
 * handler through the one service reference.
 */
#include "AdminHandler.h"

#include "EndpointTable.h"
#include "FormFields.h"
#include "PageHandler.h"
#include "ProviderService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
HttpReply ok(const QString& text) {
    return HttpReply::bytes(200, text.toUtf8(), "text/plain; charset=utf-8");
}
HttpReply bad(const QString& text) {
    return HttpReply::bytes(400, text.toUtf8() + '\n', "text/plain; charset=utf-8");
}
HttpReply json(const QJsonArray& a) {
    return HttpReply::bytes(200, QJsonDocument(a).toJson(QJsonDocument::Compact), "application/json");
}
// Only "1" and "true" count as set; "yes", "on" or an empty value are false.
bool flag(const QString& v) {
    return v == QLatin1String("1") || v == QLatin1String("true");
}
} // namespace

// Id 0 stands for an unknown address throughout this handler.
qint64 AdminHandler::accountId(const QString& email) {
    ProviderStore::Account a;
    return m_service.store().findAccount(email, &a) ? a.id : 0;
}

HttpReply AdminHandler::handle(const HttpRequest& request) {
    FormFields q;
    // A query that can't be parsed fails before the method or call name is looked at.
    if (!q.parse(request.query(), FormFields::Charset::Utf8))
        return bad(q.error());
    // GET and POST do the same: a call changes something when it names the new value.
    const QByteArray what = request.path().mid(7);
    if (request.method != "GET" && request.method != "POST")
        return bad(QStringLiteral("GET or POST"));
    if (what == "tls")
        return ok(QString::number(m_service.tlsHandshakes()));
    if (what == "fault")
        return fault(q);
    if (what == "faults/clear") {
        m_service.faults().clear();
        return ok(QStringLiteral("ok"));
    }
    if (what == "requests")
        return requests(q);
    if (what == "requests/clear") {
        m_service.recorder().clear(q.value(QStringLiteral("endpoint")));
        return ok(QStringLiteral("ok"));
    }
    if (what == "balance")
        return balance(q, q.contains(QStringLiteral("set")));
    if (what == "account")
        return account(q);
    if (what == "contact")
        return contact(q);
    if (what == "group")
        return group(q, request.body);
    if (what == "messages" || what == "jobs")
        return messages(q, what == "jobs");
    if (what == "applications")
        return json(m_service.store().applications());
    if (what == "mail")
        return ok(m_service.accountHandler().mailFor(q.value(QStringLiteral("email"))));
    if (what == "version") {
        if (q.contains(QStringLiteral("text")))
            m_service.updates().setVersionText(q.value(QStringLiteral("text")));
        return ok(m_service.updates().versionText());
    }
    if (what == "info") {
        if (q.contains(QStringLiteral("number"))) {
            bool isNumber = false;
            const int n = q.value(QStringLiteral("number")).toInt(&isNumber);
            // Range of a signed 16-bit value; the number is stored in canonical form, e.g. "007"
            // is stored as "7".
            if (!isNumber || n < -32768 || n > 32767)
                return bad(QStringLiteral("number: a 16-bit number"));
            m_service.updates().setInfoNumber(QString::number(n));
        }
        return ok(m_service.updates().infoNumber());
    }
    if (what == "update")
        return update(q, request.body);
    if (what == "publickey") {
        // Without a loaded key a temporary one is generated on the first request for the public
        // key.
        if (!m_service.updates().signer().isReady())
            m_service.updates().signer().generateEphemeral();
        return ok(QString::fromLatin1(m_service.updates().signer().publicKeyBase64()));
    }
    if (what == "oem")
        return HttpReply::bytes(200, m_service.oemInf(), "text/plain; charset=utf-8");
    return HttpReply::bytes(404, "unknown admin call\n", "text/plain; charset=utf-8");
}

HttpReply AdminHandler::fault(const FormFields& q) {
    const QString endpoint = q.value(QStringLiteral("endpoint"));
    if (!EndpointTable::isKnown(endpoint))
        return bad(QStringLiteral("unknown endpoint %1").arg(endpoint));
    // A missing or non-numeric count becomes -1; count 0 and invalid modes make set fail, and the
    // reply lists the accepted modes.
    bool counted = false;
    const int count = q.value(QStringLiteral("count")).toInt(&counted);
    if (!m_service.faults().set(endpoint, q.value(QStringLiteral("mode")), counted ? count : -1))
        return bad(QStringLiteral(
            "mode: delay:MS | noanswer | reset | closeafter | resetafter | huge:BYTES | garbage | "
            "status:CODE | reply:TEXT | none"));
    return ok(QStringLiteral("ok"));
}

HttpReply AdminHandler::requests(const FormFields& q) {
    if (!m_service.recorder().isEnabled())
        return bad(QStringLiteral("recording is off (start with --record)"));
    // part chooses the raw request, the target or the body (the default); each recorded entry
    // becomes one base64 line, so binary content survives the text reply.
    const QString part = q.value(QStringLiteral("part"), QStringLiteral("body"));
    QByteArray out;
    for (const RequestRecorder::Entry& e :
         m_service.recorder().entries(q.value(QStringLiteral("endpoint")))) {
        const QByteArray& bytes = part == QLatin1String("raw")      ? e.raw
                                  : part == QLatin1String("target") ? e.target
                                                                    : e.body;
        out += bytes.toBase64() + '\n';
    }
    return HttpReply::bytes(200, out, "text/plain; charset=us-ascii");
}

HttpReply AdminHandler::balance(const FormFields& q, bool write) {
    const qint64 id = accountId(q.value(QStringLiteral("email")));
    if (write) {
        bool isNumber = false;
        const int n = q.value(QStringLiteral("set")).toInt(&isNumber);
        // A write needs a known address and a number the store accepts; the reply is then the
        // balance read back, e.g. set=30 answers "30".
        if (id == 0 || !isNumber || !m_service.store().setBalance(id, n))
            return bad(QStringLiteral("needs a known email and set=N"));
    }
    // -1 marks an unknown address in read mode.
    return ok(QString::number(id == 0 ? -1 : m_service.store().balance(id)));
}

HttpReply AdminHandler::account(const FormFields& q) {
    const QString email = q.value(QStringLiteral("email"));
    const QString password = q.value(QStringLiteral("password"));
    bool isNumber = false;
    // balance defaults to 0; password must be present but may be empty.
    const int balance = q.value(QStringLiteral("balance"), QStringLiteral("0")).toInt(&isNumber);
    if (email.isEmpty() || !q.contains(QStringLiteral("password")) || !isNumber)
        return bad(QStringLiteral("needs email, password and a numeric balance"));
    const qint64 id = m_service.accounts().upsert(email, password, balance);
    return id == 0 ? bad(QStringLiteral("cannot create the account")) : ok(QString::number(id));
}

HttpReply AdminHandler::contact(const FormFields& q) {
    const qint64 id = accountId(q.value(QStringLiteral("email")));
    ProviderStore::Contact c;
    c.name = q.value(QStringLiteral("name"));
    c.number = q.value(QStringLiteral("number"));
    c.isPublic = flag(q.value(QStringLiteral("public")));
    // A contact is always exactly one of public or private.
    c.isPrivate = !c.isPublic;
    if (id == 0 || c.number.isEmpty())
        return bad(QStringLiteral("needs a known email and a number"));
    // The result of addContact tells whether the contact is new or already stored.
    return ok(m_service.store().addContact(id, c) ? QStringLiteral("added") : QStringLiteral("exists"));
}

HttpReply AdminHandler::group(const FormFields& q, const QByteArray& body) {
    const qint64 id = accountId(q.value(QStringLiteral("email")));
    const QString name = q.value(QStringLiteral("name"));
    if (id == 0 || name.isEmpty())
        return bad(QStringLiteral("needs a known email and a name"));
    // The body becomes the lines passed to createGroup; CR is dropped so CRLF and LF bodies split
    // into the same lines.
    QString text = QString::fromUtf8(body);
    text.remove(QLatin1Char('\r'));
    const QString file = PageHandler::createGroup(m_service.store(), id, name, text.split(QLatin1Char('\n')));
    // createGroup answers with a file name, empty on failure.
    return file.isEmpty() ? bad(QStringLiteral("cannot create the group")) : ok(file);
}

HttpReply AdminHandler::messages(const FormFields& q, bool jobs) {
    const QString email = q.value(QStringLiteral("email"));
    // No email passes id 0 to the store; an unknown email answers an empty list instead of an
    // error.
    const qint64 id = email.isEmpty() ? 0 : accountId(email);
    if (!email.isEmpty() && id == 0)
        return json({});
    if (!jobs)
        return json(m_service.store().messages(id));
    QJsonArray out;
    for (const ProviderStore::Job& j : m_service.store().jobs(id)) {
        // Job fields are renamed for JSON, e.g. rule as "cronjobstring" and end as "enddate".
        out.append(QJsonObject{{QStringLiteral("id"), j.id},
                               {QStringLiteral("recipient"), j.recipient},
                               {QStringLiteral("recipientName"), j.recipientName},
                               {QStringLiteral("text"), j.text},
                               {QStringLiteral("term"), j.term},
                               {QStringLiteral("cronjobstring"), j.rule},
                               {QStringLiteral("enddate"), j.end},
                               {QStringLiteral("costPerSending"), j.costPerSending},
                               {QStringLiteral("parts"), j.parts},
                               {QStringLiteral("created"), j.created}});
    }
    return json(out);
}

HttpReply AdminHandler::update(const FormFields& q, const QByteArray& body) {
    // A key from a file is one somebody trusts; it signs the file named at start and nothing else.
    if (m_service.updateKeyFromFile())
        return HttpReply::bytes(403, "the update key signs only the file given with --update-file\n",
                                "text/plain; charset=utf-8");
    const QString version = q.value(QStringLiteral("version"));
    if (version.isEmpty() || body.isEmpty())
        return bad(QStringLiteral("needs version=TEXT and the file as body"));
    // Expiry defaults to seven days from now in UTC; an explicit expires must parse as an ISO date
    // and time.
    QDateTime expires = QDateTime::currentDateTimeUtc().addDays(7);
    if (q.contains(QStringLiteral("expires"))) {
        expires = QDateTime::fromString(q.value(QStringLiteral("expires")), Qt::ISODate);
        if (!expires.isValid())
            return bad(QStringLiteral("expires: yyyy-MM-ddTHH:mm:ssZ"));
    }
    const QString tamper = q.value(QStringLiteral("tamper"));
    // tamper=file or tamper=sig selects the matching Tamper mode for setPackage; any other
    // non-empty value is rejected.
    UpdatePackage::Tamper t = UpdatePackage::Tamper::None;
    if (tamper == QLatin1String("file"))
        t = UpdatePackage::Tamper::File;
    else if (tamper == QLatin1String("sig"))
        t = UpdatePackage::Tamper::Signature;
    else if (!tamper.isEmpty())
        return bad(QStringLiteral("tamper: file | sig"));
    // The manifest names the client file it is for; "file" signs it for another, for tests.
    const QString fileName = q.value(QStringLiteral("file"), QStringLiteral("velmora"));
    m_service.updates().setPackage(fileName, body, version, expires, t);
    // The version text follows the package unless setversion=0; any other value, even "no", also
    // sets it.
    if (q.value(QStringLiteral("setversion"), QStringLiteral("1")) != QLatin1String("0"))
        m_service.updates().setVersionText(version);
    // The reply is the signer's public key in base64.
    return ok(QString::fromLatin1(m_service.updates().signer().publicKeyBase64()));
}
