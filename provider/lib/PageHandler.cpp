/*
 * Serves the provider's web pages: fixed home, help, terms and news pages, plus the phonebook,
 * group, credit shop and scheduled-job pages that need an account. Each account page first passes
 * enter(). On a GET or HEAD, enter() logs in from the query and opens a session; on a POST, it
 * finds the account through the posted session field. Every form a page renders carries that
 * session and the background colour as hidden fields, so the next POST passes enter() again. The
 * handler then carries out the posted action, stores a notice or failure in the Visit and renders
 * the body from the store.
 */
#include "PageHandler.h"

#include "Cp1252Text.h"
#include "FormFields.h"
#include "HtmlPage.h"
#include "JobSchedule.h"
#include "PhoneNumber.h"

#include <QRegularExpression>

#include <sodium.h>

using H = HtmlPage;

namespace {
// Package sizes and prices are paired by index, and the shop accepts only these amounts.
const int kPackages[] = {100, 500, 1000, 5000};
const char* const kPrices[] = {"9,00", "40,00", "75,00", "350,00"};

// Each form posts the session and the background colour back, which enter() needs to find the
// account again.
QString form(const QString& action, const QString& session, const QString& backColor, const QString& inner) {
    return QStringLiteral("<form method=\"post\" action=\"%1\">%2%3%4</form>")
        .arg(action, H::hidden(QStringLiteral("sitzung"), session),
             H::hidden(QStringLiteral("backcolor"), backColor), inner);
}

// Six hex digits, or empty; the value goes back into the page's forms.
QString validColor(const QString& text) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    // Anything other than exactly six hex digits becomes empty, so only such a value reaches the
    // pages' forms and colours.
    return hex.match(text).hasMatch() ? text : QString();
}

QString randomHex(int bytes) {
    QByteArray raw(bytes, '\0');
    // libsodium's randombytes_buf fills the buffer; hex encoding doubles the length, so 12 bytes
    // give 24 characters.
    randombytes_buf(raw.data(), size_t(raw.size()));
    return QString::fromLatin1(raw.toHex());
}
} // namespace

// Fills visit for an account page and returns true, or sets reply and returns false. A POST must
// be URL-encoded and parse as UTF-8, and it is tied to an account only through its session value.
// A GET or HEAD logs in with the email and with the password field named by passwordName, which
// differs between pages, and opens a new session. Any other method gets a plain-text 405.
bool PageHandler::enter(const HttpRequest& request, const char* passwordName, Visit* visit, FormFields* form,
                        HttpReply* reply, const QString& title, bool withClose) {
    const QString close = withClose ? H::closeLink(QStringLiteral("Schliessen")) : QString();
    // Refusals are ordinary pages with status 200 that carry the message, with a close link only
    // when the page asked for one.
    auto refuse = [&](const QString& text) {
        *reply = HttpReply::html(
            200, H::page(title, QStringLiteral("<p class=\"fehler\">%1</p>").arg(H::esc(text)) + close,
                         visit->backColor));
        return false;
    };
    ProviderStore& store = m_accounts.store();
    if (request.method == "POST") {
        // The content-type test ignores case and allows parameters such as a charset after the
        // type.
        if (!request.header("content-type").toLower().startsWith("application/x-www-form-urlencoded") ||
            !form->parse(request.body, FormFields::Charset::Utf8))
            return refuse(QStringLiteral("Die Formulardaten sind ungültig."));
        // The colour is set before the session check, so an expired-session page still shows in
        // the client's colour.
        visit->backColor = validColor(form->value(QStringLiteral("backcolor")));
        visit->session = form->value(QStringLiteral("sitzung"));
        // An account id of 0 means the session is unknown; a session whose account can no longer
        // be loaded is refused with the same message.
        visit->accountId = store.sessionAccount(visit->session);
        ProviderStore::Account account;
        if (visit->accountId == 0 || !store.accountById(visit->accountId, &account))
            return refuse(QStringLiteral("Ihre Sitzung ist abgelaufen. Bitte öffnen Sie die Seite erneut."));
        visit->email = account.email;
        return true;
    }
    if (request.method != "GET" && request.method != "HEAD") {
        *reply =
            HttpReply::text(405, QStringLiteral("Fehler: Diese Seite wird nur per GET oder POST abgerufen."));
        return false;
    }
    FormFields query;
    if (!query.parse(request.query(), FormFields::Charset::Auto))
        return refuse(QStringLiteral("Die Adresse der Seite ist ungültig."));
    visit->backColor = validColor(query.value(QStringLiteral("backcolor")));
    ProviderStore::Account account;
    // Every login result other than Ok gets the same message, so the reply does not tell whether
    // the email or the password was wrong.
    if (m_accounts.login(query.value(QStringLiteral("email")), query.value(QString::fromLatin1(passwordName)),
                         &account) != AccountDirectory::Login::Ok)
        return refuse(
            QStringLiteral("Anmeldung fehlgeschlagen: Für diese Kombination aus eMail und Kennwort ist kein "
                           "Konto vorhanden."));
    visit->accountId = account.id;
    visit->email = account.email;
    // Each successful GET login opens a fresh session, and the POSTs from the rendered page then
    // use it.
    visit->session = store.createSession(account.id);
    return true;
}

