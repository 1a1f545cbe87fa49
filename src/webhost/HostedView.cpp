#include "webhost/HostedView.h"

#include "ui/web/WebHostMessage.h"
#include "ui/web/engine/EngineWebView.h"
#include "webhost/WebHost.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

HostedView::HostedView(quint32 id, WebHost* host)
    : m_id(id), m_host(host), m_view(std::make_unique<EngineWebView>(nullptr, this)) {
    QWidget* w = m_view->widget();
    // The client puts the window into one of its own; it must never show as a window of its own.
    w->setWindowFlag(Qt::FramelessWindowHint);
    QObject::connect(m_view->enginePage(), &QWebEnginePage::urlChanged, w, [this](const QUrl& url) {
        m_host->send({QStringLiteral("url"), m_id, {url.toString(QUrl::FullyEncoded)}});
    });
}

HostedView::~HostedView() = default;

QWidget* HostedView::widget() {
    return m_view->widget();
}

bool HostedView::navigationAllowed(const QString& url) {
    return m_host->askNavigation(m_id, url);
}

void HostedView::loadEnded(const QString& url, bool succeeded) {
    m_host->send({QStringLiteral("loaded"), m_id, {url, succeeded}});
}
