#pragma once

#include "ui/web/WebViewEvents.h"

#include <QString>

#include <memory>

class EngineWebView;
class QWidget;
class WebHost;

// A page view of the host process, shown inside a window of the client.
class HostedView : public WebViewEvents {
public:
    HostedView(quint32 id, WebHost* host);
    ~HostedView();

    EngineWebView& view() { return *m_view; }
    QWidget* widget();

private:
    bool navigationAllowed(const QString& url) override;
    void loadEnded(const QString& url, bool succeeded) override;

    quint32 m_id;
    WebHost* m_host;
    std::unique_ptr<EngineWebView> m_view;
};
