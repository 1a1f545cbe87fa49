/*
 * Window for the bulk recipient list. A MultiSmsList serves as the model of the tree view, and the
 * edit row above it adds, changes or deletes entries. m_editId links the edit row to the entry
 * being changed and is 0 when none is. File commands load and save through MsmsFile, import and
 * export go through BulkImportFlow, and the pace and rerun spin boxes store their setting on every
 * change. After any change to the list, recalcMaxSizes updates the counter and emits
 * maxSizesChanged for the main window.
 */
#include "ui/bulk/frmMultiSMS.h"

#include "bulk/BulkPace.h"
#include "bulk/MsmsFile.h"
#include "bulk/MultiSmsList.h"
#include "core/Branding.h"
#include "core/tools.h"
#include "journal/RerunWindow.h"
#include "platform/base/LogCategories.h"
#include "platform/gui/Prompter.h"
#include "ui/bulk/BulkImportFlow.h"
#include "ui/bulk/FileChooser.h"
#include "ui/bulk/frmOpenWebGroup.h"
#include "ui/main/frmMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The action comes from the resource ":/bulk/<icon>.svg". Its key becomes the object name of both
// the action and its tool button, so toolAction(key) and addShortcuts can find the action by that
// name later.
QAction* makeAction(QToolBar* bar, const QString& key, const QString& icon, const QString& text,
                    const QString& tip) {
    QAction* action = bar->addAction(QIcon(QStringLiteral(":/bulk/%1.svg").arg(icon)), text);
    action->setObjectName(key);
    action->setToolTip(tip);
    if (QWidget* button = bar->widgetForAction(action)) {
        button->setObjectName(key);
        // Tool buttons take no focus by default; here they are the only way to these commands.
        button->setFocusPolicy(Qt::TabFocus);
    }
    return action;
}

// Ctrl+Return is shared by "Hinzufügen" and "Übernehmen". If both held it at once, Qt would find
// the shortcut ambiguous and trigger neither, so setEditMode keeps it on only one.
const QKeySequence kAddKey(Qt::CTRL | Qt::Key_Return);

QLineEdit* makeField(const char* name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    return field;
}

} // namespace

// Qt::Window makes this a top-level window even though it has a parent. m_owner is kept separately
// as the parent of the file dialogs and the group window. The prefix flag is reset before anything
// can be loaded.
frmMultiSMS::frmMultiSMS(QWidget* owner) : QWidget(owner, Qt::Window), m_owner(owner) {
    setObjectName(QStringLiteral("frmMultiSMS"));
    setWindowTitle(QStringLiteral("MultiSMS"));
    m_list = new MultiSmsList(this);
    m_list->clearPrefixFixup();
    buildUi();
    showCount();
}

