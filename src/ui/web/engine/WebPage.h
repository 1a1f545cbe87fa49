#pragma once

#include <QWebEnginePage>

// A page that asks its host before it opens any address, link clicks included, so the
// provider's pages can hand picks back through links of our own schemes.
class WebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit WebPage(QWebEngineProfile* profile, QObject* parent = nullptr);

signals:
    // The raw address as the page asked for it (percent escapes kept); set *cancel to stop it.
    void beforeNavigate(const QString& url, bool* cancel);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    void openNewWindowHere(QWebEngineNewWindowRequest& request);
};
