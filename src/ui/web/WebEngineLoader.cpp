#include "ui/web/WebEngineLoader.h"

#include "WebModuleLocation.h"
#include "ui/web/RemoteWebView.h"
#include "ui/web/WebBrowser.h"
#include "ui/web/WebEngineModule.h"
#include "ui/web/WebHostProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QSurfaceFormat>

// Qt's own web engine modules reach the application's shared OpenGL context through these
// exported functions of Qt GUI; there is no public setter.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace {
struct State {
    WebEngineLoader::Placement placement = WebEngineLoader::Placement::Automatic;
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
    return besideProgram(QStringLiteral(VELMORA_WEB_MODULE_FILE));
}

QStringList WebEngineLoader::besideProgram(const QString& file) {
    QStringList dirs{QCoreApplication::applicationDirPath(), QStringLiteral(VELMORA_WEB_MODULE_BUILD_DIR)};
    dirs.removeDuplicates();
    QStringList paths;
    for (const QString& dir : dirs)
        paths << QDir(dir).filePath(file);
    return paths;
}

// The engine draws through OpenGL contexts shared with one context of the application, and
// checks for it as soon as it is loaded. QApplication makes that context at start when asked
// (Qt::AA_ShareOpenGLContexts), which loads the OpenGL driver into every start; made here, it
// costs only starts that show a page. The widgets draw without OpenGL, so no context exists
// yet that would have to share with it.
static void provideShareContext() {
    if (qt_gl_global_share_context())
        return;
    // Lives as long as the process: the engine's contexts share with it until its very end.
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

WebEngineModule* WebEngineLoader::module() {
    State& s = state();
    if (s.tried)
        return s.module;
    s.tried = true;
    provideShareContext();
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
    s.error =
        failures.isEmpty()
            ? QStringLiteral("Das Modul für Webseiten (%1) fehlt.")
                  .arg(QStringLiteral(VELMORA_WEB_MODULE_FILE))
            : QStringLiteral("Das Modul für Webseiten lässt sich nicht laden: %1").arg(failures.join("; "));
    return nullptr;
}

QString WebEngineLoader::errorString() {
    return state().error;
}

bool WebEngineLoader::isLoaded() {
    return state().module != nullptr;
}

void WebEngineLoader::setPlacement(Placement placement) {
    state().placement = placement;
}

WebView* WebEngineLoader::createView(QWidget* parent, WebViewEvents* events) {
    if (state().placement == Placement::Automatic && !WebHostProcess::program().isEmpty())
        return new RemoteWebView(parent, events);
    WebEngineModule* m = module();
    return m ? m->createView(parent, events) : nullptr;
}