// Builds the window from top to bottom: the file toolbar, the read-only file name, the edit row,
// the list view, the counter with its progress bar and buttons, the pace, the rerun window and the
// hint.
void frmMultiSMS::buildUi() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(buildFileToolbar());

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("MultiSMS Datendatei"), this));
    txtFilename = makeField("txtFilename", this);
    // The file name is set only by loading, saving or clearing, never typed.
    txtFilename->setReadOnly(true);
    fileRow->addWidget(txtFilename, 1);
    layout->addLayout(fileRow);

    layout->addWidget(buildEditRow());

    lvData = new QTreeView(this);
    lvData->setObjectName(QStringLiteral("lvData"));
    lvData->setModel(m_list);
    lvData->setRootIsDecorated(false);
    lvData->setItemsExpandable(false);
    // Equal rows let the view place 100,000 entries without measuring each one.
    lvData->setUniformRowHeights(true);
    lvData->setAllColumnsShowFocus(true);
    lvData->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvData->setSelectionMode(QAbstractItemView::SingleSelection);
    lvData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvData->header()->setSectionResizeMode(QHeaderView::Interactive);
    lvData->header()->setStretchLastSection(true);
    lvData->setColumnWidth(MultiSmsList::ColName, 110);
    lvData->setColumnWidth(MultiSmsList::ColNummer, 110);
    lvData->setColumnWidth(MultiSmsList::ColFreitext1, 80);
    // A double click loads that row into the edit row and switches to "Übernehmen".
    connect(lvData, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { editRow(index.row()); });
    layout->addWidget(lvData, 1);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("Anzahl Einträge"), this));
    txtAnzahl = makeField("txtAnzahl", this);
    txtAnzahl->setReadOnly(true);
    txtAnzahl->setMaximumWidth(80);
    countRow->addWidget(txtAnzahl);
    // Stays hidden except while writeDataFile is saving.
    pBar = new QProgressBar(this);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setTextVisible(false);
    pBar->hide();
    countRow->addWidget(pBar, 1);
    countRow->addStretch();
    cmdPreview = new QPushButton(QStringLiteral("&Vorschau …"), this);
    cmdPreview->setObjectName(QStringLiteral("cmdPreview"));
    cmdPreview->setAutoDefault(false);
    connect(cmdPreview, &QPushButton::clicked, this, &frmMultiSMS::previewRequested);
    countRow->addWidget(cmdPreview);
    cmdOptOut = new QPushButton(QStringLiteral("Sperr&liste …"), this);
    cmdOptOut->setObjectName(QStringLiteral("cmdOptOut"));
    cmdOptOut->setAutoDefault(false);
    connect(cmdOptOut, &QPushButton::clicked, this, &frmMultiSMS::optOutListRequested);
    countRow->addWidget(cmdOptOut);
    layout->addLayout(countRow);

    // For gateways and recipients that want no burst; the run itself waits between requests.
    auto* paceRow = new QHBoxLayout;
    auto* paceLabel = new QLabel(QStringLiteral("&Tempo:"), this);
    spnPace = new QSpinBox(this);
    spnPace->setObjectName(QStringLiteral("spnPace"));
    // 0 is shown as "ohne Pause" instead of "0 SMS pro Minute".
    spnPace->setRange(0, BulkPace::kMaxPerMinute);
    spnPace->setSuffix(QStringLiteral(" SMS pro Minute"));
    spnPace->setSpecialValueText(QStringLiteral("ohne Pause"));
    // The stored value is set before valueChanged is connected, so opening the window does not
    // write the setting back.
    spnPace->setValue(BulkPace::storedPerMinute());
    paceLabel->setBuddy(spnPace);
    // Every change is stored at once; there is no confirm step.
    connect(spnPace, &QSpinBox::valueChanged, this, [](int perMinute) { BulkPace::store(perMinute); });
    paceRow->addWidget(paceLabel);
    paceRow->addWidget(spnPace);
    paceRow->addStretch();
    layout->addLayout(paceRow);

    // The same list with the same text this soon again is asked about first, here and in velmora-send.
    auto* rerunRow = new QHBoxLayout;
    auto* rerunLabel = new QLabel(QStringLiteral("&Wiederholschutz:"), this);
    spnRerun = new QSpinBox(this);
    spnRerun->setObjectName(QStringLiteral("spnRerun"));
    spnRerun->setRange(0, RerunWindow::kMaxHours);
    spnRerun->setSuffix(QStringLiteral(" Stunden"));
    // At 0 hours, the spin box shows "nur unterbrochene".
    spnRerun->setSpecialValueText(QStringLiteral("nur unterbrochene"));
    // As with the pace, the stored value is set before the connection so that it is not stored
    // again.
    spnRerun->setValue(RerunWindow::storedHours());
    spnRerun->setToolTip(QStringLiteral("Geht dieselbe Liste mit demselben Text innerhalb dieser Zeit noch "
                                        "einmal hinaus, wird vorher gefragt"));
    rerunLabel->setBuddy(spnRerun);
    connect(spnRerun, &QSpinBox::valueChanged, this, [](int hours) { RerunWindow::store(hours); });
    rerunRow->addWidget(rerunLabel);
    rerunRow->addWidget(spnRerun);
    rerunRow->addStretch();
    layout->addLayout(rerunRow);

    auto* hint = new QLabel(
        QStringLiteral("Alle Telefonnummern müssen mit einer Ländervorwahl eingegeben werden!"), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    resize(380, 560);
}

