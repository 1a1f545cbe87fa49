/*
 * Opens the online help page in a browser window under an InfoHeader strip and keeps both fitted
 * to the window width on every resize.
 */
#include "ui/info/frmHelp.h"

#include "core/Branding.h"
#include "core/mUrls.h"
#include "ui/info/InfoHeader.h"
#include "ui/web/WebBrowser.h"

#include <QLabel>
#include <QResizeEvent>

frmHelp::frmHelp(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Branding::productName() + QStringLiteral(" Hilfe"));

    header = new InfoHeader(QStringLiteral("Online Hilfe"),
                            QStringLiteral("Die Hilfe ist nur bei einer Verbindung zum Internet verfügbar."),
                            QStringLiteral(":/info/help.svg"), this);
    header->setObjectName(QStringLiteral("header"));
    // Widened past the 320 pixels InfoHeader gives the line, so its text fits.
    header->lineLabel()->setMinimumWidth(420);
    header->lineLabel()->resize(420, header->lineLabel()->height());
    header->setGeometry(0, 0, 808, InfoHeader::kHeight);

    browser = new WebBrowser(this);
    browser->setObjectName(QStringLiteral("browser"));
    browser->move(0, InfoHeader::kHeight);

    resize(808, 583);
    browser->navigate(mUrls::instance().Helppage());
}

void frmHelp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Each step on its own: a size that cannot be taken (a minimised window) leaves the others.
    const QSize inner = event->size();
    // The browser starts below the header, so at the initial 808 by 583 it gets 583 - 64 = 519
    // pixels of height.
    const int browserHeight = inner.height() - browser->y();
    if (browserHeight >= 0)
        browser->resize(browser->width(), browserHeight);
    if (inner.width() >= 0)
        browser->resize(inner.width(), browser->height());
    if (inner.width() >= 0)
        header->resize(inner.width(), header->height());
    // With a width of 808, the picture's left edge goes to 808 - 53 = 755.
    header->picture()->move(header->width() - kPictureInset, header->picture()->y());
}
