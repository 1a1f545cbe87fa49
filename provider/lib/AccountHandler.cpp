/*
 * Serves three client calls over the account directory; every reply is HTTP 200 with a short
 * numeric code as text, so outcomes differ only by that code. An application creates an inactive
 * account with a generated password and balance 0, and writes the password as a mail text file
 * into the mail folder instead of sending it. The first successful check with that password
 * activates the account with the welcome credit. mailFor reads the file back.
 */
#include "AccountHandler.h"

#include "FormFields.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {
const char* const kApplicationFields[] = {"name",    "vorname", "firma", "email", "telefon",   "fax",
                                          "strasse", "plz",     "ort",   "land",  "gutschein", "referer"};
const char* const kMandatory[] = {"name", "vorname", "email", "strasse", "plz", "ort"};

// Rejects any field outside the list and any field given twice; a query with no fields passes, so
// callers still check for the fields they need.
bool onlyKnown(const FormFields& form, const QStringList& known) {
    for (const QString& n : form.names()) {
        if (!known.contains(n) || form.count(n) > 1)
            return false;
    }
    return true;
}

bool plausibleEmail(const QString& email) {
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return shape.match(email).hasMatch();
}
} // namespace

HttpReply AccountHandler::balance(const HttpRequest& request) {
    FormFields query;
    ProviderStore::Account account;
    // A malformed query, extra fields, an unknown address and an inactive (applied but not yet
    // checked) account all answer "-1".
    if (!query.parse(request.query()) || !onlyKnown(query, {QStringLiteral("email")}) ||
        !m_accounts.store().findAccount(query.value(QStringLiteral("email")), &account) || !account.active)
        return HttpReply::text(200, QStringLiteral("-1"));
    return HttpReply::text(200, QString::number(account.balance));
}

HttpReply AccountHandler::checkUser(const HttpRequest& request) {
    FormFields query;
    // Code 2 means the request itself was malformed; code 1 below covers both an unknown address
    // and a wrong password.
    if (!query.parse(request.query()) ||
        !onlyKnown(query, {QStringLiteral("email"), QStringLiteral("password")}) ||
        !query.contains(QStringLiteral("email")) || !query.contains(QStringLiteral("password")))
        return HttpReply::text(200, QStringLiteral("2"));
    ProviderStore::Account account;
    switch (m_accounts.login(query.value(QStringLiteral("email")), query.value(QStringLiteral("password")),
                             &account)) {
    case AccountDirectory::Login::Ok:
        return HttpReply::text(200, QStringLiteral("0"));
    case AccountDirectory::Login::Pending:
        // The applicant proved he received the password: the account goes live with the welcome credit.
        m_accounts.store().activate(account.id, kWelcomeCredits);
        return HttpReply::text(200, QStringLiteral("0"));
    default:
        return HttpReply::text(200, QStringLiteral("1"));
    }
}

HttpReply AccountHandler::createUser(const HttpRequest& request) {
    FormFields query;
    QStringList known;
    for (const char* f : kApplicationFields)
        known.append(QString::fromLatin1(f));
    // Code 4: unknown, repeated or absent application fields; all twelve fields must be present,
    // even if empty.
    if (!query.parse(request.query()) || !onlyKnown(query, known))
        return HttpReply::text(200, QStringLiteral("4"));
    for (const QString& f : known) {
        if (!query.contains(f))
            return HttpReply::text(200, QStringLiteral("4"));
    }
    // Code 1: a mandatory field is blank after trimming; fields outside the mandatory list, such
    // as fax, may stay empty.
    for (const char* f : kMandatory) {
        if (query.value(QString::fromLatin1(f)).trimmed().isEmpty())
            return HttpReply::text(200, QStringLiteral("1"));
    }
    const QString email = query.value(QStringLiteral("email")).trimmed();
    if (!plausibleEmail(email) || query.value(QStringLiteral("name")).size() > 100 ||
        query.value(QStringLiteral("vorname")).size() > 100)
        return HttpReply::text(200, QStringLiteral("3"));
    ProviderStore::Account existing;
    if (m_accounts.store().findAccount(email, &existing))
        return HttpReply::text(200, QStringLiteral("2"));

    QVariantMap details;
    for (const QString& f : known)
        details.insert(f, query.value(f));
    const QString password = PasswordHash::generate();
    // Created inactive with balance 0 and the untrimmed applicant fields as details; id 0 means
    // the store failed (code 5).
    if (m_accounts.store().createAccount(email, m_accounts.hashes().hash(password), 0, false, details) == 0)
        return HttpReply::text(200, QStringLiteral("5"));
    const QString product = query.value(QStringLiteral("referer")).isEmpty()
                                ? QStringLiteral("Velmora")
                                : query.value(QStringLiteral("referer"));
    // The five-argument arg fills %1 to %5, then the second arg fills %6, the lowest marker left,
    // with the welcome credit.
    const QString mail =
        QStringLiteral("An: %1\nBetreff: Ihr Kennwort für %2\n\nGuten Tag %3 %4,\n\n"
                       "Ihr persönliches Kennwort für %2 lautet: %5\n\n"
                       "Nach der ersten Anmeldung schreiben wir Ihrem Konto %6 Credits gut.\n")
            .arg(email, product, query.value(QStringLiteral("vorname")), query.value(QStringLiteral("name")),
                 password)
            .arg(kWelcomeCredits);
    if (!writeMail(email, mail))
        return HttpReply::text(200, QStringLiteral("5"));
    return HttpReply::text(200, QStringLiteral("0"));
}

QString AccountHandler::mailPath(const QString& email) const {
    QString safe = email;
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9@._-]")), QStringLiteral("_"));
    return QDir(m_mailFolder).filePath(safe + QStringLiteral(".txt"));
}

bool AccountHandler::writeMail(const QString& email, const QString& text) {
    if (!QDir().mkpath(m_mailFolder))
        return false;
    // Folder and file are left readable by the owner only, since the mail holds a plain password.
    QFile::setPermissions(m_mailFolder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // QSaveFile writes to a temporary file and replaces the target only at commit, so each address
    // keeps one complete mail, the last one written.
    QSaveFile f(mailPath(email));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(text.toUtf8());
    return f.commit();
}

QString AccountHandler::mailFor(const QString& email) const {
    QFile f(mailPath(email));
    // No mail for the address gives an empty string.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}
