#pragma once

#include <QPointer>
#include <QWidget>

struct FetchResult;
class HttpClient;
class InfoHeader;
class QLabel;
class WebBrowser;

// The provider's news bulletin, shown once per new bulletin number (or at every start when
// the service answers -1). Loaded hidden by the main window; shows itself when its page has
// loaded and deletes itself when it closes.
class frmNews : public QWidget {
    Q_OBJECT
public:
    explicit frmNews(QWidget* mainWindow);

    enum class Outcome {
        NotYetSetUp, // the first start has not run: nothing asked
        NoAnswer,    // the request failed: stays hidden
        NotANumber,  // stays hidden
        ShowAlways,  // -1: the bulletin, number kept
        ShowNew,     // a newer bulletin: shown, its number stored
        NothingNew   // the window closed itself
    };
    // Asks the service for the bulletin number; checked() tells what came of it. The first-start
    // case answers at once.
    void checkForInfo();

    // The bulletin number as the service's answer gives it; false when it is no 16-bit number.
    static bool readInfoNumber(const QString& answer, qint16* number);

    WebBrowser* browser() const { return wBrowser; }

signals:
    void checked(frmNews::Outcome outcome);

private:
    Outcome onInfoNumber(const FetchResult& answer);
    void onNavigateComplete(const QString& url);
    void onBeforeNavigate(const QString& url, bool* cancel);
    void closeAndReturnFocus();

    QPointer<QWidget> m_main;
    HttpClient* inet = nullptr;
    InfoHeader* m_header = nullptr;
    QLabel* lblHeadline = nullptr;
    WebBrowser* wBrowser = nullptr;
};
