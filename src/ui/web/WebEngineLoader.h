#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class WebEngineModule;
class WebView;
class WebViewEvents;

// Finds and loads the web engine module the first time a page is asked for. The module
// lies beside the program (build tree and installed program folder alike); a program copied
// elsewhere on the build machine still finds the one in its build tree.
class WebEngineLoader {
public:
    // The started module, or nullptr when it cannot be loaded (errorString() says why).
    static WebEngineModule* module();
    static QString errorString();
    // Where module() looks, in order.
    static QStringList candidates();
    // Where a file of the program's own lies: beside the program, then in the build tree.
    static QStringList besideProgram(const QString& file);
    // Whether the module is loaded in this process.
    static bool isLoaded();

    // Where pages run: in a host process of their own where windows of another process can
    // be embedded (X11), so the engine ends with the last page; else in this process.
    enum class Placement { Automatic, InThisProcess };
    static void setPlacement(Placement placement);
    // A page view for parent, or nullptr when no engine can be had (errorString() says why).
    static WebView* createView(QWidget* parent, WebViewEvents* events);
};
