#pragma once

#include <QDialog>
#include <QPointer>

struct FetchResult;
class FetchRequest;
class HttpClient;
class QLabel;
class QWidget;
class WebBrowser;
class frmMultiSMS;

// "Gruppe öffnen": the provider's group page. A "gruppe://" (or "gruppe//") link downloads
// that group into the bulk list; "close://" closes the window. Created for each opening.
class frmOpenWebGroup : public QDialog {
    Q_OBJECT
public:
    frmOpenWebGroup(frmMultiSMS* bulkWindow, QWidget* owner);

    // Window load: proxy of iNet, password (stored or asked for), then the group page.
    void load();

    // The group page for an account, values percent-encoded.
    static QString pageAddress(const QString& email, const QString& password);
    // Where the group behind a link lies, or "" when the address is no group link.
    static QString groupFileAddress(const QString& linkAddress);

    HttpClient& iNet() { return *m_iNet; }
    WebBrowser* browser() const { return web; }
    // True once a group has replaced the bulk list.
    bool groupLoaded() const { return m_loaded; }

protected:
    void done(int result) override;

private:
    void buildUi();
    void onBeforeNavigate(const QString& url, bool* cancel);
    void loadGroup(const QString& address);
    void onGroupFile(const FetchResult& result);
    void showDownloadNotice(bool downloading);

    QPointer<frmMultiSMS> m_bulk;
    HttpClient* m_iNet = nullptr;
    WebBrowser* web = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_notice = nullptr;
    QLabel* lblLoading = nullptr;
    QLabel* ani = nullptr;
    QSize m_fullSize;
    QPointer<FetchRequest> m_download;
    bool m_busy = false;
    bool m_loaded = false;
};