QString PageHandler::notices(const Visit& visit) const {
    QString out;
    if (!visit.notice.isEmpty())
        out += QStringLiteral("<p class=\"hinweis\">%1</p>\n").arg(H::esc(visit.notice));
    if (!visit.failure.isEmpty())
        out += QStringLiteral("<p class=\"fehler\">%1</p>\n").arg(H::esc(visit.failure));
    return out;
}

// Home, help and terms ignore the request and return fixed pages.
HttpReply PageHandler::home(const HttpRequest&) const {
    return HttpReply::html(
        200, H::page(QStringLiteral("SMS-Gateway"),
                     QStringLiteral(
                         "<p>Willkommen beim SMS-Gateway für Velmora. Mit Ihrem Konto versenden Sie SMS "
                         "weltweit direkt aus dem Programm.</p>\n<ul>\n"
                         "<li><a href=\"/hilfe/\">Online Hilfe</a></li>\n"
                         "<li><a href=\"/news.htm\">Neuigkeiten</a></li>\n"
                         "<li><a href=\"/sms_agb/sms_agb.htm\">Allgemeine Geschäftsbedingungen</a></li>\n"
                         "</ul>\n")));
}

HttpReply PageHandler::help(const HttpRequest&) const {
    return HttpReply::html(
        200,
        H::page(
            QStringLiteral("Online Hilfe"),
            QStringLiteral(
                "<h2>Eine SMS versenden</h2>\n<p>Geben Sie den Namen des Empfängers ein, wählen Sie die "
                "Vorwahl und "
                "tragen Sie die Rufnummer ohne Vorwahl ein. Schreiben Sie Ihre Nachricht und klicken Sie auf "
                "<em>Senden</em>. Eine SMS kostet 10 Credits, mit eigener Absenderkennung 14 Credits; "
                "Antworten "
                "und Statusberichte kosten je 1 Credit mehr.</p>\n"
                "<h2>MultiSMS</h2>\n<p>Mit MultiSMS senden Sie eine Nachricht an eine Liste von Empfängern. "
                "Die "
                "Platzhalter %name%, %frei1% und %frei2% werden für jeden Empfänger ersetzt.</p>\n"
                "<h2>Terminversand</h2>\n<p>Nachrichten können zu einem späteren Zeitpunkt oder regelmäßig "
                "versendet werden. Ihre Aufträge verwalten Sie in den Einstellungen unter "
                "<em>Terminversand</em>.</p>\n"
                "<h2>Telefonbuch und Gruppen</h2>\n<p>Im Telefonbuch speichern Sie Ihre Kontakte auf dem "
                "Server. "
                "Gruppen laden Sie im MultiSMS-Fenster aus dem Internet.</p>\n"
                "<h2>Credits</h2>\n<p>Neue Credits bestellen Sie in den Einstellungen unter <em>Credits "
                "kaufen</em>.</p>\n")));
}

HttpReply PageHandler::terms(const HttpRequest&) const {
    return HttpReply::html(
        200,
        H::page(
            QStringLiteral("Allgemeine Geschäftsbedingungen"),
            QStringLiteral(
                "<h2>§ 1 Geltungsbereich</h2>\n<p>Diese Bedingungen gelten für die Nutzung des SMS-Gateways "
                "über das Programm Velmora.</p>\n"
                "<h2>§ 2 Konto</h2>\n<p>Das Konto wird im Voraus mit Credits aufgeladen. Jede versendete SMS "
                "wird mit den bei der Sendung angezeigten Credits berechnet.</p>\n"
                "<h2>§ 3 Pflichten des Kunden</h2>\n<p>Der Kunde versendet keine unerwünschten Werbe-SMS und "
                "hält die gesetzlichen Vorschriften ein.</p>\n"
                "<h2>§ 4 Haftung</h2>\n<p>Für die Zustellung durch die Mobilfunknetze wird keine Gewähr "
                "übernommen.</p>\n"
                "<h2>§ 5 Datenschutz</h2>\n<p>Empfängerdaten werden nur zur Zustellung gespeichert.</p>\n")));
}

