#pragma once

#include <QDialog>
#include <functional>

class QPushButton;
class WebBrowser;

// Tells the user that the provider's server could not be reached. Its result says what the
// caller does next: try again, or end the program.
class frmNoInternet : public QDialog {
    Q_OBJECT
public:
    enum Result { Retry = 1, Exit = 2 };

    explicit frmNoInternet(QWidget* parent = nullptr);

    // What "Einstellungen" runs: the settings dialog over the main window. The window stays open.
    void setSettingsAction(std::function<void()> action) { m_settings = std::move(action); }

    // The close box tries again, like "Erneut versuchen".
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    WebBrowser* m_web = nullptr;
    QPushButton* m_settingsButton = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_exit = nullptr;
    std::function<void()> m_settings;
};
