/*
 * Hosts one page view per browser and creates it only on the first navigate(). Scripts added
 * before that are replayed once the view exists. Page events come back through the WebViewEvents
 * interface and leave as this widget's signals. A process-wide count of live views lets the C
 * library's heap be trimmed after the last one goes.
 */
#include "ui/web/WebBrowser.h"

#include "ui/web/WebEngineLoader.h"
#include "ui/web/WebView.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// Incremented in ensureView() when a view is made, decremented in the destructor; browsers that
// never showed a page are not counted.
int g_liveViews = 0;

// With the last page gone the engine has freed what its pages held, but the C library keeps
// the freed memory in its heap; hand it back, once the engine has finished tearing down.
void releaseFreedMemoryLater() {
#ifdef __GLIBC__
    QTimer::singleShot(3000, qApp, [] {
        // Checked again when the timer fires, since a new view may have been made during the three
        // seconds.
        if (g_liveViews == 0)
            malloc_trim(0);
    });
#endif
}
} // namespace

WebBrowser::WebBrowser(QWidget* parent) : QWidget(parent) {
    setContextMenuPolicy(Qt::NoContextMenu);
}

WebBrowser::~WebBrowser() {
    // The engine ends a page's renderer process only once its view and page are gone.
    if (!m_view)
        return;
    // Reset before the count drops, so the count reaches 0 only after this view is gone.
    m_view.reset();
    if (--g_liveViews == 0)
        releaseFreedMemoryLater();
}

QStringList WebBrowser::linkSchemes() {
    // Handed to the engine module's start() when the module loads.
    return {QStringLiteral("telefon"), QStringLiteral("gruppe"), QStringLiteral("close")};
}

QString WebBrowser::builtinPage(const QString& name) {
    return QStringLiteral("qrc:/web/") + name;
}

int WebBrowser::liveViews() {
    return g_liveViews;
}

bool WebBrowser::ensureView() {
    if (m_view)
        return true;
    // On failure m_view stays empty, so the next navigate() tries again to create a view.
    m_view.reset(WebEngineLoader::createView(this, this));
    if (!m_view) {
        showMissingEngine();
        return false;
    }
    ++g_liveViews;
    QWidget* w = m_view->widget();
    w->setContextMenuPolicy(Qt::NoContextMenu);
    w->setGeometry(rect());
    w->show();
    // Replays the scripts added before the view existed, in the order they were added.
    for (const auto& script : std::as_const(m_startScripts))
        m_view->addStartScript(script.first, script.second);
    return true;
}

void WebBrowser::showMissingEngine() {
    // Only one error label is made, however often navigation fails.
    if (m_missing)
        return;
    qWarning("velmora: %s", qUtf8Printable(WebEngineLoader::errorString()));
    auto* label = new QLabel(WebEngineLoader::errorString(), this);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(rect());
    label->show();
    m_missing = label;
}

void WebBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_view)
        m_view->widget()->setGeometry(rect());
    if (m_missing)
        m_missing->setGeometry(rect());
}

void WebBrowser::navigate(const QString& url) {
    if (ensureView())
        m_view->load(mapBuiltinAddress(url));
}

// Pages built into the program may also be named the old way, "res://<program>.exe/WEB/NAME".
QString WebBrowser::mapBuiltinAddress(const QString& url) {
    if (!url.startsWith(QLatin1String("res://"), Qt::CaseInsensitive))
        return url;
    const int at = url.lastIndexOf(QLatin1String("/WEB/"), -1, Qt::CaseInsensitive);
    return at < 0 ? url : builtinPage(url.mid(at + 5));
}

void WebBrowser::stop() {
    if (m_view)
        m_view->stop();
}

QString WebBrowser::currentUrl() const {
    return m_view ? m_view->url() : QString();
}

void WebBrowser::addStartScript(const QString& name, const QString& source) {
    m_startScripts.append({name, source});
    if (m_view)
        m_view->addStartScript(name, source);
}

QWebEngineView* WebBrowser::view() const {
    return m_view ? m_view->engineView() : nullptr;
}

QWebEnginePage* WebBrowser::page() const {
    return m_view ? m_view->enginePage() : nullptr;
}

bool WebBrowser::navigationAllowed(const QString& url) {
    // Navigation goes ahead unless a connected handler sets the flag; with no handler connected it
    // is allowed.
    bool cancel = false;
    emit beforeNavigate(url, &cancel);
    return !cancel;
}

void WebBrowser::loadEnded(const QString& url, bool succeeded) {
    // navigateComplete fires for every load; documentComplete fires only when the page loaded.
    emit navigateComplete(url);
    if (succeeded)
        emit documentComplete(url);
}
