#pragma once

#include <QWidget>

class InfoHeader;
class WebBrowser;

// The provider's online help. Deletes itself when closed.
class frmHelp : public QWidget {
    Q_OBJECT
public:
    explicit frmHelp(QWidget* parent = nullptr);

    // How far the header picture's left edge stands from the strip's right end (800 twips).
    static constexpr int kPictureInset = 53;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    InfoHeader* header = nullptr;
    WebBrowser* browser = nullptr;
};
