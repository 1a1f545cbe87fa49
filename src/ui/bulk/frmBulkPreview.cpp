/*
 * Shows what a bulk run would send in a table over a BulkPreviewModel that reads from the dialog's
 * own BulkPreview, with a bold totals line and send/close buttons that only accept or reject. The
 * totals are not added up in the constructor: a zero-interval timer calls computeStep, which
 * advances the preview by kRowsPerStep rows at a time and redraws the foot line after each step.
 * setBalance redraws the same line against new credits, so the balance can arrive before or after
 * the totals are complete.
 */
#include "ui/bulk/frmBulkPreview.h"

#include "ui/bulk/BulkPreviewModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

frmBulkPreview::frmBulkPreview(const QList<MultiSmsEntry>& entries, const QString& tmpl,
                               const SendOptions& options, qint32 balance, QWidget* parent)
    : QDialog(parent), m_preview(std::make_unique<BulkPreview>(entries, tmpl, options)), m_balance(balance) {
    setObjectName(QStringLiteral("frmBulkPreview"));
    setWindowTitle(QStringLiteral("Vorschau des Massenversands"));
    // The model gets a raw pointer into m_preview, so m_preview has to be built first; the member
    // initialiser list does that.
    m_model = new BulkPreviewModel(m_preview.get(), this);

    auto* layout = new QVBoxLayout(this);
    auto* intro =
        new QLabel(QStringLiteral("So werden die Nachrichten verschickt. Rot markierte Einträge wird "
                                  "das Gateway nicht annehmen."),
                   this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    tvPreview = new QTableView(this);
    tvPreview->setObjectName(QStringLiteral("tvPreview"));
    tvPreview->setModel(m_model);
    tvPreview->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvPreview->setWordWrap(false);
    // Tab moves on to the buttons; the arrows move in the table.
    tvPreview->setTabKeyNavigation(false);
    tvPreview->verticalHeader()->hide();
    // Fixed row heights and column widths: nothing is measured across all rows.
    tvPreview->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are one text line plus 6 pixels, set once so the view never has to measure each row.
    tvPreview->verticalHeader()->setDefaultSectionSize(tvPreview->fontMetrics().height() + 6);
    QHeaderView* header = tvPreview->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    // Starting widths for seven columns; the last one stretches to the window edge, and the user
    // can drag the others.
    const int widths[] = {50, 130, 120, 280, 60, 45, 60};
    for (int c = 0; c < int(std::size(widths)); ++c)
        tvPreview->setColumnWidth(c, widths[c]);
    layout->addWidget(tvPreview, 1);

    lblTotals = new QLabel(this);
    lblTotals->setObjectName(QStringLiteral("lblTotals"));
    lblTotals->setWordWrap(true);
    QFont bold = lblTotals->font();
    bold.setBold(true);
    lblTotals->setFont(bold);
    layout->addWidget(lblTotals);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdSend = new QPushButton(QStringLiteral("&Senden …"), this);
    cmdSend->setObjectName(QStringLiteral("cmdSend"));
    // Without auto-default, focus on this button does not make it the default, so Return keeps
    // going to Schließen.
    cmdSend->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("Schl&ießen"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Return must not start a paid run by accident.
    cmdCancel->setDefault(true);
    buttons->addWidget(cmdSend);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdSend, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Draw the totals line before any step has run, so it shows the partial state from the start;
    // a preview that is already complete never starts the timer.
    showTotals();
    // With interval 0 the timer fires as soon as the event queue is empty, so each step runs
    // between user events.
    m_step.setInterval(0);
    connect(&m_step, &QTimer::timeout, this, &frmBulkPreview::computeStep);
    if (!totalsComplete())
        m_step.start();
    resize(900, 520);
}

frmBulkPreview::~frmBulkPreview() = default;

void frmBulkPreview::setBalance(qint32 balance) {
    m_balance = balance;
    showTotals();
}

void frmBulkPreview::computeStep() {
    // computeTotals reports true once all rows are counted; the timer stops then, and the line is
    // redrawn after every step either way.
    if (m_preview->computeTotals(kRowsPerStep))
        m_step.stop();
    showTotals();
}

void frmBulkPreview::showTotals() {
    const BulkPreview::Totals& t = m_preview->totals();
    lblTotals->setText(BulkPreview::totalsText(t, m_balance));
    // The red warning waits for complete totals, so a partial sum does not set it.
    const bool warn = t.complete() && BulkPreview::balanceShort(t, m_balance);
    // An empty style sheet drops the red colour again when the balance is no longer short.
    lblTotals->setStyleSheet(warn ? QStringLiteral("color: #b00000;") : QString());
}
