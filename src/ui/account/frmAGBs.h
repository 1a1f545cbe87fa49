#pragma once

#include <QDialog>

class QPushButton;
class WebBrowser;

// The provider's terms of business, to be accepted before an account is applied for.
class frmAGBs : public QDialog {
    Q_OBJECT
public:
    explicit frmAGBs(QWidget* owner = nullptr);

    // Shows the terms modally over the owner; true only when "Akzeptieren" was pressed.
    bool acceptAGBs();
    // Builds a terms window for this one question and asks it.
    static bool acceptAGBs(QWidget* owner);

    bool isAccepted() const { return m_accepted; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onAccept();

    WebBrowser* m_web = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_accept = nullptr;
    bool m_accepted = false;
    bool m_loaded = false;
};