QToolBar* frmMultiSMS::buildFileToolbar() {
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setIconSize(QSize(24, 24));
    connect(makeAction(toolBar, QStringLiteral("new"), QStringLiteral("new"), QStringLiteral("Neu"),
                       QStringLiteral("Erstellt eine neue Datendatei.")),
            &QAction::triggered, this, &frmMultiSMS::newDataFile);
    connect(makeAction(toolBar, QStringLiteral("open"), QStringLiteral("open"), QStringLiteral("Öffnen"),
                       QStringLiteral("Öffnet eine bereits vorhandene Datendatei.")),
            &QAction::triggered, this, &frmMultiSMS::openDataFile);
    connect(makeAction(toolBar, QStringLiteral("openWeb"), QStringLiteral("openweb"),
                       QStringLiteral("Gruppe"),
                       QStringLiteral("Öffnet eine Gruppe aus dem Internet Telefonbuch.")),
            &QAction::triggered, this, &frmMultiSMS::openWebGroup);
    connect(makeAction(toolBar, QStringLiteral("save"), QStringLiteral("save"), QStringLiteral("Speichern"),
                       QStringLiteral("Speichert die aktuelle Datendatei.")),
            &QAction::triggered, this, &frmMultiSMS::saveDataFile);
    toolBar->addSeparator();
    connect(makeAction(toolBar, QStringLiteral("import"), QStringLiteral("import"),
                       QStringLiteral("Importieren"),
                       QStringLiteral("Fügt Empfänger aus einer CSV- oder vCard-Datei hinzu.")),
            &QAction::triggered, this, &frmMultiSMS::importEntries);
    connect(makeAction(toolBar, QStringLiteral("export"), QStringLiteral("export"),
                       QStringLiteral("Exportieren"),
                       QStringLiteral("Speichert die Liste als CSV-Datei für Tabellenprogramme.")),
            &QAction::triggered, this, &frmMultiSMS::exportEntries);
    // Each name must be a key already given to makeAction, because addShortcuts looks the action
    // up by that object name.
    addShortcuts({{"new", QKeySequence::New},
                  {"open", QKeySequence::Open},
                  {"save", QKeySequence::Save},
                  {"openWeb", QKeySequence(Qt::CTRL | Qt::Key_G)},
                  {"import", QKeySequence(Qt::CTRL | Qt::Key_I)},
                  {"export", QKeySequence(Qt::CTRL | Qt::Key_E)}});
    return toolBar;
}

// Keys for the toolbar commands while the focus is anywhere in this window (docked or not).
// The tips keep their own texts.
void frmMultiSMS::addShortcuts(const QList<QPair<const char*, QKeySequence>>& keys) {
    for (const auto& [name, key] : keys) {
        QAction* action = toolAction(QLatin1String(name));
        action->setShortcut(key);
        // Added to this window as well as the toolbar, the action's shortcut is active while any
        // widget of the window has the focus, not only the toolbar.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
}

// Builds a grid with the labels in row 0, the four fields in row 1, the edit toolbar across all
// four columns in row 2 and the number warning in row 3.
QWidget* frmMultiSMS::buildEditRow() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    txtName = makeField("txtName", box);
    txtNummer = makeField("txtNummer", box);
    txtFrei1 = makeField("txtFrei1", box);
    txtFrei2 = makeField("txtFrei2", box);
    const QList<QPair<QString, QLineEdit*>> fields = {{QStringLiteral("Name"), txtName},
                                                      {QStringLiteral("Nummer"), txtNummer},
                                                      {QStringLiteral("Freitext1"), txtFrei1},
                                                      {QStringLiteral("Freitext2"), txtFrei2}};
    for (int i = 0; i < fields.size(); ++i) {
        grid->addWidget(new QLabel(fields[i].first, box), 0, i);
        grid->addWidget(fields[i].second, 1, i);
    }
    // The number is checked on every keystroke, and also when code sets or clears the field.
    connect(txtNummer, &QLineEdit::textChanged, this, &frmMultiSMS::onNumberChanged);

    tbEdit = new QToolBar(box);
    tbEdit->setObjectName(QStringLiteral("tbEdit"));
    tbEdit->setIconSize(QSize(20, 20));
    tbEdit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actAdd = makeAction(tbEdit, QStringLiteral("add"), QStringLiteral("add"), QStringLiteral("Hinzufügen"),
                        QStringLiteral("Fügt den Eintrag der Liste hinzu."));
    actOk = makeAction(tbEdit, QStringLiteral("ok"), QStringLiteral("ok"), QStringLiteral("Übernehmen"),
                       QStringLiteral("Übernimmt die Änderungen in den Eintrag."));
    actDelete = makeAction(tbEdit, QStringLiteral("delete"), QStringLiteral("delete"),
                           QStringLiteral("Löschen"), QStringLiteral("Löscht den markierten Eintrag."));
    connect(actAdd, &QAction::triggered, this, &frmMultiSMS::addEntry);
    connect(actOk, &QAction::triggered, this, &frmMultiSMS::applyEdit);
    connect(actDelete, &QAction::triggered, this, &frmMultiSMS::deleteEntry);
    actOk->setVisible(false);
    // This gives "add" and "ok" the same key for a moment. The setEditMode(false) that follows
    // must come after it to take the key away from "ok" again.
    addShortcuts({{"add", kAddKey}, {"ok", kAddKey}, {"delete", QKeySequence(Qt::CTRL | Qt::Key_Delete)}});
    setEditMode(false);
    grid->addWidget(tbEdit, 2, 0, 1, 4);

    onlyNumbersWarn = new QLabel(MsmsFile::kOnlyNumbersWarn, box);
    onlyNumbersWarn->setObjectName(QStringLiteral("onlyNumbersWarn"));
    onlyNumbersWarn->setStyleSheet(QStringLiteral("color: #b00000;"));
    onlyNumbersWarn->hide();
    grid->addWidget(onlyNumbersWarn, 3, 0, 1, 4);
    return box;
}

