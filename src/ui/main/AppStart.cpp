#include "ui/main/AppStart.h"

#include "core/Branding.h"
#include "core/QuitGate.h"
#include "core/mOptionen.h"
#include "platform/base/DataProtection.h"
#include "platform/gui/Prompter.h"
#include "ui/account/frmFirstTime.h"
#include "ui/main/frmMain.h"
#include "ui/main/frmSplash.h"

#include <QApplication>

AppStart::AppStart(QObject* parent) : QObject(parent) {}

AppStart::~AppStart() {
    delete m_splash;
}

bool AppStart::decideFirstStart() {
    cOptionen& o = mOptionen::instance();
    if (o.InfoVersion() > 0) {
        o.setFirstStartHasRun(true);
        o.save();
    }
    return !o.FirstStartHasRun();
}

void AppStart::run() {
    // The last window's close ends the program only once no request is left on the wire.
    QApplication::setQuitOnLastWindowClosed(false);
    connect(qApp, &QGuiApplication::lastWindowClosed, this, [] { QuitGate::requestQuit(); });
    Branding::fixProductName();
    DataProtection::setProblemReporter([](const QString& text) {
        Prompter::instance().message(QApplication::activeWindow(), Prompter::Icon::Warning,
                                     Branding::productName(), text, QMessageBox::Ok);
    });
    showSplash();
    if (decideFirstStart()) {
        showFirstStartWizard();
        closeSplash();
    } else {
        showMainWindow();
    }
}

void AppStart::showSplash() {
    if (!m_splash)
        m_splash = new frmSplash();
    m_splash->show();
    m_splash->repaint();
    // The splash is the only window: it may paint itself, nobody can click yet.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); // nested loop: splash only, no input
}

void AppStart::closeSplash() {
    if (m_splash)
        m_splash->close();
}

frmMain* AppStart::showMainWindow() {
    showSplash();
    if (!m_main) {
        m_main = new frmMain();
        m_main->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_main, &frmMain::loaded, this, &AppStart::onMainLoaded);
        m_main->load(m_splash);
    } else if (m_main->isLoaded()) {
        onMainLoaded();
    }
    return m_main;
}

void AppStart::onMainLoaded() {
    if (!m_main)
        return;
    if (QuitGate::terminating()) {
        // Ended while it loaded: it goes without having been shown.
        closeSplash();
        m_main->close();
        return;
    }
    m_main->show();
    closeSplash();
    emit mainWindowShown(m_main);
    // Queued: the window is drawn before it asks anything.
    QMetaObject::invokeMethod(
        m_main,
        [main = m_main] {
            if (main)
                main->noticeInterruptedRuns();
        },
        Qt::QueuedConnection);
}

// The wizard hands over however it closes; the main window opens before the wizard has
// gone, so the application never sees its last window close in between.
void AppStart::showFirstStartWizard() {
    auto* wizard = new frmFirstTime();
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    m_wizard = wizard;
    connect(wizard, &frmFirstTime::handOver, this, [this] {
        if (!QuitGate::terminating())
            showMainWindow();
    });
    wizard->show();
}
