/*
 * Window that lists the send journal through a JournalTableModel, filtered as the user types.
 * Every filter widget calls refresh(), which builds a JournalFilter from the widgets and runs the
 * SendJournal query. It then re-hides columns, fits their widths, updates the count line and sets
 * which row buttons are enabled. exportCsv uses the same filter(), so the file holds the rows the
 * filter selects. The two row actions use the stored values of the selected rows. resendToFailed
 * emits resendRequested for one bulk run, and addToOptOutList appends the selected numbers to the
 * Sperrliste after a question.
 */
#include "ui/journal/frmGesendet.h"

#include "bulk/OptOutList.h"
#include "core/Branding.h"
#include "journal/BulkResume.h"
#include "journal/JournalCsv.h"
#include "journal/RunRetry.h"
#include "platform/gui/Prompter.h"
#include "ui/journal/JournalTableModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The order of the combo entries after "alle Ergebnisse". Each entry carries its outcome key as
// item data, which filter() turns back into an outcome.
constexpr JournalOutcome kOutcomes[] = {JournalOutcome::Confirmed, JournalOutcome::Refused,
                                        JournalOutcome::Unknown,   JournalOutcome::Drop,
                                        JournalOutcome::NotSent,   JournalOutcome::Pending};
} // namespace

frmGesendet::frmGesendet(QWidget* parent, const QString& journalPath)
    : QWidget(parent, Qt::Window), m_journal(journalPath) {
    setObjectName(QStringLiteral("frmGesendet"));
    // The Escape shortcut below calls close(), so Escape also deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    // It lists refused and unsent messages too, not only the sent ones.
    setWindowTitle(windowTitleText());
    resize(900, 520);
    m_model = new JournalTableModel(this);
    buildUi();
    // A tool window closes with Esc, as a dialog does.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    // The first query runs only after buildUi, because refresh() reads the filter widgets.
    refresh();
}

// The model's query uses this window's connection, which ends with m_journal.
frmGesendet::~frmGesendet() {
    // The view is detached first so it stops reading from the model. The query is then cleared and
    // the model deleted, all inside the body, before the member m_journal is destroyed.
    lvJournal->setModel(nullptr);
    m_model->clear();
    delete m_model;
}

