#include "ui/phonebook/frmPhonebook.h"

#include "core/Branding.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "gateway/PrefixTable.h"
#include "phonebook/PhonebookLink.h"
#include "platform/base/LogCategories.h"
#include "platform/gui/Prompter.h"
#include "ui/account/PasswordPrompt.h"
#include "ui/main/frmMain.h"
#include "ui/web/WebBrowser.h"

#include <QCloseEvent>
#include <QUrl>

namespace {

// A "telefon://" link reaches the browser's navigation hook as a parsed address, and the
// parser reads "name@0043664" as a user and a host written in octal ("0.0.71.180"). So the
// page hands over the link as written, percent-encoded behind this prefix: every navigation
// the page starts (link by mouse or keyboard, script) passes its "navigate" event, which sees
// the address before that parser; a click on a link is caught as well where that event is
// missing.
const QString kRawLinkPrefix = QStringLiteral("telefon:raw:");

const char kRawLinkScript[] = R"JS(
function velmoraHandOver(raw) {
    window.location.href = 'telefon:raw:' + encodeURIComponent(raw);
}
if (window.navigation && window.navigation.addEventListener) {
    window.navigation.addEventListener('navigate', function (e) {
        var raw = e.destination && e.destination.url;
        if (!raw || raw.indexOf('telefon://') !== 0 || !e.cancelable)
            return;
        e.preventDefault();
        velmoraHandOver(raw);
    });
}
document.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0)
        return;
    var a = e.target && e.target.closest ? e.target.closest('a[href]') : null;
    if (!a)
        return;
    var raw = a.getAttribute('href');
    if (raw.indexOf('telefon://') !== 0)
        return;
    e.preventDefault();
    velmoraHandOver(raw);
}, true);
)JS";

QString linkAsWritten(const QString& url) {
    if (!url.startsWith(kRawLinkPrefix))
        return url;
    return QUrl::fromPercentEncoding(url.mid(kRawLinkPrefix.size()).toLatin1());
}

} // namespace

frmPhonebook::frmPhonebook(frmMain* mainWindow) : QWidget(mainWindow, Qt::Window), m_main(mainWindow) {
    setObjectName(QStringLiteral("frmPhonebook"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(PhonebookLink::kCaption);
    // A fixed border: only the main window sets its height (docked beside it).
    setFixedSize(kWidth, mainWindow ? mainWindow->height() : 460);

    web = new WebBrowser(this);
    web->setObjectName(QStringLiteral("web"));
    web->setGeometry(rect());
    connect(web, &WebBrowser::beforeNavigate, this, &frmPhonebook::onBeforeNavigate);
    web->addStartScript(QStringLiteral("velmora-raw-telefon-links"), QString::fromLatin1(kRawLinkScript));

    m_address = pageAddress(mainWindow);
}

// The page opens when the window first shows, after the main window has placed it.
void frmPhonebook::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    web->navigate(m_address);
}

QString frmPhonebook::pageAddress(QWidget* owner) {
    const QString password = PasswordPrompt::passwordOrAsk(owner);
    return PhonebookLink::pageUrl(mUrls::instance().Phonebook(), mOptionen::instance().Username(), password);
}

void frmPhonebook::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    web->setGeometry(rect());
}

void frmPhonebook::onBeforeNavigate(const QString& navigation, bool* cancel) {
    const QString url = linkAsWritten(navigation);
    const bool telefon = PhonebookLink::isTelefonLink(url);
    if (!telefon && !PhonebookLink::isCloseLink(url) && url == navigation)
        return;
    // Our own links never load; only a page of the phonebook may use them, not one a redirect
    // or a link of the phonebook led the window to.
    *cancel = true;
    if (!PhonebookLink::isFromPhonebook(web->currentUrl(), mUrls::instance().Phonebook())) {
        // The host only: the address may carry the login values.
        qCWarning(lcWeb).noquote() << "Link einer fremden Seite übergangen:"
                                   << QUrl(web->currentUrl()).host();
        return;
    }
    if (telefon) {
        pick(url);
    } else if (PhonebookLink::isCloseLink(url)) {
        close();
        focusMessage();
    }
}

void frmPhonebook::pick(const QString& url) {
    if (!m_main)
        return;
    const PhonebookLink::Pick p = PhonebookLink::parse(url);
    switch (p.outcome) {
    case PhonebookLink::Pick::Outcome::Picked:
        m_main->setRecipient(p.name, p.prefixKey, p.number);
        m_main->setPhonebookFlags(false, false);
        close();
        focusMessage();
        break;
    case PhonebookLink::Pick::Outcome::NotMobile:
        m_main->setPhonebookFlags(false, false);
        Prompter::instance().message(this, Prompter::Icon::Warning, Branding::productName(), p.message,
                                     QMessageBox::Ok);
        if (m_main)
            m_main->setRecipient(p.name, p.prefixKey, p.number);
        close();
        break;
    case PhonebookLink::Pick::Outcome::Malformed:
        Prompter::instance().message(this, Prompter::Icon::Critical, Branding::productName(), p.message,
                                     QMessageBox::Ok);
        if (m_main)
            m_main->setRecipient(m_main->recipientName(), PrefixTable::entries().first().key, QString());
        break;
    }
}

void frmPhonebook::focusMessage() {
    if (!m_main)
        return;
    m_main->activateWindow();
    if (QWidget* text = m_main->findChild<QWidget*>(QStringLiteral("txtSMS")))
        text->setFocus();
}

void frmPhonebook::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // However it closes, the main window forgets it and stops moving it along.
    if (m_main && m_main->isPhonebookOpen())
        m_main->disposePhonebook();
}
