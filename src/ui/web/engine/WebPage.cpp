#include "ui/web/engine/WebPage.h"

#include <QWebEngineNewWindowRequest>

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    connect(this, &QWebEnginePage::newWindowRequested, this, &WebPage::openNewWindowHere);
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    bool cancel = false;
    emit beforeNavigate(url.toString(QUrl::FullyEncoded), &cancel);
    return !cancel;
}

// Our windows have no room for pop-ups: a link that wants a new window opens here instead,
// and so still passes through beforeNavigate like every other navigation.
void WebPage::openNewWindowHere(QWebEngineNewWindowRequest& request) {
    load(request.requestedUrl());
}
