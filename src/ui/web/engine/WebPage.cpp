#include "ui/web/engine/WebPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <cctype>

namespace {
QStringList& linkSchemes() {
    static QStringList schemes;
    return schemes;
}

// The engine hands every address over as a parsed URL, and URL parsing rewrites what follows
// "//" as a host: "telefon://Max@0043/66" arrives as "telefon://Max@0.0.0.35/66" and
// "gruppe://Kunden.msms" in lower case. So a click on a link of ours is turned, once the
// page's own handlers have let it through, into "scheme:" and the rest percent-encoded, which
// no parser touches; rawAddress() undoes it.
const char kLinkScript[] = R"(
(function () {
  var schemes = %1;
  window.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || !e.target || !e.target.closest) return;
    var a = e.target.closest('a[href]');
    if (!a) return;
    var h = a.href, i = h.indexOf(':');
    if (i < 0 || schemes.indexOf(h.slice(0, i).toLowerCase()) < 0 || h.substr(i + 1, 2) !== '//') return;
    e.preventDefault();
    location.href = h.slice(0, i + 1) + encodeURIComponent(h.slice(i + 1));
  }, false);
})();
)";

// Escapes what a URL may not hold as it stands; escapes already there stay as they are.
QString escapedLikeEngine(const QString& text) {
    static const QByteArray kept("!$&'()*+,;=:@/?#[]%-._~");
    QString out;
    for (const char c : text.toUtf8()) {
        const auto b = static_cast<unsigned char>(c);
        if (std::isalnum(b) || kept.contains(c))
            out += QLatin1Char(c);
        else
            out += QStringLiteral("%%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}
} // namespace

void WebPage::setLinkSchemes(const QStringList& schemes) {
    linkSchemes() = schemes;
}

QString WebPage::rawAddress(const QUrl& url) {
    const QString address = url.toString(QUrl::FullyEncoded);
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    if (colon <= 0 || !address.mid(colon + 1).startsWith(QLatin1String("%2F%2F"), Qt::CaseInsensitive) ||
        !linkSchemes().contains(address.left(colon).toLower()))
        return address;
    // Escaped the way the engine's own addresses are, so handlers see the same text as before.
    const QString raw = QUrl::fromPercentEncoding(address.mid(colon + 1).toLatin1());
    return address.left(colon + 1) + escapedLikeEngine(raw);
}

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    connect(this, &QWebEnginePage::newWindowRequested, this, &WebPage::openNewWindowHere);
    addLinkScript();
}

void WebPage::addLinkScript() {
    if (linkSchemes().isEmpty())
        return;
    QWebEngineScript script;
    script.setName(QStringLiteral("velmora-links"));
    script.setSourceCode(
        QString::fromLatin1(kLinkScript)
            .arg(QString::fromUtf8(
                QJsonDocument(QJsonArray::fromStringList(linkSchemes())).toJson(QJsonDocument::Compact))));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    scripts().insert(script);
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    bool cancel = false;
    emit beforeNavigate(rawAddress(url), &cancel);
    return !cancel;
}

// Our windows have no room for pop-ups: a link that wants a new window opens here instead,
// and so still passes through beforeNavigate like every other navigation.
void WebPage::openNewWindowHere(QWebEngineNewWindowRequest& request) {
    load(request.requestedUrl());
}
