/*
 * Joins one engine view to a WebPage and passes the page's questions and load results to the
 * WebViewEvents given at construction. The constructor sets the page on the view, then routes
 * beforeNavigate through navigationAllowed and loadingChanged through onLoadingChanged. The
 * destructor unhooks and deletes the page before the view. Addresses go out fully encoded, so
 * escapes stay as sent.
 */
#include "ui/web/engine/EngineWebView.h"

#include "ui/web/WebViewEvents.h"
#include "ui/web/engine/WebPage.h"

#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

// Members start in declaration order, so m_view exists before the page takes it as parent.
EngineWebView::EngineWebView(QWidget* parent, WebViewEvents* events)
    : m_events(events), m_view(new QWebEngineView(parent)),
      m_page(new WebPage(QWebEngineProfile::defaultProfile(), m_view)) {
    m_view->setPage(m_page);
    // Only a refusal touches *cancel; an allowed address leaves the page's false in place.
    QObject::connect(m_page, &WebPage::beforeNavigate, m_view, [this](const QString& url, bool* cancel) {
        if (!m_events->navigationAllowed(url))
            *cancel = true;
    });
    QObject::connect(m_page, &QWebEnginePage::loadingChanged, m_view,
                     [this](const QWebEngineLoadingInfo& info) { onLoadingChanged(info); });
}

EngineWebView::~EngineWebView() {
    // The page must go before the view that shows it; with both gone the engine ends the
    // page's renderer process.
    QObject::disconnect(m_page, nullptr, m_view, nullptr);
    m_view->setPage(nullptr);
    delete m_page;
    delete m_view;
}

QWidget* EngineWebView::widget() {
    return m_view;
}

void EngineWebView::load(const QString& url) {
    m_page->load(QUrl(url));
}

void EngineWebView::stop() {
    m_page->triggerAction(QWebEnginePage::Stop);
}

QString EngineWebView::url() const {
    return m_page->url().toString(QUrl::FullyEncoded);
}

void EngineWebView::addStartScript(const QString& name, const QString& source) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    m_page->scripts().insert(script);
}

QWebEnginePage* EngineWebView::enginePage() const {
    return m_page;
}

void EngineWebView::onLoadingChanged(const QWebEngineLoadingInfo& info) {
    const QString url = info.url().toString(QUrl::FullyEncoded);
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_events->loadEnded(url, true);
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_events->loadEnded(url, false);
        break;
    // Load starts and other statuses report nothing; loadEnded hears only finished loads, stopped
    // ones counting as failed.
    default:
        break;
    }
}
