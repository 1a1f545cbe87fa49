#pragma once

#include <QString>

class QWidget;
class QWebEnginePage;
class QWebEngineView;

// One view of the web engine module, seen from the windows' side. The module builds it;
// WebBrowser owns it. Nothing here needs the engine's headers, so the window library links
// no part of the engine.
class WebView {
public:
    virtual ~WebView() = default;

    // The widget that shows the page; a child of the widget the view was made for.
    virtual QWidget* widget() = 0;
    virtual void load(const QString& url) = 0;
    virtual void stop() = 0;
    // The current address, escapes as sent.
    virtual QString url() const = 0;
    // A script that runs in every document of this view as soon as it is created, before the
    // page's own scripts, in a world of its own.
    virtual void addStartScript(const QString& name, const QString& source) = 0;

    // The engine's own objects, for the code that already links the engine (tests, the module).
    virtual QWebEngineView* engineView() const = 0;
    virtual QWebEnginePage* enginePage() const = 0;
};