// The number is only echoed, escaped, into the page text.
HttpReply PageHandler::news(const HttpRequest&, const QString& number) const {
    return HttpReply::html(
        200,
        H::page(QStringLiteral("Neuigkeiten"),
                QStringLiteral("<p>Ausgabe Nr. %1</p>\n<ul>\n"
                               "<li>Lange SMS mit bis zu 1500 Zeichen und eigener Absenderkennung.</li>\n"
                               "<li>Terminversand: wiederkehrende Nachrichten täglich, monatlich oder "
                               "jährlich.</li>\n<li>Gruppen aus dem Internet-Telefonbuch direkt für MultiSMS "
                               "laden.</li>\n</ul>\n")
                        .arg(H::esc(number)) +
                    H::closeLink(QStringLiteral("Schliessen"))));
}

// Lists the account's own contacts, each with a delete form that names its id. Next come the
// public contacts of other accounts, without delete forms, and then the form for a new entry. The
// phone link is escaped like any other text because it goes into an href attribute.
QString PageHandler::phonebookBody(const Visit& visit) const {
    const ProviderStore& store = m_accounts.store();
    const QString action = QStringLiteral("/telefonbuch/telefonbuch.php");
    QString out = notices(visit);
    out += QStringLiteral("<h2>Ihr Telefonbuch</h2>\n");
    const QList<ProviderStore::Contact> own = store.contacts(visit.accountId);
    if (own.isEmpty()) {
        out += QStringLiteral("<p class=\"leer\">Ihr Telefonbuch ist noch leer.</p>\n");
    } else {
        out +=
            QStringLiteral("<table>\n<tr><th>Name</th><th>Nummer</th><th>Sichtbarkeit</th><th></th></tr>\n");
        for (const ProviderStore::Contact& c : own) {
            const QString del = form(action, visit.session, visit.backColor,
                                     H::hidden(QStringLiteral("aktion"), QStringLiteral("loeschen")) +
                                         H::hidden(QStringLiteral("eintrag"), QString::number(c.id)) +
                                         QStringLiteral("<button type=\"submit\">Löschen</button>"));
            out +=
                QStringLiteral("<tr><td><a href=\"%1\">%2</a></td><td>%3</td><td>%4</td><td>%5</td></tr>\n")
                    .arg(H::esc(H::phoneLink(c.name, c.number)), H::esc(c.name),
                         H::esc(H::splitNumber(c.number)),
                         c.isPublic ? QStringLiteral("öffentlich") : QStringLiteral("privat"), del);
        }
        out += QStringLiteral("</table>\n");
    }
    const QList<ProviderStore::Contact> others = store.publicContactsOfOthers(visit.accountId);
    if (!others.isEmpty()) {
        out += QStringLiteral("<h2>Öffentliches Telefonbuch</h2>\n<table>\n");
        for (const ProviderStore::Contact& c : others)
            out += QStringLiteral("<tr><td><a href=\"%1\">%2</a></td><td>%3</td></tr>\n")
                       .arg(H::esc(H::phoneLink(c.name, c.number)), H::esc(c.name),
                            H::esc(H::splitNumber(c.number)));
        out += QStringLiteral("</table>\n");
    }
    out += QStringLiteral("<h2>Neuer Eintrag</h2>\n") +
           form(action, visit.session, visit.backColor,
                H::hidden(QStringLiteral("aktion"), QStringLiteral("neu")) +
                    QStringLiteral(
                        "Name <input name=\"name\" maxlength=\"100\"> Nummer <input name=\"nummer\" "
                        "placeholder=\"00491701234567\"> <select name=\"sichtbarkeit\"><option "
                        "value=\"privat\">privat</option><option value=\"oeffentlich\">öffentlich</option>"
                        "</select> <button type=\"submit\">Speichern</button>"));
    out += H::closeLink(QStringLiteral("Telefonbuch schliessen"));
    return out;
}

