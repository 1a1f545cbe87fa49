/*
 * Builds the hint dialog shown after the main window goes to the tray: a headline, an explanatory
 * text, a tray picture beside the program icon, a check box and an OK button. The constructor lays
 * every widget out on one grid, fixes the size and centres the dialog on the primary screen. Only
 * the check box touches shared state: each click writes the inverted check state into the options
 * singleton and saves it at once, whether or not OK follows.
 */
#include "ui/main/frmMinimizeWarning.h"

#include "core/Branding.h"
#include "core/mOptionen.h"
#include "ui/main/DesignedSize.h"
#include "ui/main/MainPictures.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

frmMinimizeWarning::frmMinimizeWarning(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMinimizeWarning"));
    setWindowTitle(Branding::productName() + QStringLiteral(" Hinweis"));
    // A tool window: no task bar entry of its own while the main window sits in the tray.
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Closing deletes the dialog, so a caller need not free it and must not use its pointer once
    // it has closed.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);

    auto* lblHeadeline =
        new QLabel(QStringLiteral("Wo ist ") + Branding::productName() + QStringLiteral("?"), this);
    lblHeadeline->setObjectName(QStringLiteral("lblHeadeline"));
    QFont hf = lblHeadeline->font();
    hf.setPointSize(12);
    hf.setBold(true);
    lblHeadeline->setFont(hf);

    auto* Label2 = new QLabel(
        QStringLiteral("Das Programm wurde in den Berich neben der Uhr in Ihrer Taskleiste minimiert. Um das "
                       "Fenster wieder anzuzeigen klicken Sie einfach auf das Logo."),
        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);

    auto* picTray = new QLabel(this);
    picTray->setObjectName(QStringLiteral("picTray"));
    picTray->setPixmap(MainPictures::pixmap(QStringLiteral("trayarea"), 150, 44));
    auto* picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(MainPictures::pixmap(QStringLiteral("app"), 48, 48));

    chkDisplayMinimizeWarning =
        new QCheckBox(QStringLiteral("Diesen Hinweis beim nächsten Mal wieder anzeigen"), this);
    chkDisplayMinimizeWarning->setObjectName(QStringLiteral("chkDisplayMinimizeWarning"));
    // Starts ticked, meaning the hint stays on; the stored option changes only when the user
    // clicks the box.
    chkDisplayMinimizeWarning->setChecked(true);

    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setMinimumWidth(88);

    // The icon spans rows 0 to 2 of column 0, so the headline, the text and the tray picture stack
    // beside it in column 1. Row 2 takes the spare height below the tray picture, and the check
    // box and button rows span both columns.
    grid->addWidget(picIcon, 0, 0, 3, 1, Qt::AlignTop | Qt::AlignHCenter);
    grid->addWidget(lblHeadeline, 0, 1);
    grid->addWidget(Label2, 1, 1);
    grid->addWidget(picTray, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->setRowStretch(2, 1);
    grid->addWidget(chkDisplayMinimizeWarning, 3, 0, 1, 2);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch();
    bottom->addWidget(cmdOK);
    grid->addLayout(bottom, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(0, 60);

    // Escape closes the hint like OK does (QDialog's own reject).
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // clicked fires only on a user click, not on the setChecked(true) above, so merely opening the
    // dialog never writes the option.
    connect(chkDisplayMinimizeWarning, &QCheckBox::clicked, this, &frmMinimizeWarning::onCheckClicked);

    // The size must be fixed before centring, because the move below uses rect() and needs the
    // final size.
    setFixedSize(DesignedSize::fitted(this, QSize(338, 237)));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmMinimizeWarning::onCheckClicked() {
    // The option is stored negated: a ticked box means show again, so unticking stores true for
    // setDontDisplayMinimizeWarning. Saving right away keeps the choice even when the dialog is
    // closed with Escape or the title bar rather than with OK.
    cOptionen& o = mOptionen::instance();
    o.setDontDisplayMinimizeWarning(!chkDisplayMinimizeWarning->isChecked());
    o.save();
}
