#pragma once

#include <QPointer>
#include <QWidget>

class WebBrowser;
class frmMain;

// The provider's phonebook page, docked at the main window's right edge. A "telefon://" link
// puts the contact into the main window's recipient fields, "close://" closes the window.
// Deletes itself when closed.
class frmPhonebook : public QWidget {
    Q_OBJECT
public:
    explicit frmPhonebook(frmMain* mainWindow);

    // The page address with the account's login values; asks for the password when none is stored.
    static QString pageAddress(QWidget* owner);

    WebBrowser* browser() const { return web; }

    static constexpr int kWidth = 420;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onBeforeNavigate(const QString& url, bool* cancel);
    void pick(const QString& url);
    void focusMessage();

    QPointer<frmMain> m_main;
    WebBrowser* web = nullptr;
    QString m_address;
    bool m_opened = false;
};
