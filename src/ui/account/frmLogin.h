#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks for the account password when it is not stored. Created for each use.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);

    // Shows the prompt modally over owner with the e-mail address filled in; the typed
    // password after "OK" (possibly empty), "" after "Abbrechen", Escape or the close box.
    static QString askForPassword(const QString& email, QWidget* owner = nullptr);

    void setEmail(const QString& email);
    QString result() const { return m_result; }

protected:
    void accept() override;

private:
    QLineEdit* txtEmail = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QString m_result;
};
