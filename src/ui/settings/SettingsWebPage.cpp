/*
 * A settings panel with a title strip, a waiting animation and text, and a web browser that stays
 * off-screen until its page has loaded. load moves the browser away, starts the animation and
 * navigates. The browser's documentComplete signal then stops the animation and places the browser
 * over the area below the title. m_inView records which of the two placements resize events must
 * keep.
 */
#include "ui/settings/SettingsWebPage.h"

#include "ui/bulk/mAni2.h"
#include "ui/web/WebBrowser.h"

#include <QLabel>

namespace {
// The browser's area starts below this strip of title height.
constexpr int kTitleHeight = 40;
// The clip the settings pages play while they wait.
constexpr int kWaitingClip = 103;
} // namespace

SettingsWebPage::SettingsWebPage(QWidget* parent, const QString& panelName, const QString& title,
                                 const QString& waitingText, const QString& browserName,
                                 const QString& animationName)
    : QWidget(parent) {
    setObjectName(panelName);
    m_title = new QLabel(title, this);
    m_title->setObjectName(panelName + QStringLiteral("Title"));
    QFont f = m_title->font();
    // The title is 1.6 times the panel's base point size, in bold.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    m_title->setFont(f);
    m_title->setGeometry(10, 6, 400, 30);

    m_animation = new QLabel(this);
    m_animation->setObjectName(animationName);
    m_animation->setGeometry(10, kTitleHeight + 6, 32, 32);
    m_animation->hide();

    m_waiting = new QLabel(waitingText, this);
    m_waiting->setObjectName(panelName + QStringLiteral("Waiting"));
    m_waiting->setWordWrap(true);
    m_waiting->setGeometry(52, kTitleHeight + 6, 380, 40);

    m_browser = new WebBrowser(this);
    m_browser->setObjectName(browserName);
    moveBrowserAway();
    // Every completed document, including later navigations, brings the browser into view and
    // stops the animation.
    connect(m_browser, &WebBrowser::documentComplete, this, [this] { pageComplete(); });
}

QRect SettingsWebPage::browserArea() const {
    // The height is clamped to 0 when the panel is shorter than the title strip.
    return QRect(0, kTitleHeight, width(), qMax(0, height() - kTitleHeight));
}

void SettingsWebPage::moveBrowserAway() {
    // Out of view but not hidden, so the engine keeps loading and painting as usual.
    const QRect area = browserArea();
    m_browser->setGeometry(-20000, area.top(), area.width(), area.height());
    m_inView = false;
}

bool SettingsWebPage::isBrowserInView() const {
    return m_inView;
}

void SettingsWebPage::load(const QString& address) {
    startWaiting();
    navigate(address);
}

void SettingsWebPage::startWaiting() {
    moveBrowserAway();
    m_animation->show();
    mAni2::startAnimation(m_animation, kWaitingClip);
}

void SettingsWebPage::navigate(const QString& address) {
    m_browser->navigate(address);
}

void SettingsWebPage::pageComplete() {
    mAni2::stopAnimation(m_animation);
    m_animation->hide();
    m_browser->setGeometry(browserArea());
    // Raising puts the browser above the waiting label and the animation, which lie inside its
    // area.
    m_browser->raise();
    m_inView = true;
}

void SettingsWebPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Resizing keeps the current placement: in view it follows the new size, otherwise it stays
    // off-screen at the new size.
    if (m_inView)
        m_browser->setGeometry(browserArea());
    else
        moveBrowserAway();
}
