#include "ui/info/frmNews.h"

#include "core/Branding.h"
#include "core/ProxyConfig.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "net/FetchRequest.h"
#include "net/HttpClient.h"
#include "ui/info/InfoHeader.h"
#include "ui/web/WebBrowser.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <cmath>
#include <limits>

namespace {
constexpr int kWidth = 357;
constexpr int kHeight = 361;
} // namespace

frmNews::frmNews(QWidget* mainWindow) : QWidget(mainWindow, Qt::Dialog), m_main(mainWindow) {
    setObjectName(QStringLiteral("frmNews"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kWidth, kHeight);

    inet = new HttpClient(this);
    inet->setObjectName(QStringLiteral("inet"));
    inet->setAccessType(ProxyConfig::httpAccessType());
    inet->setProxy(ProxyConfig::httpProxy());

    setWindowTitle(Branding::productName());
    m_header = new InfoHeader(QStringLiteral("Neues von ") + Branding::productName(),
                              QStringLiteral("Wichtige Informationen und neue Funktionen"),
                              QStringLiteral(":/info/news.svg"), this);
    m_header->setObjectName(QStringLiteral("header"));
    m_header->setGeometry(0, 0, kWidth, InfoHeader::kHeight);
    m_header->picture()->move(kWidth - 52, 10);
    lblHeadline = m_header->titleLabel();
    lblHeadline->setObjectName(QStringLiteral("lblHeadline"));

    wBrowser = new WebBrowser(this);
    wBrowser->setObjectName(QStringLiteral("wBrowser"));
    wBrowser->setGeometry(0, InfoHeader::kHeight, kWidth, kHeight - InfoHeader::kHeight);
    connect(wBrowser, &WebBrowser::navigateComplete, this, &frmNews::onNavigateComplete);
    connect(wBrowser, &WebBrowser::beforeNavigate, this, &frmNews::onBeforeNavigate);

    // Without a primary screen, the window is centred on an assumed 1024 by 768 area.
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    move(screen.center() - rect().center());
}

bool frmNews::readInfoNumber(const QString& answer, qint16* number) {
    const QString text = answer.trimmed();
    bool ok = false;
    double value = tools::numericValue(text, &ok);
    if (!ok || !std::isfinite(value))
        return false;
    // Halves go to the even neighbour, as the number conversion of the service's old clients did.
    value = std::nearbyint(value);
    // Numbers outside qint16 are refused rather than wrapped, so 40000 gives false.
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return false;
    *number = static_cast<qint16>(value);
    return true;
}

void frmNews::checkForInfo() {
    // Before the first start has run, this outcome is emitted at once, inside the call, so
    // receivers must be connected beforehand.
    if (!mOptionen::instance().FirstStartHasRun()) {
        emit checked(Outcome::NotYetSetUp);
        return;
    }
    FetchRequest* request = inet->get(mUrls::instance().CheckInfo());
    connect(request, &FetchRequest::finished, this,
            [this](const FetchResult& answer) { emit checked(onInfoNumber(answer)); });
}

frmNews::Outcome frmNews::onInfoNumber(const FetchResult& answer) {
    if (!answer.ok)
        return Outcome::NoAnswer;
    qint16 n = 0;
    if (!readInfoNumber(answer.text(), &n))
        return Outcome::NotANumber;

    cOptionen& options = mOptionen::instance();
    // -1 shows the news every time and leaves the stored InfoVersion as it is.
    if (n == -1) {
        wBrowser->navigate(mUrls::instance().News());
        return Outcome::ShowAlways;
    }
    // Only a higher number shows the news, and it is stored and saved at once: with 4 stored, an
    // answer of 5 shows the news and stores 5, while a second answer of 5 closes the window.
    if (n > options.InfoVersion()) {
        wBrowser->navigate(mUrls::instance().News());
        options.setInfoVersion(n);
        options.save();
        return Outcome::ShowNew;
    }
    // Nothing new: the window, never shown, is closed and, with WA_DeleteOnClose set, deleted.
    close();
    return Outcome::NothingNew;
}

void frmNews::onBeforeNavigate(const QString& url, bool* cancel) {
    // The bulletin's own close button; no page is to be opened for it.
    if (url.contains(QLatin1String("close://"))) {
        *cancel = true;
        closeAndReturnFocus();
    }
}

void frmNews::onNavigateComplete(const QString& url) {
    // Completion of this address is ignored and does not show the window.
    if (url == QLatin1String("http:///"))
        return;
    if (url.contains(QLatin1String("close://"))) {
        closeAndReturnFocus();
        return;
    }
    // The window becomes visible only here, after a page has loaded.
    show();
    raise();
    activateWindow();
}

void frmNews::closeAndReturnFocus() {
    close();
    if (m_main) {
        m_main->activateWindow();
        m_main->setFocus();
    }
}
