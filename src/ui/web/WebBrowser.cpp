#include "ui/web/WebBrowser.h"

#include "ui/web/WebLinkSchemeHandler.h"
#include "ui/web/WebPage.h"

#include <QCoreApplication>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

WebBrowser::WebBrowser(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setContextMenuPolicy(Qt::NoContextMenu);
}

WebBrowser::~WebBrowser() {
    // The page must go before the view that shows it.
    if (m_view)
        m_view->setPage(nullptr);
    delete m_page;
}

QStringList WebBrowser::linkSchemes() {
    return {QStringLiteral("telefon"), QStringLiteral("gruppe"), QStringLiteral("close")};
}

void WebBrowser::registerSchemes() {
    // The web engine wants shared GL contexts and learns its schemes only before it starts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    for (const QString& name : linkSchemes()) {
        if (QWebEngineUrlScheme::schemeByName(name.toLatin1()).name() == name.toLatin1())
            continue;
        QWebEngineUrlScheme scheme(name.toLatin1());
        // Path syntax keeps the address after "name:" exactly as the page wrote it.
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
}

QString WebBrowser::builtinPage(const QString& name) {
    return QStringLiteral("qrc:/web/") + name;
}

void WebBrowser::ensureView() {
    if (m_view)
        return;
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    for (const QString& name : linkSchemes()) {
        if (!profile->urlSchemeHandler(name.toLatin1()))
            profile->installUrlSchemeHandler(name.toLatin1(), new WebLinkSchemeHandler(profile));
    }
    m_view = new QWebEngineView(this);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_page = new WebPage(profile, this);
    m_view->setPage(m_page);
    layout()->addWidget(m_view);
    connect(m_page, &WebPage::beforeNavigate, this, &WebBrowser::beforeNavigate);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebBrowser::onLoadingChanged);
}

void WebBrowser::navigate(const QString& url) {
    ensureView();
    m_page->load(QUrl(mapBuiltinAddress(url)));
}

// Pages built into the program may also be named the old way, "res://<program>.exe/WEB/NAME".
QString WebBrowser::mapBuiltinAddress(const QString& url) {
    if (!url.startsWith(QLatin1String("res://"), Qt::CaseInsensitive))
        return url;
    const int at = url.lastIndexOf(QLatin1String("/WEB/"), -1, Qt::CaseInsensitive);
    return at < 0 ? url : builtinPage(url.mid(at + 5));
}

void WebBrowser::stop() {
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Stop);
}

QWebEnginePage* WebBrowser::page() const {
    return m_page;
}

QString WebBrowser::currentUrl() const {
    return m_page ? m_page->url().toString(QUrl::FullyEncoded) : QString();
}

void WebBrowser::onLoadingChanged(const QWebEngineLoadingInfo& info) {
    const QString url = info.url().toString(QUrl::FullyEncoded);
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        emit navigateComplete(url);
        emit documentComplete(url);
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        emit navigateComplete(url);
        break;
    default:
        break;
    }
}
