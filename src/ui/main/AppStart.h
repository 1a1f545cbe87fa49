#pragma once

#include "ui/main/frmMain.h"
#include "ui/main/frmSplash.h"

#include <QObject>
#include <QPointer>

// The client's start-up: fixes the product name, shows the splash, decides between the
// first-start wizard and the main window, and closes the splash once that window is loaded.
class AppStart : public QObject {
    Q_OBJECT
public:
    explicit AppStart(QObject* parent = nullptr);
    ~AppStart() override;

    void run();

    // An installation that has stored a news version counts as set up (saved at once);
    // answers whether the first-start wizard is still due.
    static bool decideFirstStart();

    // Shows the splash again, opens and loads the main window; once loaded, shows it and
    // closes the splash (mainWindowShown). Also the wizard's hand-over.
    frmMain* showMainWindow();
    // The first-start wizard (not modal); its hand-over opens the main window.
    void showFirstStartWizard();

    frmMain* mainWindow() const { return m_main; }
    frmSplash* splash() const { return m_splash; }

signals:
    // The main window is loaded and shown.
    void mainWindowShown(frmMain* window);

private:
    void onMainLoaded();
    void showSplash();
    void closeSplash();

    QPointer<frmSplash> m_splash;
    QPointer<frmMain> m_main;
    QPointer<QWidget> m_wizard;
};