void frmGesendet::buildUi() {
    txtText = new QLineEdit(this);
    txtText->setObjectName(QStringLiteral("txtText"));
    txtText->setPlaceholderText(QStringLiteral("Text oder Empfänger enthält ..."));
    txtNummer = new QLineEdit(this);
    txtNummer->setObjectName(QStringLiteral("txtNummer"));
    txtNummer->setPlaceholderText(QStringLiteral("Rufnummer enthält ..."));
    chkVon = new QCheckBox(QStringLiteral("von"), this);
    chkVon->setObjectName(QStringLiteral("chkVon"));
    // The from-date defaults to a week back. Both dates start disabled and only filter while their
    // checkbox is checked.
    dtVon = new QDateEdit(QDate::currentDate().addDays(-7), this);
    dtVon->setObjectName(QStringLiteral("dtVon"));
    chkBis = new QCheckBox(QStringLiteral("bis"), this);
    chkBis->setObjectName(QStringLiteral("chkBis"));
    dtBis = new QDateEdit(QDate::currentDate(), this);
    dtBis->setObjectName(QStringLiteral("dtBis"));
    for (QDateEdit* d : {dtVon, dtBis}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setEnabled(false);
    }
    cmbErgebnis = new QComboBox(this);
    cmbErgebnis->setObjectName(QStringLiteral("cmbErgebnis"));
    // Empty data means "all": filter() sets no outcome when the key is empty.
    cmbErgebnis->addItem(QStringLiteral("alle Ergebnisse"), QString());
    for (JournalOutcome o : kOutcomes)
        cmbErgebnis->addItem(JournalOutcomes::label(o), JournalOutcomes::key(o));
    cmdRefresh = new QPushButton(QStringLiteral("Aktualisieren"), this);
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    cmdExport = new QPushButton(QStringLiteral("Exportieren ..."), this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    cmdExport->setToolTip(QStringLiteral("Speichert die angezeigten Nachrichten als CSV-Datei"));

    lvJournal = new QTableView(this);
    // Tab moves on to the next control, as everywhere else; the arrows move in the table.
    lvJournal->setTabKeyNavigation(false);
    lvJournal->setObjectName(QStringLiteral("lvJournal"));
    lvJournal->setModel(m_model);
    lvJournal->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvJournal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvJournal->setWordWrap(false);
    lvJournal->verticalHeader()->hide();
    lvJournal->horizontalHeader()->setStretchLastSection(true);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    cmdOptOut = new QPushButton(QStringLiteral("Zur Sperrliste ..."), this);
    cmdOptOut->setObjectName(QStringLiteral("cmdOptOut"));
    cmdOptOut->setToolTip(QStringLiteral("Die Rufnummer bekommt keine Massen-SMS mehr"));
    cmdResend = new QPushButton(QStringLiteral("Erneut senden an Fehlgeschlagene ..."), this);
    cmdResend->setObjectName(QStringLiteral("cmdResend"));
    cmdResend->setToolTip(QStringLiteral("Übernimmt die Empfänger dieses Massenversands, deren Nachricht "
                                         "abgelehnt oder nicht gesendet wurde, in den Massenversand"));

    auto* filters = new QGridLayout();
    filters->addWidget(txtText, 0, 0, 1, 3);
    filters->addWidget(txtNummer, 0, 3, 1, 2);
    filters->addWidget(cmbErgebnis, 0, 5);
    filters->addWidget(chkVon, 1, 0);
    filters->addWidget(dtVon, 1, 1);
    filters->addWidget(chkBis, 1, 2);
    filters->addWidget(dtBis, 1, 3);
    filters->addWidget(cmdRefresh, 1, 4);
    filters->addWidget(cmdExport, 1, 5);
    auto* v = new QVBoxLayout(this);
    v->addLayout(filters);
    v->addWidget(lvJournal, 1);
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(lblStatus, 1);
    bottom->addWidget(cmdOptOut);
    bottom->addWidget(cmdResend);
    v->addLayout(bottom);

    // Each keystroke runs the query again.
    connect(txtText, &QLineEdit::textChanged, this, &frmGesendet::refresh);
    connect(txtNummer, &QLineEdit::textChanged, this, &frmGesendet::refresh);
    connect(cmbErgebnis, &QComboBox::currentIndexChanged, this, &frmGesendet::refresh);
    for (QDateEdit* d : {dtVon, dtBis})
        connect(d, &QDateEdit::dateChanged, this, &frmGesendet::refresh);
    // Ticking a box changes whether its date counts, so the list is refreshed as well as the date
    // enabled.
    connect(chkVon, &QCheckBox::toggled, this, [this](bool on) {
        dtVon->setEnabled(on);
        refresh();
    });
    connect(chkBis, &QCheckBox::toggled, this, [this](bool on) {
        dtBis->setEnabled(on);
        refresh();
    });
    connect(cmdRefresh, &QPushButton::clicked, this, &frmGesendet::refresh);
    connect(cmdExport, &QPushButton::clicked, this, &frmGesendet::exportCsv);
    connect(cmdResend, &QPushButton::clicked, this, &frmGesendet::resendToFailed);
    connect(cmdOptOut, &QPushButton::clicked, this, &frmGesendet::addToOptOutList);
    // The model's selection model stays while queries change.
    connect(lvJournal->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmGesendet::updateRowActions);
    // setQuery() and clear() reset the model and drop the selection, so the button states are
    // checked again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &frmGesendet::updateRowActions);
}

JournalFilter frmGesendet::filter() const {
    JournalFilter f;
    f.text = txtText->text();
    f.number = txtNummer->text();
    if (chkVon->isChecked())
        f.from = dtVon->date();
    if (chkBis->isChecked())
        f.to = dtBis->date();
    const QString outcome = cmbErgebnis->currentData().toString();
    if (!outcome.isEmpty())
        f.outcome = JournalOutcomes::fromKey(outcome);
    return f;
}

void frmGesendet::refresh() {
    QSqlQuery q = m_journal.query(filter());
    // If the query cannot run, the model is cleared and the status line shows the error. The clear
    // also resets the model, which triggers updateRowActions through modelReset.
    if (!q.isActive()) {
        m_model->clear();
        lblStatus->setText(
            QStringLiteral("Das Journal kann nicht gelesen werden: %1").arg(m_journal.lastError()));
        return;
    }
    // setQuery() resets the columns, so they are hidden again after each query.
    m_model->setQuery(std::move(q));
    for (int c = 0; c < m_model->columnCount(); ++c)
        lvJournal->setColumnHidden(c, !JournalTableModel::isShownColumn(c));
    fitColumns();
    // The model fetches rows as the view scrolls, so its rowCount() is only what has been fetched
    // so far. The total therefore comes from a separate count with the same filter.
    lblStatus->setText(countText(m_journal.count(filter())));
    updateRowActions();
}

// Times, outcomes and figures always as wide as they are; the others fitted once, when there
// are rows to measure, and then the user's to change.
void frmGesendet::fitColumns() {
    QHeaderView* header = lvJournal->horizontalHeader();
    // These column modes are set again on every refresh, because each new query resets the header.
    for (int column : {JournalTableModel::Created, JournalTableModel::Part, JournalTableModel::Cost,
                       JournalTableModel::JobStart, JournalTableModel::Outcome})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // m_columnsFitted is set only once there are rows. An empty first result leaves the fitting to
    // a later refresh.
    if (m_columnsFitted || m_model->rowCount() == 0)
        return;
    m_columnsFitted = true;
    for (int column : {JournalTableModel::Name, JournalTableModel::Number, JournalTableModel::Text})
        lvJournal->resizeColumnToContents(column);
    // A long text would push the outcome out of sight; its whole text is the cell's tooltip.
    const int most = lvJournal->fontMetrics().averageCharWidth() * 40;
    if (lvJournal->columnWidth(JournalTableModel::Text) > most)
        lvJournal->setColumnWidth(JournalTableModel::Text, most);
}

QString frmGesendet::windowTitleText() {
    return QStringLiteral("Versandprotokoll");
}

QString frmGesendet::countText(qint64 rows) {
    // A negative count gives an empty status line.
    if (rows < 0)
        return QString();
    if (rows == 1)
        return QStringLiteral("1 Eintrag");
    // German digit grouping: 1234 becomes "1.234 Einträge".
    return QStringLiteral("%1 Einträge").arg(QLocale(QLocale::German, QLocale::Germany).toString(rows));
}

QString frmGesendet::exportFailedText(const QString& path, const QString& reason) {
    return QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden:\r\n%2").arg(path, reason);
}

bool frmGesendet::exportCsv() {
    const QString path = Prompter::instance().saveFileName(
        this, QStringLiteral("Versandprotokoll exportieren"),
        QDir::home().filePath(QStringLiteral("Versandprotokoll.csv")), QStringLiteral("CSV-Dateien (*.csv)"));
    // An empty path means the user cancelled, and nothing is written.
    if (path.isEmpty())
        return false;
    // The entries are read again from the journal with the current filter, so the export does not
    // depend on how many rows the model has fetched.
    const QByteArray bytes = JournalCsv::document(m_journal.entries(filter()));
    // Written whole or not at all: a half file would look like a complete export.
    QSaveFile file(path);
    // Whom the user wrote what is the user's alone, also in the exported file.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        Prompter::instance().message(this, Prompter::Icon::Critical, Branding::productName(),
                                     exportFailedText(path, file.errorString()));
        return false;
    }
    return true;
}

