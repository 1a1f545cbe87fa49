#include "ui/account/frmAGBs.h"

#include "core/Branding.h"
#include "core/mUrls.h"
#include "platform/gui/Prompter.h"
#include "ui/web/WebBrowser.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr int kWidth = 560;
constexpr int kHeight = 480;
} // namespace

frmAGBs::frmAGBs(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmAGBs"));
    setWindowTitle(QStringLiteral("AGBs ") + Branding::productName());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);
    setModal(true);
    // Centred on the screen, not over the wizard (a placed dialog is not moved by show()).
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_web = new WebBrowser(this);
    m_web->setObjectName(QStringLiteral("wBrowser"));
    m_web->setGeometry(0, 0, kWidth, kHeight - 48);

    // "Abbrechen" is both default and cancel button: Enter and Escape decline.
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setGeometry(kWidth - 2 * 120 - 16, kHeight - 38, 120, 28);
    m_cancel->setDefault(true);
    m_cancel->setAutoDefault(true);
    m_accept = new QPushButton(QStringLiteral("Akzeptieren"), this);
    m_accept->setObjectName(QStringLiteral("cmdAccept"));
    m_accept->setGeometry(kWidth - 120 - 8, kHeight - 38, 120, 28);
    m_accept->setAutoDefault(false);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_accept, &QPushButton::clicked, this, &frmAGBs::onAccept);
    // Whoever runs the window (the real dialog or a scripted one) sees the page.
    m_web->navigate(mUrls::instance().AGB());
    m_loaded = true;
}

void frmAGBs::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_cancel->setFocus();
}

void frmAGBs::onAccept() {
    m_accepted = true;
    accept();
}

bool frmAGBs::acceptAGBs() {
    m_accepted = false;
    Prompter::instance().execDialog(this);
    return m_accepted;
}

bool frmAGBs::acceptAGBs(QWidget* owner) {
    frmAGBs window(owner);
    return window.acceptAGBs();
}
