/*
 * Declares the WebView built from the engine's view and a WebPage. The destructor deletes both;
 * the events object is only borrowed.
 */
#pragma once

#include "ui/web/WebView.h"

class WebPage;
class WebViewEvents;
class QWebEngineLoadingInfo;

// A WebView made of the engine's view and our WebPage.
class EngineWebView : public WebView {
public:
    EngineWebView(QWidget* parent, WebViewEvents* events);
    ~EngineWebView() override;

    QWidget* widget() override;
    void load(const QString& url) override;
    void stop() override;
    QString url() const override;
    void addStartScript(const QString& name, const QString& source) override;
    QWebEngineView* engineView() const override { return m_view; }
    QWebEnginePage* enginePage() const override;

private:
    void onLoadingChanged(const QWebEngineLoadingInfo& info);

    // Not owned; the page's signals call it for as long as this view lives.
    WebViewEvents* m_events;
    QWebEngineView* m_view;
    WebPage* m_page;
};
