/*
 * Declares the page view whose engine runs in the page host process; the host's X window is
 * embedded under a local holder widget, and host messages arrive through the public calls below.
 */
#pragma once

#include "ui/web/WebView.h"

#include <QObject>
#include <QPointer>

class QLabel;
class QWindow;
class WebViewEvents;

// A page view that lives in the page host process; its window is embedded here.
class RemoteWebView : public QObject, public WebView {
    Q_OBJECT
public:
    RemoteWebView(QWidget* parent, WebViewEvents* events);
    ~RemoteWebView() override;

    QWidget* widget() override;
    void load(const QString& url) override;
    void stop() override;
    QString url() const override;
    void addStartScript(const QString& name, const QString& source) override;
    QWebEngineView* engineView() const override { return nullptr; }
    QWebEnginePage* enginePage() const override { return nullptr; }

    // From the host process.
    WebViewEvents* events() const { return m_events; }
    void embed(quint64 window);
    void setUrl(const QString& url) { m_url = url; }
    void hostEnded();
    void hostShown();
    // The user clicked into the page.
    void takeKeyboard();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool attach();
    void detach();
    void showEmbedded();

    WebViewEvents* m_events;
    // The widget handed out by widget(); it stays for the view's whole life and is deleted in the
    // destructor.
    QWidget* m_holder;
    QWidget* m_container = nullptr;
    // Becomes null by itself once the window object is gone.
    QPointer<QWindow> m_window;
    QLabel* m_message = nullptr;
    // The host's number for this view; 0 means not attached.
    quint32 m_id = 0;
    // A window the host sent that is not yet embedded; 0 means none.
    quint64 m_pendingWindow = 0;
    QString m_url;
    // Kept so every start script is sent again after a new attach.
    QList<QPair<QString, QString>> m_scripts;
};
