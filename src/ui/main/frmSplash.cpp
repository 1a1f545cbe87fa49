/*
 * Builds the borderless, always-on-top splash window at a fixed 207 × 137 pixels, placing each
 * label by absolute geometry: icon, product name, version, logo and a small status line. Once the
 * widgets exist, the constructor fills in the product name, an optional reseller logo and the
 * version, then centres the window on the primary screen. info() updates the status line, paints
 * it immediately and emits infoShown. The pause length sits in a file-wide value shared by every
 * splash, set with setPauseMs and read with pauseMs.
 */
#include "ui/main/frmSplash.h"

#include "core/Branding.h"
#include "core/tools.h"
#include "platform/base/EmbeddedVersion.h"
#include "ui/main/MainPictures.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {
// Lives at namespace scope rather than in the object, so every splash of the process shares it; it
// defaults to 200 ms.
int g_pauseMs = 200;
} // namespace

void frmSplash::setPauseMs(int ms) {
    // Negative values are clamped, for example -50 becomes 0.
    g_pauseMs = qMax(0, ms);
}
int frmSplash::pauseMs() {
    return g_pauseMs;
}

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmSplash"));
    // Closing only hides the window; the object stays alive until its owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(207, 137);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, QColor(40, 40, 40));
    setPalette(pal);

    // A thin fixed frame around the white face.
    auto* frame = new QLabel(this);
    // Covers the whole window. It is raised later so its border lies above the labels created
    // after it.
    frame->setGeometry(rect());
    frame->setStyleSheet(QStringLiteral("border: 1px solid #8a96a3;"));

    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setGeometry(8, 8, 48, 48);
    imgIcon->setPixmap(MainPictures::pixmap(QStringLiteral("app"), 48, 48));

    lblProductName = new QLabel(QStringLiteral("Velmora"), this);
    lblProductName->setObjectName(QStringLiteral("lblProductName"));
    lblProductName->setFont(QFont(QStringLiteral("Verdana"), 18));
    lblProductName->setGeometry(62, 6, width() - 66, 32);

    lblVersion = new QLabel(QStringLiteral("unbekannte Version"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setGeometry(64, 38, width() - 68, 16);
    lblVersion->setStyleSheet(QStringLiteral("color: #5f6b78;"));

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    // Centres the 200-pixel logo: (207 - 200) / 2 = 3.
    imgLogo->setGeometry((width() - 200) / 2, 57, 200, 63);
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->setPixmap(MainPictures::pixmap(QStringLiteral("splashlogo"), 200, 63));

    lblInfo = new QLabel(QStringLiteral("Lade ..."), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    QFont small = lblInfo->font();
    small.setPointSizeF(7.5);
    lblInfo->setFont(small);
    // The status line below the logo, as tall as its small font needs.
    const int infoHeight = qMin(QFontMetrics(small).height() + 2, height() - 121);
    lblInfo->setGeometry(8, height() - 1 - infoHeight, width() - 16, infoHeight);

    frame->raise();

    // Load: product name, reseller logo, program version.
    lblProductName->setText(Branding::productName());
    // An empty value keeps the built-in logo.
    const QString logo = Branding::oemValue(QStringLiteral("Images"), QStringLiteral("Logo"));
    if (!logo.isEmpty()) {
        // The logo file name is taken relative to the program's folder.
        const QPixmap pm(tools::programDir() + QLatin1Char('/') + logo);
        // A missing or unreadable file keeps the built-in logo.
        if (!pm.isNull())
            imgLogo->setPixmap(pm.scaled(200, 63, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    lblVersion->setText(QStringLiteral("Version %1").arg(EmbeddedVersion::text()));

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmSplash::info(const QString& text) {
    lblInfo->setText(text);
    // repaint paints synchronously, so the new text is on screen before control returns to the
    // load step, without waiting for the event loop.
    lblInfo->repaint();
    emit infoShown(text);
}

QString frmSplash::infoText() const {
    return lblInfo->text();
}
