/*
 * Shows the provider's group page in an embedded browser and turns a click on a group link into a
 * download that replaces the bulk window's recipient list. onBeforeNavigate catches group and
 * close links. loadGroup swaps the browser for a shrunken notice with a clip while the file
 * arrives. onGroupFile restores the window, checks the file and only then writes it into
 * frmMultiSMS. m_busy allows one download at a time, and done() cancels a download still running
 * when the window closes without success; load() must be called after construction, since it sets
 * the proxy and opens the page.
 */
#include "ui/bulk/frmOpenWebGroup.h"

#include "bulk/MultiSmsList.h"
#include "bulk/WebGroup.h"
#include "core/Branding.h"
#include "core/ProxyConfig.h"
#include "core/cOptionen.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "net/FetchRequest.h"
#include "net/HttpClient.h"
#include "platform/gui/Prompter.h"
#include "ui/account/PasswordPrompt.h"
#include "ui/bulk/frmMultiSMS.h"
#include "ui/bulk/mAni2.h"
#include "ui/web/WebBrowser.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// A group of a few hundred thousand recipients fits; anything larger is not a group file.
constexpr qint64 kMaxGroupFileBytes = 64 * 1024 * 1024;
constexpr int kDownloadClip = 102;
const QString kFetchFailed = QStringLiteral("Die Gruppe konnte nicht geladen werden.");
const QString kListKept = QStringLiteral("Die Liste wurde nicht verändert.");
} // namespace

frmOpenWebGroup::frmOpenWebGroup(frmMultiSMS* bulkWindow, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      m_bulk(bulkWindow), m_iNet(new HttpClient(this)) {
    setObjectName(QStringLiteral("frmOpenWebGroup"));
    setWindowTitle(WebGroup::kCaption);
    setModal(true);
    buildUi();
}

void frmOpenWebGroup::buildUi() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("header"));
    m_header->setAutoFillBackground(true);
    QPalette white = m_header->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_header->setPalette(white);
    auto* head = new QVBoxLayout(m_header);
    auto* title = new QLabel(WebGroup::kCaption, m_header);
    QFont big = title->font();
    big.setPointSizeF(13.5);
    big.setBold(true);
    title->setFont(big);
    head->addWidget(title);
    head->addWidget(new QLabel(WebGroup::kDescription, m_header));
    layout->addWidget(m_header);

    m_notice = new QWidget(this);
    auto* notice = new QHBoxLayout(m_notice);
    lblLoading = new QLabel(WebGroup::kLoadingNotice, m_notice);
    lblLoading->setObjectName(QStringLiteral("lblLoading"));
    ani = new QLabel(m_notice);
    ani->setObjectName(QStringLiteral("ani"));
    ani->setMinimumSize(240, 40);
    notice->addWidget(lblLoading);
    notice->addWidget(ani, 1);
    m_notice->hide();
    layout->addWidget(m_notice);

    web = new WebBrowser(this);
    web->setObjectName(QStringLiteral("web"));
    connect(web, &WebBrowser::beforeNavigate, this, &frmOpenWebGroup::onBeforeNavigate);
    layout->addWidget(web, 1);

    // Kept so the window can return to this size after the download notice has shrunk it.
    m_fullSize = QSize(560, 480);
    setFixedSize(m_fullSize);
    // Centres the window on the primary screen's free area; without a screen it stays where Qt
    // places it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString frmOpenWebGroup::pageAddress(const QString& email, const QString& password) {
    return WebGroup::pageUrl(mUrls::instance().WebGroup(), email, password);
}

QString frmOpenWebGroup::groupFileAddress(const QString& linkAddress) {
    if (!WebGroup::isGroupLink(linkAddress))
        return QString();
    return WebGroup::groupFileAddress(linkAddress, mUrls::instance().WebGroupDir());
}

void frmOpenWebGroup::load() {
    // The proxy is set on the client here, before any group can be fetched with it.
    m_iNet->setAccessType(ProxyConfig::httpAccessType());
    m_iNet->setProxy(ProxyConfig::httpProxy());
    // This may ask the user; the password goes into the page address together with the stored user
    // name.
    const QString password = PasswordPrompt::passwordOrAsk(parentWidget());
    web->navigate(pageAddress(mOptionen::instance().Username(), password));
}

void frmOpenWebGroup::onBeforeNavigate(const QString& url, bool* cancel) {
    if (WebGroup::isGroupLink(url)) {
        *cancel = true;
        // The engine is still inside this call.
        const QString address = groupFileAddress(url);
        // The address is worked out now and captured by value; the download starts only after the
        // navigation handler has returned.
        QTimer::singleShot(0, this, [this, address] { loadGroup(address); });
        return;
    }
    if (WebGroup::isCloseLink(url)) {
        *cancel = true;
        // Rejected on the next event-loop turn for the same reason as a group link.
        QTimer::singleShot(0, this, &QDialog::reject);
    }
}

void frmOpenWebGroup::showDownloadNotice(bool downloading) {
    web->setVisible(!downloading);
    m_notice->setVisible(downloading);
    if (downloading) {
        // Width stays at 560 while the height becomes just header plus notice, since the hidden
        // browser takes no room.
        setFixedSize(m_fullSize.width(), m_header->sizeHint().height() + m_notice->sizeHint().height());
        mAni2::startAnimation(ani, kDownloadClip);
    } else {
        mAni2::stopAnimation(ani);
        setFixedSize(m_fullSize);
    }
    repaint();
}

void frmOpenWebGroup::loadGroup(const QString& address) {
    // A second group link clicked while one is loading is ignored.
    if (m_busy)
        return;
    m_busy = true;
    showDownloadNotice(true);
    m_download = m_iNet->get(address, 0, kMaxGroupFileBytes);
    connect(m_download, &FetchRequest::finished, this, &frmOpenWebGroup::onGroupFile);
}

// Closed while a group is on its way: the user chose not to take it.
void frmOpenWebGroup::done(int result) {
    // m_download is a QPointer, so a request that is already gone leaves it null and nothing is
    // cancelled; a cancelled result is dropped in onGroupFile.
    if (m_download && result != QDialog::Accepted)
        m_download->cancel();
    QDialog::done(result);
}

void frmOpenWebGroup::onGroupFile(const FetchResult& result) {
    showDownloadNotice(false);
    m_busy = false;
    if (result.cancelled)
        return;
    if (!m_bulk) { // its list went while the group was on its way
        reject();
        return;
    }
    // A failed fetch yields no lines, so the check below fails and the message is shown.
    const QStringList lines = result.ok ? WebGroup::lines(result.text()) : QStringList();

    // The list is replaced only by a group that arrived whole and reads line by line.
    MultiSmsList check;
    // The throwaway list is filled first, so a file it cannot read leaves the bulk list untouched.
    const bool readable = result.ok && check.replaceFromLines(lines);
    if (readable) {
        // The bulk window is cleared before its list is refilled from the same lines the check
        // already accepted, and its sizes are then recomputed for the new entries.
        m_bulk->Clear();
        m_bulk->list().replaceFromLines(lines);
        m_bulk->recalcMaxSizes();
        m_loaded = true;
        accept();
        return;
    }
    // On failure the window stays open with the page shown again, so another group can be chosen.
    Prompter::instance().message(this, Prompter::Icon::Critical, Branding::productName(),
                                 kFetchFailed + QStringLiteral("\r\n") + kListKept);
}
