/*
 * Edits one signature of a list view it does not own: a header strip, a text box, a character
 * counter and a save button. showNew or showEdit first set the text and the mode, then run the
 * dialog modally through Prompter. onSave replaces or appends the list item, stores the whole list
 * through mSignaturen and accepts. The editor works with LF line breaks while stored texts use CR
 * LF, so text is converted on the way in and out, and the counter counts each break as two
 * characters. Closing does not delete the dialog, so one instance can be shown again and again.
 */
#include "ui/main/frmSignaturen.h"

#include "platform/gui/Prompter.h"
#include "ui/main/DesignedSize.h"
#include "ui/main/MainPictures.h"
#include "ui/main/mSignaturen.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// The list must outlive the dialog, because showEdit and onSave read and change its items.
frmSignaturen::frmSignaturen(QListWidget* list, QWidget* parent) : QDialog(parent), m_list(list) {
    setObjectName(QStringLiteral("frmSignaturen"));
    setWindowTitle(QStringLiteral("Signaturen verwalten"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Kept alive after closing, so the same instance can be reopened through showNew or showEdit.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // White header strip.
    auto* head = new QWidget(this);
    head->setObjectName(QStringLiteral("header"));
    head->setAutoFillBackground(true);
    QPalette hp = head->palette();
    hp.setColor(QPalette::Window, Qt::white);
    head->setPalette(hp);
    auto* hl = new QGridLayout(head);
    hl->setContentsMargins(12, 8, 12, 8);
    auto* title = new QLabel(QStringLiteral("Signaturen bearbeiten"), head);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() + 1.5);
    title->setFont(tf);
    auto* line = new QLabel(QStringLiteral("Geben Sie hier den Text der Signatur ein."), head);
    auto* pic = new QLabel(head);
    pic->setPixmap(MainPictures::pixmap(QStringLiteral("signature"), 32, 32));
    hl->addWidget(title, 0, 0);
    hl->addWidget(line, 1, 0);
    hl->addWidget(pic, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    outer->addWidget(head);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    outer->addWidget(rule);

    auto* body = new QGridLayout();
    body->setContentsMargins(12, 8, 12, 12);
    body->setVerticalSpacing(4);
    auto* lbl = new QLabel(QStringLiteral("Signatur"), this);
    txtSignatur = new QPlainTextEdit(this);
    txtSignatur->setObjectName(QStringLiteral("txtSignatur"));
    txtSignatur->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves focus to the next widget instead of typing a tab character into the signature.
    txtSignatur->setTabChangesFocus(true);
    lbl->setBuddy(txtSignatur);
    auto* lblZ = new QLabel(QStringLiteral("Zeichen"), this);
    // Read-only and without focus, so only onTextChanged changes it and Tab skips over it.
    txtZeichen = new QLineEdit(QStringLiteral("0"), this);
    txtZeichen->setObjectName(QStringLiteral("txtZeichen"));
    txtZeichen->setReadOnly(true);
    txtZeichen->setAlignment(Qt::AlignRight);
    txtZeichen->setFixedWidth(48);
    txtZeichen->setFocusPolicy(Qt::NoFocus);
    cmdSave = new QPushButton(QStringLiteral("&Speichern"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setDefault(true);
    body->addWidget(lbl, 0, 0, 1, 4);
    body->addWidget(txtSignatur, 1, 0, 1, 4);
    body->addWidget(lblZ, 2, 0);
    body->addWidget(txtZeichen, 2, 1);
    body->setColumnStretch(2, 1);
    body->addWidget(cmdSave, 2, 3);
    outer->addLayout(body);

    connect(txtSignatur, &QPlainTextEdit::textChanged, this, &frmSignaturen::onTextChanged);
    connect(cmdSave, &QPushButton::clicked, this, &frmSignaturen::onSave);
    // The size is fixed before the centring below, which uses rect().
    setFixedSize(DesignedSize::fitted(this, QSize(274, 183)));
    // Centred on the screen, not over the main window (a placed dialog stays where it is put).
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmSignaturen::onTextChanged() {
    // Line breaks count as the two characters they are stored as.
    const QString t = txtSignatur->toPlainText();
    // Example: "ab\ncd" has size 5 plus one break, giving 6, the length of the stored "ab\r\ncd".
    txtZeichen->setText(QString::number(t.size() + t.count(QLatin1Char('\n'))));
}

void frmSignaturen::showNew() {
    // Clearing emits textChanged, which resets the counter to 0; m_position stays unused in this
    // mode.
    txtSignatur->clear();
    m_edit = false;
    m_position = 0;
    Prompter::instance().execDialog(this);
}

void frmSignaturen::showEdit(int position) {
    // The position counts from 1. When it is out of range, the item is null and textOf gives an
    // empty text. onSave then finds no item and changes nothing, but it still saves the list.
    const QString text = mSignaturen::textOf(m_list->item(position - 1));
    // The text is copied because replace works in place and text is const; the editor gets LF
    // breaks only.
    txtSignatur->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    m_edit = true;
    m_position = position;
    Prompter::instance().execDialog(this);
}

void frmSignaturen::onSave() {
    // Converts back to the stored form, for example "a\nb" becomes "a\r\nb".
    const QString text = txtSignatur->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    if (m_edit) {
        // If the item has gone, nothing is replaced, but the list is still written below.
        if (QListWidgetItem* item = m_list->item(m_position - 1))
            mSignaturen::setText(item, text);
    } else {
        m_list->addItem(mSignaturen::makeItem(text));
    }
    // Writes the whole list each time, unchanged items included, so the stored count always
    // matches the list view.
    mSignaturen::saveSignatures(m_list);
    // Closes with the accepted result; the dialog is only hidden and can be shown again.
    accept();
}