// ---- Rows of a bulk run, numbers that said no ------------------------------------------

QList<int> frmGesendet::selectedRows() const {
    QList<int> rows;
    // The view selects whole rows, so every selected row is listed here.
    for (const QModelIndex& index : lvJournal->selectionModel()->selectedRows())
        rows.append(index.row());
    // Sorted, so rows.first() is the topmost selected row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// As stored, not as shown.
QString frmGesendet::rawValue(int row, int column) const {
    // EditRole bypasses the formatting in JournalTableModel::data. It gives, for example, the
    // outcome key and the zero-based entry index.
    return m_model->index(row, column).data(Qt::EditRole).toString();
}

void frmGesendet::updateRowActions() {
    const QList<int> rows = selectedRows();
    cmdOptOut->setEnabled(!rows.isEmpty());
    // Resending needs exactly one selected row that belongs to a bulk run, that is, one with a
    // RunId.
    cmdResend->setEnabled(rows.size() == 1 && !rawValue(rows.first(), JournalTableModel::RunId).isEmpty());
}

QString frmGesendet::noFailedText() {
    return QStringLiteral("Bei diesem Massenversand wurde keine Nachricht abgelehnt oder nicht gesendet.");
}

QString frmGesendet::freeTextsMissingText() {
    return QStringLiteral(
        "Der Text verwendet %frei1% oder %frei2%. Diese Angaben stehen nur in der Liste des "
        "Massenversands, und die ist nicht mehr in diesem Stand gespeichert.\r\nEs wurde "
        "nichts übernommen.");
}

QString frmGesendet::addUnknownQuestion(int count) {
    const QString who =
        count == 1 ? QStringLiteral("1 Empfänger ist") : QStringLiteral("%1 Empfängern ist").arg(count);
    return QStringLiteral("Bei %1 unklar, ob die Nachricht angekommen ist (keine Antwort des SMS Gateways)."
                          "\r\n\r\nSollen auch diese Empfänger in die Liste? Sie bekommen die Nachricht dann "
                          "womöglich doppelt.")
        .arg(who);
}

QString frmGesendet::optOutQuestion(const QStringList& recipients) {
    return QStringLiteral("Sollen diese Rufnummern auf die Sperrliste? Sie bekommen dann keine Massen-SMS "
                          "mehr.\r\n\r\n%1")
        .arg(recipients.join(QStringLiteral("\r\n")));
}

bool frmGesendet::resendToFailed() {
    const QList<int> rows = selectedRows();
    if (rows.size() != 1)
        return false;
    const QString runId = rawValue(rows.first(), JournalTableModel::RunId);
    // A row without a run, or a run the journal no longer finds, returns false without a message.
    const std::optional<JournalRun> run = runId.isEmpty() ? std::nullopt : m_journal.run(runId);
    if (!run)
        return false;
    const RunRetry retry(m_journal.runEntries(run->runId));
    // Refused and unsent recipients are always taken. Those of unclear fate are added only on Yes,
    // and the default button is No.
    QList<RunRetry::Recipient> recipients = retry.failed();
    if (!retry.unknown().isEmpty()) {
        const auto answer =
            Prompter::instance().message(this, Prompter::Icon::Warning, Branding::productName(),
                                         addUnknownQuestion(int(retry.unknown().size())),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes)
            recipients += retry.unknown();
    }
    if (recipients.isEmpty()) {
        Prompter::instance().message(this, Prompter::Icon::Information, Branding::productName(),
                                     noFailedText());
        return false;
    }
    const std::optional<QList<MultiSmsEntry>> list = BulkResume::savedList(run->listKey);
    // Without the saved bulk list, the entries can be built only when the template needs no free
    // texts. Otherwise nothing is handed on.
    if (!list && RunRetry::needsFreeTexts(run->textTemplate)) {
        Prompter::instance().message(this, Prompter::Icon::Critical, Branding::productName(),
                                     freeTextsMissingText());
        return false;
    }
    // When no saved list exists, the entries are built from the recipients and an empty list.
    emit resendRequested(RunRetry::entries(recipients, list.value_or(QList<MultiSmsEntry>())),
                         run->textTemplate);
    return true;
}

bool frmGesendet::addToOptOutList() {
    OptOutList optOut;
    QString error;
    // If the existing Sperrliste cannot be read, the error is shown and nothing is added.
    if (!optOut.load(&error)) {
        Prompter::instance().message(this, Prompter::Icon::Critical, Branding::productName(), error);
        return false;
    }
    QStringList numbers;
    QStringList shown;
    for (int row : selectedRows()) {
        // Numbers are compared in normalised form. Empty numbers, numbers already listed and
        // repeats within the selection are skipped, so two rows with the same number add it once.
        const QString number = OptOutList::normalised(rawValue(row, JournalTableModel::Number));
        if (number.isEmpty() || optOut.contains(number) || numbers.contains(number))
            continue;
        numbers << number;
        const QString name = rawValue(row, JournalTableModel::Name);
        // The question shows "Name (number)", or only the number when the name is empty.
        shown << (name.isEmpty() ? number : QStringLiteral("%1 (%2)").arg(name, number));
    }
    if (numbers.isEmpty()) {
        // This message also covers a selection whose rows have no number.
        lblStatus->setText(QStringLiteral("Die Rufnummer steht schon auf der Sperrliste."));
        return false;
    }
    const auto answer = Prompter::instance().message(this, Prompter::Icon::Question, Branding::productName(),
                                                     optOutQuestion(shown),
                                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return false;
    // The whole list is written back: the existing numbers plus the new ones.
    if (!optOut.save(optOut.numbers() + numbers, &error)) {
        Prompter::instance().message(this, Prompter::Icon::Critical, Branding::productName(), error);
        return false;
    }
    lblStatus->setText(
        numbers.size() == 1
            ? QStringLiteral("1 Rufnummer steht jetzt auf der Sperrliste.")
            : QStringLiteral("%1 Rufnummern stehen jetzt auf der Sperrliste.").arg(numbers.size()));
    return true;
}
