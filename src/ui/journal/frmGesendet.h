#pragma once

#include "bulk/MultiSmsEntry.h"
#include "journal/JournalFilter.h"
#include "journal/SendJournal.h"

#include <QWidget>

class JournalTableModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// "Versandprotokoll": the journal of every request with its outcome, newest first, with
// filters by text, number, dates and outcome, and the current view exported as a CSV file.
class frmGesendet : public QWidget {
    Q_OBJECT
public:
    // journalPath empty: the user's journal.
    explicit frmGesendet(QWidget* parent = nullptr, const QString& journalPath = QString());
    ~frmGesendet() override;

    JournalFilter filter() const;
    JournalTableModel* model() const { return m_model; }
    // Reads the journal again with the current filter.
    void refresh();
    // Asks for a file (prompt seam) and writes the current view to it; false when cancelled or failed.
    bool exportCsv();

    static QString exportFailedText(const QString& path, const QString& reason);
    static QString windowTitleText();
    // The status line: how many rows the filter finds.
    static QString countText(qint64 rows);

    // The bulk run of the selected row: a list of its recipients whose message was refused or
    // never sent (those of unclear fate only when the user says so) for the bulk window;
    // emits resendRequested. False when nothing is handed on.
    bool resendToFailed();
    // The numbers of the selected rows onto the "Sperrliste", after a question; false when
    // nothing was added.
    bool addToOptOutList();

    static QString noFailedText();
    static QString freeTextsMissingText();
    static QString addUnknownQuestion(int count);
    static QString optOutQuestion(const QStringList& recipients);

signals:
    // A list to send the run's text to again, in the bulk window.
    void resendRequested(const QList<MultiSmsEntry>& entries, const QString& textTemplate);

private:
    void buildUi();
    void fitColumns();
    void updateRowActions();
    QList<int> selectedRows() const;
    QString rawValue(int row, int column) const;

    SendJournal m_journal;
    JournalTableModel* m_model = nullptr;
    QLineEdit* txtText = nullptr;
    QLineEdit* txtNummer = nullptr;
    QCheckBox* chkVon = nullptr;
    QDateEdit* dtVon = nullptr;
    QCheckBox* chkBis = nullptr;
    QDateEdit* dtBis = nullptr;
    QComboBox* cmbErgebnis = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdResend = nullptr;
    QPushButton* cmdOptOut = nullptr;
    QTableView* lvJournal = nullptr;
    QLabel* lblStatus = nullptr;
    bool m_columnsFitted = false;
};
