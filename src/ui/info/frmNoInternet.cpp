/*
 * Builds the fixed-size modal dialog shown when the server cannot be reached: a header, an
 * embedded browser showing a built-in page, and three buttons placed by absolute geometry. The
 * caller reads the dialog's result, which is Retry or Exit as passed to done(). The close box and
 * any other reject() also give Retry, while a bare Escape clicks "Beenden" and gives Exit.
 * "Einstellungen" runs the caller's action and leaves the dialog open. Each time the dialog is
 * shown, it centres itself on its screen.
 */
#include "ui/info/frmNoInternet.h"

#include "ui/info/InfoHeader.h"
#include "ui/web/WebBrowser.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
// Every child's geometry is computed from these two sizes, so changing one moves the browser and
// the button row with it.
constexpr int kWidth = 386;
constexpr int kHeight = 332;
} // namespace

frmNoInternet::frmNoInternet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmNoInternet"));
    setWindowTitle(QStringLiteral("Kein Internet"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kWidth, kHeight);
    setModal(true);

    auto* header =
        new InfoHeader(QStringLiteral("Keine Internetverbindung"), QStringLiteral("Server nicht gefunden"),
                       QStringLiteral(":/info/nointernet.svg"), this);
    header->setObjectName(QStringLiteral("header"));
    header->setGeometry(0, 0, kWidth, InfoHeader::kHeight);
    header->picture()->move(kWidth - 56, 10);

    m_web = new WebBrowser(this);
    m_web->setObjectName(QStringLiteral("webBrowser"));
    // The browser starts 8 px below the header, and its height is 332 - header - 56, so it ends at
    // 284, 10 px above the button row at 294.
    m_web->setGeometry(8, InfoHeader::kHeight + 8, kWidth - 16, kHeight - InfoHeader::kHeight - 56);

    const int top = kHeight - 38;
    m_settingsButton = new QPushButton(QStringLiteral("Einstellungen"), this);
    m_settingsButton->setObjectName(QStringLiteral("btnEinstellungen"));
    m_settingsButton->setGeometry(8, top, 110, 28);
    m_retry = new QPushButton(QStringLiteral("Erneut versuchen"), this);
    m_retry->setObjectName(QStringLiteral("cmdRetry"));
    // With a width of 386, Retry starts at x = 152 and ends at 282, which leaves a 6 px gap before
    // Exit at 288. Exit ends at 378, 8 px from the right edge.
    m_retry->setGeometry(kWidth - 8 - 90 - 6 - 130, top, 130, 28);
    // Enter retries. The other two buttons are not auto-default, so focusing them does not take
    // Enter away from Retry.
    m_retry->setDefault(true);
    m_exit = new QPushButton(QStringLiteral("Beenden"), this);
    m_exit->setObjectName(QStringLiteral("cmdExit"));
    m_exit->setGeometry(kWidth - 8 - 90, top, 90, 28);
    m_exit->setAutoDefault(false);
    m_settingsButton->setAutoDefault(false);

    connect(m_settingsButton, &QPushButton::clicked, this, [this] {
        // With no action set, the button does nothing.
        if (m_settings)
            m_settings();
    });
    connect(m_retry, &QPushButton::clicked, this, [this] { done(Retry); });
    connect(m_exit, &QPushButton::clicked, this, [this] { done(Exit); });

    m_web->navigate(WebBrowser::builtinPage(QStringLiteral("NOINTERNET.HTML")));
}

void frmNoInternet::reject() {
    done(Retry);
}

void frmNoInternet::keyPressEvent(QKeyEvent* event) {
    // "Beenden" is the cancel button: Escape ends the program, the close box does not.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_exit->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmNoInternet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // This runs after the base showEvent, so rect() is the final fixed size. The dialog is centred
    // on the available area, without the taskbar. If it has no screen, it stays where it is.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}
