#pragma once

#include <QDialog>

class QCheckBox;

// The hint after minimising into the tray: where the window went and how to get it back.
// Its check box switches the hint off for good (saved at once).
class frmMinimizeWarning : public QDialog {
    Q_OBJECT
public:
    explicit frmMinimizeWarning(QWidget* parent = nullptr);

private:
    void onCheckClicked();

    QCheckBox* chkDisplayMinimizeWarning = nullptr;
};