HttpReply PageHandler::phonebook(const HttpRequest& request) {
    Visit visit;
    FormFields form;
    HttpReply reply;
    const QString title = QStringLiteral("Telefonbuch");
    // The action below is read from form, which enter() fills only on a POST, so a GET login just
    // shows the page.
    if (!enter(request, "passwort", &visit, &form, &reply, title, true))
        return reply;
    ProviderStore& store = m_accounts.store();
    const QString action = form.value(QStringLiteral("aktion"));
    if (action == QLatin1String("neu")) {
        ProviderStore::Contact c;
        // Names are trimmed and cut to 100 characters, the same limit as the input's maxlength.
        c.name = form.value(QStringLiteral("name")).trimmed().left(100);
        // An empty result from normalised counts as no number and is refused together with an
        // empty name.
        c.number = PhoneNumber::normalised(form.value(QStringLiteral("nummer")));
        c.isPublic = form.value(QStringLiteral("sichtbarkeit")) == QLatin1String("oeffentlich");
        // isPrivate is always kept as the exact opposite of isPublic.
        c.isPrivate = !c.isPublic;
        if (c.name.isEmpty() || c.number.isEmpty())
            visit.failure =
                QStringLiteral("Bitte geben Sie einen Namen und eine Nummer mit internationaler Vorwahl "
                               "(00...) ein.");
        else if (!store.addContact(visit.accountId, c))
            visit.failure = QStringLiteral("Diese Nummer steht bereits in Ihrem Telefonbuch.");
        else
            visit.notice = QStringLiteral("Der Eintrag wurde gespeichert.");
    } else if (action == QLatin1String("loeschen")) {
        // A missing or non-numeric id becomes 0 through toLongLong and is passed to deleteContact
        // as it is.
        if (store.deleteContact(visit.accountId, form.value(QStringLiteral("eintrag")).toLongLong()))
            visit.notice = QStringLiteral("Der Eintrag wurde gelöscht.");
        else
            visit.failure = QStringLiteral("Der Eintrag wurde nicht gefunden.");
    }
    // The body is rendered after the action, so an added or removed entry shows at once.
    return HttpReply::html(200, H::page(title, phonebookBody(visit), visit.backColor));
}

// Stores a group under a file name built from its display name and returns that name, or an empty
// string when the store gives id 0. Example: "Team Süd 2" lowers to "team süd 2", and each run of
// other characters becomes one dash, giving "team-s-d-2". A dash, 24 random hex digits and ".msms"
// then follow.
QString PageHandler::createGroup(ProviderStore& store, qint64 accountId, const QString& name,
                                 const QStringList& lines) {
    // The file address needs no login, so its name must not be guessable.
    QString slug = name.toLower();
    slug.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    slug = slug.left(24);
    // An empty name would leave an empty slug, and gruppe is used in its place.
    const QString fileName = (slug.isEmpty() ? QStringLiteral("gruppe") : slug) + QLatin1Char('-') +
                             randomHex(12) + QStringLiteral(".msms");
    const qint64 id = store.createGroup(accountId, name, fileName);
    if (id == 0)
        return {};
    for (const QString& line : lines) {
        const QStringList f = line.trimmed().split(QLatin1Char(';'));
        // Lines of three characters or fewer after trimming, lines without a second field and
        // lines with an empty number are skipped. The member keeps the first field as written, the
        // number trimmed, and the third and fourth fields, or empty ones when they are missing.
        // Example: "A;0049170;x" gives name A, number 0049170, free texts x and empty.
        if (line.trimmed().size() <= 3 || f.size() < 2 || f[1].trimmed().isEmpty())
            continue;
        store.addMember(id, {f[0], f[1].trimmed(), f.value(2), f.value(3)});
    }
    return fileName;
}