// findChild searches all descendants, including the actions the toolbars own, and returns nullptr
// for an unknown key.
QAction* frmMultiSMS::toolAction(const QString& key) const {
    return findChild<QAction*>(key);
}

int frmMultiSMS::entryCount() const {
    return m_list->count();
}

QString frmMultiSMS::fileName() const {
    return txtFilename->text();
}

// ---- List ------------------------------------------------------------------------------

void frmMultiSMS::Clear() {
    clearEditRow();
    m_list->Clear();
}

void frmMultiSMS::showCount() {
    txtAnzahl->setText(QString::number(m_list->count()));
}

// Order matters: the list recalculates its longest values first, so the main window already sees
// the new values when maxSizesChanged arrives.
void frmMultiSMS::recalcMaxSizes() {
    m_list->recalcMaxSizes();
    showCount();
    emit maxSizesChanged();
}

int frmMultiSMS::getMaxNameSize() const {
    return m_list->getMaxNameSize();
}

int frmMultiSMS::getMaxFrei1Size() const {
    return m_list->getMaxFrei1Size();
}

int frmMultiSMS::getMaxFrei2Size() const {
    return m_list->getMaxFrei2Size();
}

// ---- Edit row --------------------------------------------------------------------------

// "Hinzufügen" and "Übernehmen" share their place and their key; only the shown one has it.
void frmMultiSMS::setEditMode(bool editing) {
    actOk->setVisible(editing);
    actAdd->setVisible(!editing);
    actOk->setShortcut(editing ? kAddKey : QKeySequence());
    actAdd->setShortcut(editing ? QKeySequence() : kAddKey);
}

// Clearing txtNummer fires onNumberChanged for the empty text. The explicit unmark and hide after
// it leave the warning off whatever that check decided. Resetting m_editId to 0 ends the edit mode
// together with setEditMode(false).
void frmMultiSMS::clearEditRow() {
    txtName->clear();
    txtNummer->clear();
    txtFrei1->clear();
    txtFrei2->clear();
    m_editId = 0;
    frmMain::markField(txtNummer, false);
    onlyNumbersWarn->hide();
    setEditMode(false);
}

// Both flags are reset before the check, so a number that becomes numeric again loses its red mark
// and warning.
void frmMultiSMS::onNumberChanged() {
    frmMain::markField(txtNummer, false);
    onlyNumbersWarn->hide();
    if (!tools::isNumeric(txtNummer->text())) {
        frmMain::markField(txtNummer, true);
        onlyNumbersWarn->show();
    }
}

