/*
 * Opens an address in the desktop browser, or through a test-installed function when one is set,
 * and reports a failure in an error box that points to the Homepage address.
 */
#include "platform/gui/Browser.h"

#include "core/Branding.h"
#include "core/mUrls.h"
#include "platform/gui/Prompter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

namespace {
std::function<bool(const QString&)>& opener() {
    // Function-local static, so it exists before any test sets it; empty means the desktop call is
    // used.
    static std::function<bool(const QString&)> f;
    return f;
}
} // namespace

namespace tools {

void setBrowserOpenerForTests(std::function<bool(const QString& url)> f) {
    opener() = std::move(f);
}

void openInBrowser(const QString& url) {
    const bool ok = opener() ? opener()(url) : QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
    if (ok)
        return;
    Prompter::instance().message(QApplication::activeWindow(), Prompter::Icon::Critical,
                                 Branding::productName(),
                                 QStringLiteral("Der Webbrowser konnte nicht geöffnet werden.\r\n"
                                                "Um zum Webinterface zu gelangen öffnen Sie bitte ") +
                                     mUrls::instance().Homepage() + QStringLiteral("."));
}

} // namespace tools
