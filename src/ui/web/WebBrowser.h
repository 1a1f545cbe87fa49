#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QWebEnginePage;
class QWebEngineView;
class QWebEngineLoadingInfo;
class WebPage;

// The embedded browser every web window uses. The web engine is started only by the first
// navigate(), so windows that are built but never show a page cost nothing.
class WebBrowser : public QWidget {
    Q_OBJECT
public:
    explicit WebBrowser(QWidget* parent = nullptr);
    ~WebBrowser() override;

    // Registers the link schemes of the provider's pages; must run before QApplication exists.
    static void registerSchemes();
    static QStringList linkSchemes();
    // Address of a page built into the program, e.g. "FIRSTSTART.HTML".
    static QString builtinPage(const QString& name);
    // "res://velmora.exe/WEB/NAME" -> builtinPage(NAME); any other address unchanged.
    static QString mapBuiltinAddress(const QString& url);

    void navigate(const QString& url);
    void stop();
    QString currentUrl() const;
    // nullptr until the first navigate().
    QWebEngineView* view() const { return m_view; }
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

private:
    void ensureView();
    void onLoadingChanged(const QWebEngineLoadingInfo& info);

    QWebEngineView* m_view = nullptr;
    WebPage* m_page = nullptr;
};
