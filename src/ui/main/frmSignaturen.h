#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Edits one signature of the main window's list; saving writes the whole list at once.
class frmSignaturen : public QDialog {
    Q_OBJECT
public:
    explicit frmSignaturen(QListWidget* list, QWidget* parent = nullptr);

    // Empty text; saving appends a new signature. Modal over the main window.
    void showNew();
    // The text of the item at the position (from 1); saving replaces it. Modal.
    void showEdit(int position);

private:
    void onTextChanged();
    void onSave();

    QListWidget* m_list;
    QPlainTextEdit* txtSignatur = nullptr;
    QLineEdit* txtZeichen = nullptr;
    QPushButton* cmdSave = nullptr;
    bool m_edit = false;
    int m_position = 0;
};
