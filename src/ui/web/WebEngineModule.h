#pragma once

#include <QStringList>
#include <QtPlugin>

class QWidget;
class WebView;
class WebViewEvents;

// The entry of the web engine module (a plugin loaded on the first page shown).
class WebEngineModule {
public:
    virtual ~WebEngineModule() = default;

    // Runs once, right after loading and before any view exists: the engine learns the link
    // schemes whose navigations our pages hand back through WebViewEvents.
    virtual void start(const QStringList& linkSchemes) = 0;
    // A view for parent; events must outlive it. The caller owns the result.
    virtual WebView* createView(QWidget* parent, WebViewEvents* events) = 0;
};

#define VelmoraWebEngineModule_iid "example.velmora.WebEngineModule/1"
Q_DECLARE_INTERFACE(WebEngineModule, VelmoraWebEngineModule_iid)
