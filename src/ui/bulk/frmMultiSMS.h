#pragma once

#include "bulk/MultiSmsEntry.h"

#include <QKeySequence>
#include <QWidget>

class MultiSmsList;
class QAction;
class QLabel;
class QLineEdit;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QToolBar;
class QTreeView;

// The bulk list window "MultiSMS": the recipients with their free texts, edited in the edit
// row and kept in ".msms" data files or loaded from a group on the provider's server.
class frmMultiSMS : public QWidget {
    Q_OBJECT
public:
    // owner: the main window, which owns the file dialogs and the group window.
    explicit frmMultiSMS(QWidget* owner = nullptr);

    MultiSmsList& list() { return *m_list; }
    const MultiSmsList& list() const { return *m_list; }
    int entryCount() const;

    // ---- List -------------------------------------------------------------------------
    // Empties the edit row and the list and sets the entry counter to 0.
    void Clear();
    // Recomputes the longest values, shows the count and tells the main window.
    void recalcMaxSizes();
    int getMaxNameSize() const;
    int getMaxFrei1Size() const;
    int getMaxFrei2Size() const;

    // ---- Edit row ---------------------------------------------------------------------
    void addEntry();
    void applyEdit();
    void deleteEntry();
    void clearEditRow();
    // As a double click on the row: its fields into the edit row for "ok".
    void editRow(int row);
    int editedId() const { return m_editId; }

    // ---- Files ------------------------------------------------------------------------
    void newDataFile();
    void openDataFile();
    // Loads the list from the file as "Öffnen" does once a file is chosen.
    void loadDataFile(const QString& path);
    // A new list, not saved, of these entries; a list there already goes only if the user agrees.
    bool replaceEntries(const QList<MultiSmsEntry>& entries);
    void saveDataFile();
    bool writeDataFile(const QString& path);
    // "openWeb": the group window, modal over the main window; then recalcMaxSizes.
    void openWebGroup();
    QString fileName() const;
    // Adds recipients from a CSV or vCard file; writes the list as a CSV file.
    void importEntries();
    void exportEntries();

    QAction* toolAction(const QString& key) const;

signals:
    // The count or the longest values may have changed (main window: recalcSmsSize).
    void maxSizesChanged();
    // The window was closed by the user: bulk mode ends.
    void closed();
    // A data file was loaded into the list.
    void dataFileOpened();
    // Entries of another program's file were added to the list.
    void entriesImported();
    // "Vorschau …": what a run of the list would send.
    void previewRequested();
    // "Sperrliste …": the numbers no bulk SMS may reach.
    void optOutListRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void addShortcuts(const QList<QPair<const char*, QKeySequence>>& keys);
    QToolBar* buildFileToolbar();
    QWidget* buildEditRow();
    void onNumberChanged();
    void setEditMode(bool editing);
    void showCount();
    void resetAfterFailedLoad();

    QWidget* m_owner;
    MultiSmsList* m_list = nullptr;
    int m_editId = 0;

    QToolBar* toolBar = nullptr;
    QLineEdit* txtFilename = nullptr;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtNummer = nullptr;
    QLineEdit* txtFrei1 = nullptr;
    QLineEdit* txtFrei2 = nullptr;
    QToolBar* tbEdit = nullptr;
    QAction* actAdd = nullptr;
    QAction* actOk = nullptr;
    QAction* actDelete = nullptr;
    QLabel* onlyNumbersWarn = nullptr;
    QTreeView* lvData = nullptr;
    QLineEdit* txtAnzahl = nullptr;
    QProgressBar* pBar = nullptr;
    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdOptOut = nullptr;
    QSpinBox* spnPace = nullptr;
    QSpinBox* spnRerun = nullptr;
};