// An empty number blocks the add: the user is warned, and the field is marked and focused. A
// number already in the list needs a "Yes" to be added a second time. If the user declines, the
// typed fields stay as they are.
void frmMultiSMS::addEntry() {
    if (txtNummer->text().isEmpty()) {
        Prompter::instance().message(this, Prompter::Icon::Warning, MsmsFile::kNumberMissingTitle,
                                     MsmsFile::kNumberMissing);
        frmMain::markField(txtNummer, true);
        txtNummer->setFocus();
        return;
    }
    if (m_list->hasDuplicateNumber(txtNummer->text())) {
        const auto answer =
            Prompter::instance().message(this, Prompter::Icon::Question, Branding::productName(),
                                         MsmsFile::kDuplicateQuestion, QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    m_list->addEntry(txtName->text(), txtNummer->text(), txtFrei1->text(), txtFrei2->text());
    clearEditRow();
    // recalcMaxSizes also refreshes the counter, so the count is right after the add.
    recalcMaxSizes();
}

// Rows outside 0..count-1 are ignored, for example -1 from an invalid index. The entry's id, not
// its row, is kept for applyEdit.
void frmMultiSMS::editRow(int row) {
    if (row < 0 || row >= m_list->count())
        return;
    const MultiSmsEntry& e = m_list->entryAt(row);
    txtName->setText(e.name);
    txtNummer->setText(e.number);
    txtFrei1->setText(e.frei1);
    txtFrei2->setText(e.frei2);
    m_editId = e.id;
    setEditMode(true);
}

void frmMultiSMS::applyEdit() {
    const bool applied =
        m_list->applyEdit(m_editId, txtName->text(), txtNummer->text(), txtFrei1->text(), txtFrei2->text());
    clearEditRow();
    if (applied)
        recalcMaxSizes();
}

void frmMultiSMS::deleteEntry() {
    // The view allows a single selection, so at most one row is found. With none selected, the
    // button does nothing.
    const QModelIndexList selected = lvData->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    m_list->deleteEntry(selected.first().row());
    clearEditRow();
    showCount();
    recalcMaxSizes();
}

// ---- Files -----------------------------------------------------------------------------

void frmMultiSMS::newDataFile() {
    const auto answer =
        Prompter::instance().message(this, Prompter::Icon::Question, Branding::productName(),
                                     MsmsFile::kNewFileQuestion, QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    clearEditRow();
    txtFilename->clear();
    m_list->Clear();
    showCount();
    recalcMaxSizes();
}

// The question comes only if the list already has entries; a refusal returns false and changes
// nothing. The file name is cleared so that a later save asks for a new file instead of
// overwriting the one that was open.
bool frmMultiSMS::replaceEntries(const QList<MultiSmsEntry>& entries) {
    if (m_list->count() > 0 &&
        Prompter::instance().message(this, Prompter::Icon::Question, Branding::productName(),
                                     MsmsFile::kNewFileQuestion,
                                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    clearEditRow();
    txtFilename->clear();
    m_list->Clear();
    for (const MultiSmsEntry& e : entries)
        m_list->addEntry(e.name, e.number, e.frei1, e.frei2);
    recalcMaxSizes();
    return true;
}

// The file name set by loadDataFile stays in the field; only the edit row and the list are reset.
void frmMultiSMS::resetAfterFailedLoad() {
    clearEditRow();
    m_list->Clear();
    showCount();
    recalcMaxSizes();
}

// This window is disabled while the chooser, parented to the owner, is open. An empty path means
// the user cancelled.
void frmMultiSMS::openDataFile() {
    setEnabled(false);
    const QString path = FileChooser::chooseOpenFile(m_owner);
    setEnabled(true);
    if (!path.isEmpty())
        loadDataFile(path);
}

// The order matters. The prefix flag is reset and the list is emptied before MsmsFile::load, so
// the list holds only this file's entries and prefixFixedUp() reports only on this file. On
// failure, the list is emptied again and an error is shown, and dataFileOpened is not emitted.
void frmMultiSMS::loadDataFile(const QString& path) {
    txtFilename->setText(path);
    m_list->clearPrefixFixup();
    Clear();
    if (!MsmsFile::load(path, *m_list)) {
        resetAfterFailedLoad();
        Prompter::instance().message(this, Prompter::Icon::Critical, Branding::productName(),
                                     MsmsFile::kLoadFailed);
        return;
    }
    showCount();
    recalcMaxSizes();
    if (m_list->prefixFixedUp()) {
        Prompter::instance().message(this, Prompter::Icon::Information, Branding::productName(),
                                     MsmsFile::kPrefixAdded);
    }
    qCDebug(lcSend).noquote() << "MultiSMS-Liste geöffnet:" << path << "-" << m_list->count() << "Einträge";
    emit dataFileOpened();
}

// A known file name is written to directly. Without one, the user chooses a file, and the name
// gets the data file extension through withExtension. Overwriting an existing file needs a "Yes".
// Cancelling the chooser or declining the overwrite leaves the field empty, so the next save asks
// again.
void frmMultiSMS::saveDataFile() {
    if (txtFilename->text().isEmpty()) {
        setEnabled(false);
        QString path = FileChooser::chooseSaveFile(m_owner);
        txtFilename->setText(path);
        setEnabled(true);
        if (path.isEmpty())
            return;
        path = MsmsFile::withExtension(path);
        txtFilename->setText(path);
        if (QFileInfo::exists(path)) {
            const auto answer = Prompter::instance().message(
                this, Prompter::Icon::Question, Branding::productName(), MsmsFile::kOverwriteQuestion,
                QMessageBox::Yes | QMessageBox::No);
            if (answer != QMessageBox::Yes) {
                txtFilename->clear();
                return;
            }
        }
    }
    writeDataFile(txtFilename->text());
}

// The bar runs from 0 to count+3; for 100 entries that is 0..103. The save callback moves it to
// each index it reports. Only a successful save fills the bar to its maximum before hiding it, and
// a failure shows the message that belongs to the SaveError.
bool frmMultiSMS::writeDataFile(const QString& path) {
    pBar->setMinimum(0);
    pBar->setMaximum(m_list->count() + 3);
    pBar->setValue(pBar->minimum());
    pBar->show();
    MsmsFile::SaveError error;
    const bool ok = MsmsFile::save(path, m_list->entries(), &error, [this](int i) { pBar->setValue(i); });
    if (ok)
        pBar->setValue(pBar->maximum());
    pBar->hide();
    if (!ok) {
        Prompter::instance().message(this, Prompter::Icon::Critical, Branding::productName(),
                                     MsmsFile::saveErrorMessage(error));
    }
    return ok;
}

void frmMultiSMS::openWebGroup() {
    // The owner may close (and free the dialog and this window) while the dialog is open.
    const QPointer<frmMultiSMS> self(this);
    const QPointer<frmOpenWebGroup> group = new frmOpenWebGroup(this, m_owner);
    group->load();
    // load() may already have led to the dialog being freed; the QPointer is then null and the
    // dialog is not shown.
    if (group)
        Prompter::instance().execDialog(group);
    // Deleting a null QPointer is a no-op, so this line is correct in both cases.
    delete group;
    if (self)
        recalcMaxSizes();
}

// The counter, the sizes and entriesImported are updated only when importInto reports that
// something was added.
void frmMultiSMS::importEntries() {
    if (BulkImportFlow::importInto(this, *m_list)) {
        showCount();
        recalcMaxSizes();
        emit entriesImported();
    }
}

void frmMultiSMS::exportEntries() {
    BulkImportFlow::exportList(this, *m_list);
}

// Closing the window unloads it: bulk mode ends and the list starts afresh next time.
void frmMultiSMS::closeEvent(QCloseEvent* event) {
    // The close is always accepted. The file name and the prefix flag are cleared as well as the
    // list, so the window starts afresh when it is opened again. recalcMaxSizes then tells the
    // main window that the list is now empty.
    event->accept();
    Clear();
    txtFilename->clear();
    m_list->clearPrefixFixup();
    recalcMaxSizes();
    emit closed();
}