QString PageHandler::groupsBody(const Visit& visit) const {
    const QString action = QStringLiteral("/sms/gruppenv2/gruppenv2.php");
    QString out = notices(visit);
    const QList<ProviderStore::Group> groups = m_accounts.store().groups(visit.accountId);
    if (groups.isEmpty()) {
        out += QStringLiteral("<p class=\"leer\">Sie haben noch keine Gruppen gespeichert.</p>\n");
    } else {
        out += QStringLiteral(
            "<p>Klicken Sie auf eine Gruppe, um sie in die MultiSMS-Liste zu laden.</p>\n<table>\n"
            "<tr><th>Gruppe</th><th>Einträge</th><th></th></tr>\n");
        for (const ProviderStore::Group& g : groups)
            out += QStringLiteral("<tr><td><a href=\"http://gruppe//%1\">%2</a></td><td>%3</td>"
                                  "<td><a href=\"http://gruppe://%1\">Öffnen</a></td></tr>\n")
                       .arg(H::esc(g.fileName), H::esc(g.name))
                       .arg(g.members);
        out += QStringLiteral("</table>\n");
    }
    out += QStringLiteral("<h2>Neue Gruppe</h2>\n") +
           form(action, visit.session, visit.backColor,
                H::hidden(QStringLiteral("aktion"), QStringLiteral("neu")) +
                    QStringLiteral(
                        "<p>Name <input name=\"name\" maxlength=\"100\"></p><p>Einträge, einer je Zeile: "
                        "Name;Nummer;Freitext1;Freitext2;<br><textarea name=\"eintraege\" rows=\"5\" "
                        "cols=\"50\"></textarea></p><button type=\"submit\">Gruppe speichern</button>"));
    out += H::closeLink(QStringLiteral("Schliessen"));
    return out;
}

HttpReply PageHandler::groups(const HttpRequest& request) {
    Visit visit;
    FormFields form;
    HttpReply reply;
    const QString title = QStringLiteral("Gruppen");
    if (!enter(request, "passwort", &visit, &form, &reply, title, true))
        return reply;
    if (form.value(QStringLiteral("aktion")) == QLatin1String("neu")) {
        const QString name = form.value(QStringLiteral("name")).trimmed().left(100);
        QString text = form.value(QStringLiteral("eintraege"));
        // Carriage returns are removed so that lines from a CRLF textarea split cleanly on
        // newlines.
        text.remove(QLatin1Char('\r'));
        // An empty name is refused before any group is created.
        if (name.isEmpty())
            visit.failure = QStringLiteral("Bitte geben Sie einen Namen für die Gruppe ein.");
        else if (createGroup(m_accounts.store(), visit.accountId, name, text.split(QLatin1Char('\n')))
                     .isEmpty())
            visit.failure = QStringLiteral("Die Gruppe konnte nicht gespeichert werden.");
        else
            visit.notice = QStringLiteral("Die Gruppe wurde gespeichert.");
    }
    return HttpReply::html(200, H::page(title, groupsBody(visit), visit.backColor));
}

// Serves a group's members without any login. The part after the /sms/gruppenv2/ prefix is
// percent-decoded and must consist only of letters, digits, dot, underscore and dash; otherwise,
// or when the store has no such group, the reply is 404. Each member becomes one line
// "name;number;free1;free2;" ending in CRLF, encoded as Windows-1252.
HttpReply PageHandler::groupFile(const HttpRequest& request) const {
    const QByteArray path = request.path();
    // The prefix is dropped by its length alone, so the path is taken to start with it.
    const QString name =
        QString::fromUtf8(QByteArray::fromPercentEncoding(path.mid(int(qstrlen("/sms/gruppenv2/")))));
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9._-]+$"));
    QList<ProviderStore::Member> members;
    if (!shape.match(name).hasMatch() || !m_accounts.store().groupMembers(name, &members))
        return HttpReply::text(404, QStringLiteral("Fehler: Die Gruppe wurde nicht gefunden."));
    QString text;
    for (const ProviderStore::Member& m : members)
        text += m.name + QLatin1Char(';') + m.number + QLatin1Char(';') + m.free1 + QLatin1Char(';') +
                m.free2 + QStringLiteral(";\r\n");
    return HttpReply::bytes(200, Cp1252Text::encode(text), "text/plain; charset=windows-1252");
}

QString PageHandler::shopBody(const Visit& visit) const {
    QString out = notices(visit);
    out += QStringLiteral("<p>Ihr Konto: %1<br>Ihr Guthaben: <strong>%2 Credits</strong></p>\n")
               .arg(H::esc(visit.email))
               .arg(m_accounts.store().balance(visit.accountId));
    out += QStringLiteral("<table>\n<tr><th>Paket</th><th>Preis</th><th></th></tr>\n");
    // Four rows, one for each entry of kPackages and kPrices.
    for (int i = 0; i < 4; ++i) {
        const QString buy = form(QStringLiteral("/sms/buyCredits.php"), visit.session, visit.backColor,
                                 H::hidden(QStringLiteral("paket"), QString::number(kPackages[i])) +
                                     QStringLiteral("<button type=\"submit\">Kaufen</button>"));
        out += QStringLiteral("<tr><td>%1 Credits</td><td>%2 €</td><td>%3</td></tr>\n")
                   .arg(kPackages[i])
                   .arg(QLatin1String(kPrices[i]), buy);
    }
    out += QStringLiteral(
        "</table>\n<p class=\"leer\">Testshop: gekaufte Credits werden sofort gutgeschrieben.</p>\n");
    out += H::closeLink(QStringLiteral("Zurück zum Programm"));
    return out;
}

