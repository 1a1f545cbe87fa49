/*
 * Lets the user pick which phone numbers of imported address book contacts become recipients, and
 * shows which contacts that pick would leave out. The combo box holds each number choice as item
 * data, and choice() reads it back. Each change of the combo box reruns VCardReader::entries over
 * the contacts and refills the skipped list. The dialog keeps only a reference to the contact
 * list, so that list must outlive it.
 */
#include "ui/bulk/frmImportNumbers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmImportNumbers::frmImportNumbers(const QList<VCardReader::Card>& contacts, QWidget* parent)
    : QDialog(parent), m_contacts(contacts) {
    setObjectName(QStringLiteral("frmImportNumbers"));
    setWindowTitle(QStringLiteral("Rufnummern wählen"));
    auto* layout = new QVBoxLayout(this);

    // Singular and plural texts differ, so one contact reads "1 Kontakt" and, for example, 3 read
    // "3 Kontakte".
    lblContacts = new QLabel(contacts.size() == 1
                                 ? QStringLiteral("Die Datei enthält 1 Kontakt.")
                                 : QStringLiteral("Die Datei enthält %1 Kontakte.").arg(contacts.size()),
                             this);
    lblContacts->setObjectName(QStringLiteral("lblContacts"));
    layout->addWidget(lblContacts);

    cmbNumbers = new QComboBox(this);
    cmbNumbers->setObjectName(QStringLiteral("cmbNumbers"));
    // Mobile is added first, so it is the current item when the dialog opens. The int stored as
    // item data is what choice() turns back into a NumberChoice.
    for (const auto choice : {VCardReader::NumberChoice::Mobile, VCardReader::NumberChoice::First,
                              VCardReader::NumberChoice::All})
        cmbNumbers->addItem(VCardReader::choiceCaption(choice), int(choice));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Rufnummern je Kontakt:"), cmbNumbers);
    layout->addLayout(form);

    lblSkipped = new QLabel(this);
    lblSkipped->setObjectName(QStringLiteral("lblSkipped"));
    layout->addWidget(lblSkipped);
    lstSkipped = new QListWidget(this);
    lstSkipped->setObjectName(QStringLiteral("lstSkipped"));
    layout->addWidget(lstSkipped, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdImport = new QPushButton(QStringLiteral("&Importieren"), this);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    cmdImport->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(cmdImport);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdImport, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmbNumbers, &QComboBox::currentIndexChanged, this, &frmImportNumbers::showSkipped);
    // The connection above is made after the items are added, so filling the combo box does not
    // call showSkipped; this call fills the list once for the default choice.
    showSkipped();
    resize(480, 360);
}

VCardReader::NumberChoice frmImportNumbers::choice() const {
    return VCardReader::NumberChoice(cmbNumbers->currentData().toInt());
}

void frmImportNumbers::showSkipped() {
    QStringList skipped;
    // Only the skipped names are wanted here. The entries themselves are built again from choice()
    // by whoever reads the dialog's result.
    VCardReader::entries(m_contacts, choice(), &skipped);
    lstSkipped->clear();
    lstSkipped->addItems(skipped);
    lblSkipped->setText(skipped.isEmpty() ? QStringLiteral("Jeder Kontakt wird übernommen.")
                                          : QStringLiteral("Nicht übernommen (%1):").arg(skipped.size()));
    // With nothing skipped, the label says so and the empty list is hidden rather than shown
    // blank.
    lstSkipped->setVisible(!skipped.isEmpty());
}
