#pragma once

#include <QWebEnginePage>

// A page that asks its host before it opens any address, link clicks included, so the
// provider's pages can hand picks back through links of our own schemes.
class WebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit WebPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    // Our link schemes; set once, before the first page.
    static void setLinkSchemes(const QStringList& schemes);
    // The address as the page wrote it; see the link script in the source.
    static QString rawAddress(const QUrl& url);

signals:
    // The raw address as the page asked for it (percent escapes kept); set *cancel to stop it.
    void beforeNavigate(const QString& url, bool* cancel);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    void addLinkScript();
    void openNewWindowHere(QWebEngineNewWindowRequest& request);
};
