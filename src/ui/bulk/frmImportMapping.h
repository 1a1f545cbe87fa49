#pragma once

#include "bulk/CsvMapping.h"
#include "bulk/CsvReader.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// "Spalten zuordnen": which column of an imported table is the name, the number and the two
// free texts, with the first rows of the table to look at. Starts from the guessed mapping.
class frmImportMapping : public QDialog {
    Q_OBJECT
public:
    frmImportMapping(const CsvReader::Table& table, const CsvMapping& guess, QWidget* parent = nullptr);

    CsvMapping mapping() const;

    static constexpr int kShownRows = 20;

    void accept() override;

private:
    QComboBox* makeChoice(const char* name, int column);
    void refillChoices();
    void showRows();

    const CsvReader::Table& m_table;
    QCheckBox* chkHeader = nullptr;
    QComboBox* cmbName = nullptr;
    QComboBox* cmbName2 = nullptr;
    QComboBox* cmbNumber = nullptr;
    QComboBox* cmbFrei1 = nullptr;
    QComboBox* cmbFrei2 = nullptr;
    QComboBox* cmbCountry = nullptr;
    QTableWidget* twRows = nullptr;
    QLabel* lblFormat = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdCancel = nullptr;
};
