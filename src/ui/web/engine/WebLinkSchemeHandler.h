#pragma once

#include <QWebEngineUrlSchemeHandler>

// Our link schemes carry picks, not content. A link the host lets through answers nothing,
// so the page that holds it stays on screen instead of turning into an error page.
class WebLinkSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override;
};
