#pragma once

#include "bulk/VCardReader.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// "Rufnummern wählen": which numbers of imported address book contacts become recipients (by
// default each contact's mobile number), with the contacts that choice leaves out and why.
class frmImportNumbers : public QDialog {
    Q_OBJECT
public:
    frmImportNumbers(const QList<VCardReader::Card>& contacts, QWidget* parent = nullptr);

    VCardReader::NumberChoice choice() const;

private:
    void showSkipped();

    const QList<VCardReader::Card>& m_contacts;
    QLabel* lblContacts = nullptr;
    QComboBox* cmbNumbers = nullptr;
    QLabel* lblSkipped = nullptr;
    QListWidget* lstSkipped = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdCancel = nullptr;
};
