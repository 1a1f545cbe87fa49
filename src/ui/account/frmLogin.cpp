/*
 * Builds a fixed-size password prompt: a key picture beside a read-only e-mail row and a password
 * row, with "OK" and "Abbrechen" below. askForPassword makes one dialog per call, fills in the
 * address, puts the focus on the password field and runs the dialog modally through the prompter.
 * accept stores the typed password in the result before the dialog closes.
 */
#include "ui/account/frmLogin.h"

#include "platform/gui/Prompter.h"
#include "ui/main/MainPictures.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

frmLogin::frmLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Kennwort eingeben"));
    // The fixed-size hint and the title and close flags leave the window without minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(14, 14, 14, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);

    auto* pic = new QLabel(this);
    pic->setObjectName(QStringLiteral("picKey"));
    pic->setPixmap(MainPictures::pixmap(QStringLiteral("key"), 48, 48));
    pic->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* lblEmail = new QLabel(QStringLiteral("&eMail:"), this);
    txtEmail = new QLineEdit(this);
    txtEmail->setObjectName(QStringLiteral("txtEmail"));
    // Read-only and disabled: the address is shown but cannot be edited, and it takes no focus, so
    // Tab moves between the password field and the buttons.
    txtEmail->setReadOnly(true);
    txtEmail->setEnabled(false);
    lblEmail->setBuddy(txtEmail);

    auto* lblPassword = new QLabel(QStringLiteral("&Kennwort:"), this);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    lblPassword->setBuddy(txtPassword);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    // The picture spans rows 0 to 2 of column 0; the buttons sit in row 3 across all three
    // columns, and the column 2 stretch gives the fields all the spare width.
    grid->addWidget(pic, 0, 0, 3, 1);
    grid->addWidget(lblEmail, 0, 1);
    grid->addWidget(txtEmail, 0, 2);
    grid->addWidget(lblPassword, 1, 1);
    grid->addWidget(txtPassword, 1, 2);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(2, 1);

    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Centred on the primary screen's available area; with no screen at all the dialog keeps the
    // position Qt gives it.
    setFixedSize(360, 150);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmLogin::setEmail(const QString& email) {
    txtEmail->setText(email);
}

void frmLogin::accept() {
    // Stored before QDialog::accept closes the dialog, so result() already holds the password when
    // exec returns.
    m_result = txtPassword->text();
    QDialog::accept();
}

QString frmLogin::askForPassword(const QString& email, QWidget* owner) {
    frmLogin dialog(owner);
    dialog.setEmail(email);
    // Focus is set before the dialog runs, so typing goes straight into the password field.
    dialog.txtPassword->setFocus();
    const int code = Prompter::instance().execDialog(&dialog);
    // Only "OK" hands the password out; every other way out answers "".
    return code == QDialog::Accepted ? dialog.txtPassword->text() : QString();
}
