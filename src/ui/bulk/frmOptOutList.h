#pragma once

#include "bulk/OptOutList.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Sperrliste": the numbers that never get a bulk SMS, one per line, typed or imported from an
// address list. Saved only when every line is a number.
class frmOptOutList : public QDialog {
    Q_OBJECT
public:
    explicit frmOptOutList(QWidget* parent = nullptr);

    void accept() override;

private:
    void importNumbers();

    OptOutList m_list;
    QLabel* lblIntro = nullptr;
    QPlainTextEdit* txtNumbers = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
};
