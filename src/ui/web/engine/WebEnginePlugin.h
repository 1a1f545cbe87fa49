/*
 * Plugin entry: start registers the link schemes with the engine, and createView then returns a
 * new EngineWebView for each caller.
 */
#pragma once

#include "ui/web/WebEngineModule.h"

#include <QObject>

// The module's entry, found by QPluginLoader.
class WebEnginePlugin : public QObject, public WebEngineModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VelmoraWebEngineModule_iid)
    Q_INTERFACES(WebEngineModule)
public:
    void start(const QStringList& linkSchemes) override;
    WebView* createView(QWidget* parent, WebViewEvents* events) override;
};
