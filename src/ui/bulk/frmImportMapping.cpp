/*
 * Lets the user map the columns of an already read CSV table onto the fields of a bulk entry, say
 * whether the first row is a header, and choose a country for numbers without a prefix. Each
 * column box stores the column index as item data, with -1 for "(keine)"; mapping() reads those
 * values back. Toggling the header box rebuilds the box captions and the sample table while each
 * box keeps its column. accept() does not close the dialog while no number column is chosen.
 */
#include "ui/bulk/frmImportMapping.h"

#include "bulk/BulkImport.h"
#include "bulk/BulkNumber.h"
#include "core/Branding.h"
#include "platform/gui/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Known separators get a German name; any other character is shown as it is.
QString separatorName(QChar c) {
    if (c == u';')
        return QStringLiteral("Semikolon");
    if (c == u',')
        return QStringLiteral("Komma");
    if (c == u'\t')
        return QStringLiteral("Tabulator");
    return QString(c);
}

// Gives -1 for "(keine)" and the column index otherwise; the constructor fills every box through
// refillChoices, so a current item is always there.
int chosenColumn(const QComboBox* box) {
    return box->currentData().toInt();
}

} // namespace

frmImportMapping::frmImportMapping(const CsvReader::Table& table, const CsvMapping& guess, QWidget* parent)
    : QDialog(parent), m_table(table) {
    setObjectName(QStringLiteral("frmImportMapping"));
    setWindowTitle(QStringLiteral("Spalten zuordnen"));
    auto* layout = new QVBoxLayout(this);

    // Singular for exactly one row, plural for every other count, including zero.
    const QString lines = table.rows.size() == 1 ? QStringLiteral("1 Zeile")
                                                 : QStringLiteral("%1 Zeilen").arg(table.rows.size());
    lblFormat = new QLabel(QStringLiteral("Trennzeichen: %1, Zeichensatz: %2, %3")
                               .arg(separatorName(table.separator), table.encoding, lines),
                           this);
    lblFormat->setObjectName(QStringLiteral("lblFormat"));
    layout->addWidget(lblFormat);

    chkHeader = new QCheckBox(QStringLiteral("&Erste Zeile enthält Spaltentitel"), this);
    chkHeader->setObjectName(QStringLiteral("chkHeader"));
    chkHeader->setChecked(guess.headerRow);
    layout->addWidget(chkHeader);

    auto* form = new QFormLayout;
    // makeChoice only records the guessed column; refillChoices adds the items below.
    cmbName = makeChoice("cmbName", guess.name);
    cmbName2 = makeChoice("cmbName2", guess.name2);
    cmbNumber = makeChoice("cmbNumber", guess.number);
    cmbFrei1 = makeChoice("cmbFrei1", guess.frei1);
    cmbFrei2 = makeChoice("cmbFrei2", guess.frei2);
    form->addRow(QStringLiteral("&Name:"), cmbName);
    form->addRow(QStringLiteral("&Zweiter Namensteil:"), cmbName2);
    form->addRow(QStringLiteral("&Rufnummer:"), cmbNumber);
    form->addRow(QStringLiteral("Freitext&1:"), cmbFrei1);
    form->addRow(QStringLiteral("Freitext&2:"), cmbFrei2);
    cmbCountry = new QComboBox(this);
    cmbCountry->setObjectName(QStringLiteral("cmbCountry"));
    cmbCountry->addItem(QStringLiteral("(keines)"), QString());
    for (const BulkNumber::Country& country : BulkNumber::importCountries())
        cmbCountry->addItem(country.name, country.code);
    // findData returns -1 for a code that is not in the list, and qMax then falls back to
    // "(keines)".
    cmbCountry->setCurrentIndex(qMax(0, cmbCountry->findData(guess.defaultCountry)));
    cmbCountry->setToolTip(QStringLiteral("Für Rufnummern, die weder mit + noch mit 0 beginnen; ohne Land "
                                          "werden sie als ungültig übergangen"));
    form->addRow(QStringLiteral("&Land ohne Vorwahl:"), cmbCountry);
    layout->addLayout(form);

    twRows = new QTableWidget(this);
    twRows->setObjectName(QStringLiteral("twRows"));
    twRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    twRows->verticalHeader()->hide();
    layout->addWidget(twRows, 1);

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
    connect(cmdImport, &QPushButton::clicked, this, &frmImportMapping::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The header setting changes both the captions and which rows count as data, so the boxes and
    // the sample are rebuilt together.
    connect(chkHeader, &QCheckBox::toggled, this, [this] {
        refillChoices();
        showRows();
    });

    refillChoices();
    showRows();
    resize(640, 480);
}

QComboBox* frmImportMapping::makeChoice(const char* name, int column) {
    auto* box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    // refillChoices reads this property only while the box is still empty, which happens on the
    // first fill.
    box->setProperty("initialColumn", column);
    return box;
}

// The captions follow the header choice; each box keeps its column.
void frmImportMapping::refillChoices() {
    const QStringList captions = CsvMapping::captions(m_table.rows, chkHeader->isChecked());
    for (QComboBox* box : {cmbName, cmbName2, cmbNumber, cmbFrei1, cmbFrei2}) {
        // On the first fill the guess is used; on later fills the current choice is carried over.
        // For example, a box on column 2 stays on column 2 after the header toggle, now under the
        // new caption.
        const int column = box->count() ? chosenColumn(box) : box->property("initialColumn").toInt();
        box->clear();
        box->addItem(QStringLiteral("(keine)"), -1);
        for (int c = 0; c < captions.size(); ++c)
            box->addItem(captions.at(c), c);
        // A column that is not among the new items, such as a guess beyond the caption count,
        // falls back to index 0, "(keine)".
        box->setCurrentIndex(qMax(0, box->findData(column)));
    }
}

void frmImportMapping::showRows() {
    const QStringList captions = CsvMapping::captions(m_table.rows, chkHeader->isChecked());
    twRows->clear();
    twRows->setColumnCount(int(captions.size()));
    twRows->setHorizontalHeaderLabels(captions);
    // With a header, table row 0 holds titles and is left out of the sample.
    const int first = chkHeader->isChecked() ? 1 : 0;
    // At most kShownRows data rows are shown, counted from the first data row.
    const int last = int(qMin<qsizetype>(m_table.rows.size(), first + kShownRows));
    // With the header checked and an empty table, last - first would be -1; qMax keeps the row
    // count at 0.
    twRows->setRowCount(qMax(0, last - first));
    for (int r = first; r < last; ++r) {
        const QStringList& row = m_table.rows.at(r);
        for (int c = 0; c < row.size(); ++c)
            twRows->setItem(r - first, c, new QTableWidgetItem(row.at(c)));
    }
}

CsvMapping frmImportMapping::mapping() const {
    CsvMapping m;
    m.headerRow = chkHeader->isChecked();
    m.name = chosenColumn(cmbName);
    m.name2 = chosenColumn(cmbName2);
    m.number = chosenColumn(cmbNumber);
    m.frei1 = chosenColumn(cmbFrei1);
    m.frei2 = chosenColumn(cmbFrei2);
    // "(keines)" carries an empty string, so no country is handed on.
    m.defaultCountry = cmbCountry->currentData().toString();
    return m;
}

// Without a number column nothing could be imported: say so and let the user choose one.
void frmImportMapping::accept() {
    // -1 means "(keine)" was chosen for the number.
    if (chosenColumn(cmbNumber) < 0) {
        Prompter::instance().message(this, Prompter::Icon::Warning, Branding::productName(),
                                     BulkImport::kChooseNumberColumn);
        // Returning here leaves the dialog open with the choices unchanged.
        return;
    }
    QDialog::accept();
}
