#include "ui/web/WebEngineLoader.h"

#include "WebModuleLocation.h"
#include "ui/web/WebBrowser.h"
#include "ui/web/WebEngineModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace {
struct State {
    bool tried = false;
    WebEngineModule* module = nullptr;
    QString error;
};

State& state() {
    static State s;
    return s;
}
} // namespace

QStringList WebEngineLoader::candidates() {
    const QString file = QStringLiteral(VELMORA_WEB_MODULE_FILE);
    QStringList dirs{QCoreApplication::applicationDirPath(), QStringLiteral(VELMORA_WEB_MODULE_BUILD_DIR)};
    dirs.removeDuplicates();
    QStringList paths;
    for (const QString& dir : dirs)
        paths << QDir(dir).filePath(file);
    return paths;
}

WebEngineModule* WebEngineLoader::module() {
    State& s = state();
    if (s.tried)
        return s.module;
    s.tried = true;
    QStringList failures;
    for (const QString& path : candidates()) {
        if (!QFileInfo::exists(path))
            continue;
        // The loader lives as long as the process: the engine cannot be unloaded once started.
        auto* loader = new QPluginLoader(path, QCoreApplication::instance());
        loader->setLoadHints(QLibrary::PreventUnloadHint);
        if (auto* m = qobject_cast<WebEngineModule*>(loader->instance())) {
            m->start(WebBrowser::linkSchemes());
            s.module = m;
            return m;
        }
        failures << loader->errorString();
        delete loader;
    }
    s.error = failures.isEmpty()
                  ? QStringLiteral("Das Modul für Webseiten (%1) fehlt.").arg(QStringLiteral(VELMORA_WEB_MODULE_FILE))
                  : QStringLiteral("Das Modul für Webseiten lässt sich nicht laden: %1").arg(failures.join("; "));
    return nullptr;
}

QString WebEngineLoader::errorString() {
    return state().error;
}

bool WebEngineLoader::isLoaded() {
    return state().module != nullptr;
}