HttpReply PageHandler::shop(const HttpRequest& request) {
    Visit visit;
    FormFields form;
    HttpReply reply;
    const QString title = QStringLiteral("Credits einkaufen");
    if (!enter(request, "passwort", &visit, &form, &reply, title, true))
        return reply;
    // Only a posted paket field starts a purchase. Any amount outside kPackages, including text
    // that toInt reads as 0, is refused. Example: 500 is credited, 250 is not.
    if (form.contains(QStringLiteral("paket"))) {
        const int amount = form.value(QStringLiteral("paket")).toInt();
        bool offered = false;
        for (int p : kPackages)
            offered = offered || p == amount;
        if (!offered) {
            visit.failure = QStringLiteral("Dieses Paket wird nicht angeboten.");
        } else {
            // The result of addCredits is shown as the new balance.
            const int after = m_accounts.store().addCredits(visit.accountId, amount);
            visit.notice =
                QStringLiteral("Es wurden %1 Credits gutgeschrieben. Ihr neues Guthaben: %2 Credits.")
                    .arg(amount)
                    .arg(after);
        }
    }
    return HttpReply::html(200, H::page(title, shopBody(visit), visit.backColor));
}

// Each stored job is parsed again to show its end in words; when parsing fails, the raw end field
// is shown instead.
QString PageHandler::jobsBody(const Visit& visit) const {
    QString out = notices(visit);
    const QList<ProviderStore::Job> jobs = m_accounts.store().jobs(visit.accountId);
    if (jobs.isEmpty())
        return out + QStringLiteral("<p class=\"leer\">Es sind keine Aufträge vorhanden.</p>\n");
    out += QStringLiteral("<table>\n<tr><th>Nr.</th><th>Empfänger</th><th>Text</th><th>Start</th>"
                          "<th>Wiederholung</th><th>Ende</th><th>Credits je Sendung</th><th></th></tr>\n");
    for (const ProviderStore::Job& j : jobs) {
        JobSchedule s;
        const bool readable = s.parse(j.term, j.rule, j.end);
        const QString del =
            form(QStringLiteral("/terminversand/deleteSMS.php"), visit.session, visit.backColor,
                 H::hidden(QStringLiteral("auftrag"), QString::number(j.id)) +
                     QStringLiteral("<button type=\"submit\">Löschen</button>"));
        // The start is trimmed for display, which hides the trailing blank a one-off start
        // carries. isOneOff is set by parse even when parsing fails, since it depends only on the
        // rule being "0".
        out += QStringLiteral("<tr><td>%1</td><td>%2<br>%3</td><td>%4</td><td>%5</td><td>%6</td><td>%7</td>"
                              "<td>%8</td><td>%9</td></tr>\n")
                   .arg(j.id)
                   .arg(H::esc(j.recipientName), H::esc(j.recipient), H::esc(j.text),
                        H::esc(j.term.trimmed()), H::esc(s.isOneOff() ? QStringLiteral("einmalig") : j.rule),
                        H::esc(readable ? s.endText() : j.end), QString::number(j.costPerSending), del);
    }
    return out + QStringLiteral("</table>\n");
}

HttpReply PageHandler::jobs(const HttpRequest& request) {
    Visit visit;
    FormFields form;
    HttpReply reply;
    const QString title = QStringLiteral("Aktive SMS-Aufträge");
    // Unlike the other account pages, this one takes the login password from the kennwort field
    // and shows no close link.
    if (!enter(request, "kennwort", &visit, &form, &reply, title, false))
        return reply;
    if (form.contains(QStringLiteral("auftrag"))) {
        // A non-numeric id becomes 0 through toLongLong; the notice names the id that was deleted.
        const qint64 id = form.value(QStringLiteral("auftrag")).toLongLong();
        if (m_accounts.store().deleteJob(visit.accountId, id))
            visit.notice = QStringLiteral("Der Auftrag Nr. %1 wurde gelöscht.").arg(id);
        else
            visit.failure = QStringLiteral("Der Auftrag wurde nicht gefunden.");
    }
    return HttpReply::html(200, H::page(title, jobsBody(visit), visit.backColor));
}
