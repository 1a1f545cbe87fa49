#pragma once

#include "ui/web/WebViewEvents.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QWebEnginePage;
class QWebEngineView;
class WebView;

// The embedded browser every web window uses. The web engine is a module loaded by the first
// navigate(), so windows that are built but never show a page cost nothing, and a process
// that never shows one never loads the engine.
class WebBrowser : public QWidget, private WebViewEvents {
    Q_OBJECT
public:
    explicit WebBrowser(QWidget* parent = nullptr);
    ~WebBrowser() override;

    static QStringList linkSchemes();
    // Address of a page built into the program, e.g. "FIRSTSTART.HTML".
    static QString builtinPage(const QString& name);
    // "res://velmora.exe/WEB/NAME" -> builtinPage(NAME); any other address unchanged.
    static QString mapBuiltinAddress(const QString& url);
    // How many browsers hold a page view in this process.
    static int liveViews();

    void navigate(const QString& url);
    void stop();
    QString currentUrl() const;
    // A script run in every document of this browser before the page's own (see WebView).
    void addStartScript(const QString& name, const QString& source);
    // nullptr until the first navigate() (and when the engine module is missing).
    QWebEngineView* view() const;
    QWebEnginePage* page() const;

signals:
    // Before any address is opened, link clicks and our own schemes included; the address is
    // raw (escapes as sent). A handler that sets *cancel stops the navigation. Handlers must not
    // delete the browser on the spot (the engine is still inside the call): close the window
    // with Qt::WA_DeleteOnClose or deleteLater() instead.
    void beforeNavigate(const QString& url, bool* cancel);
    // A page has loaded.
    void documentComplete(const QString& url);
    // A navigation has ended, whether the page loaded or not.
    void navigateComplete(const QString& url);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool ensureView();
    void showMissingEngine();
    bool navigationAllowed(const QString& url) override;
    void loadEnded(const QString& url, bool succeeded) override;

    std::unique_ptr<WebView> m_view;
    QWidget* m_missing = nullptr;
    QList<QPair<QString, QString>> m_startScripts;
};
