#include "ui/web/engine/WebEnginePlugin.h"

#include "ui/web/engine/EngineWebView.h"
#include "ui/web/engine/WebLinkSchemeHandler.h"
#include "ui/web/engine/WebPage.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

void WebEnginePlugin::start(const QStringList& linkSchemes) {
    // The engine takes new schemes until its first profile exists, application object or not;
    // this runs before any view of ours, so the link schemes are known from the first page on.
    for (const QString& name : linkSchemes) {
        const QByteArray latin = name.toLatin1();
        if (QWebEngineUrlScheme::schemeByName(latin).name() == latin)
            continue;
        QWebEngineUrlScheme scheme(latin);
        // Path syntax keeps the address after "name:" exactly as the page wrote it.
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
    WebPage::setLinkSchemes(linkSchemes);
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    for (const QString& name : linkSchemes) {
        if (!profile->urlSchemeHandler(name.toLatin1()))
            profile->installUrlSchemeHandler(name.toLatin1(), new WebLinkSchemeHandler(profile));
    }
}

WebView* WebEnginePlugin::createView(QWidget* parent, WebViewEvents* events) {
    return new EngineWebView(parent, events);
}
