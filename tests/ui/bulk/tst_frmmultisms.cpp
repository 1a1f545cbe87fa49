/*
 * Qt Test checks for the bulk SMS window frmMultiSMS: its controls, opening and saving `.msms`
 * data files, adding, editing and deleting entries, closing it, and the clips played by mAni2.
 * Each test gets a fresh ScriptedPrompter, a shown window and a temporary folder from init(), and
 * cleanup() deletes all three. Answers to dialogs are queued on the prompter first (a path with
 * queuePath, a button with queueButton); the test then triggers a window action and reads back the
 * recorded dialogs and messages. fill() seeds the list directly, and rowsOf() flattens it to
 * strings, so a whole list compares in one QCOMPARE.
 */
#include "VelmoraResources.h"
#include "bulk/MsmsFile.h"
#include "bulk/MultiSmsList.h"
#include "common/ScriptedPrompter.h"
#include "common/TestFile.h"
#include "core/Branding.h"
#include "core/Cp1252.h"
#include "platform/gui/FileDialogFilters.h"
#include "ui/bulk/frmMultiSMS.h"
#include "ui/bulk/mAni2.h"
#include "ui/main/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>

using Icon = Prompter::Icon;

namespace {

// One entry as fill() hands it to the list: name, number and the two free texts.
struct Row {
    QString name, number, frei1, frei2;
};

// Joins each entry's four fields with '|' in list order, so an entry with empty free texts reads
// like "Name2|00491701234567||" and trailing empties stay visible.
QStringList rowsOf(const frmMultiSMS& w) {
    QStringList out;
    for (const MultiSmsEntry& e : w.list().entries())
        out << e.name + '|' + e.number + '|' + e.frei1 + '|' + e.frei2;
    return out;
}

// Only the texts of the prompter's messages, in the order they came, so a test can compare the
// questions and notices asked without their titles or icons.
QStringList messageTexts(const ScriptedPrompter& p) {
    QStringList out;
    for (const auto& r : p.messages())
        out << r.text;
    return out;
}

} // namespace

class TestFrmMultiSMS : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initVelmoraResources(); }
    void init();
    void cleanup();

    void controls();
    void openFile_data();
    void openFile();
    void openSecondFileShowsNoStaleFixup();
    void openCancelledKeepsList();
    void openDialogOffersEveryFileUnderAllFiles_data();
    void openDialogOffersEveryFileUnderAllFiles();
    void addEntry_data();
    void addEntry();
    void numberWarning_data();
    void numberWarning();
    void editAndDelete();
    void applyEditOfDeletedEntryOnlyClears();
    void newFile_data();
    void newFile();
    void saveNewFile_data();
    void saveNewFile();
    void saveFailureKeepsOldFile();
    void closeLeavesBulkModeAndEmptiesList();
    void animationClips_data();
    void animationClips();

private:
    void fill(const QList<Row>& rows);
    // Looks up a line edit by object name; a name the window lacks gives null and the test crashes
    // on use.
    QLineEdit* field(const char* name) { return m_window->findChild<QLineEdit*>(name); }

    // Created in init() and deleted in cleanup(), so no queued answer or record carries over
    // between tests.
    ScriptedPrompter* m_prompter = nullptr;
    frmMultiSMS* m_window = nullptr;
    QTemporaryDir* m_dir = nullptr;
};

// The window must be shown: isVisible() is false for every child of a hidden window, so checks
// that "add" or a warning is visible would fail.
void TestFrmMultiSMS::init() {
    m_prompter = new ScriptedPrompter;
    m_window = new frmMultiSMS;
    m_window->show();
    m_dir = new QTemporaryDir;
}

void TestFrmMultiSMS::cleanup() {
    delete m_window;
    delete m_prompter;
    delete m_dir;
}

// Adds rows straight to the list, past the form's checks and questions, then recomputes the
// window's maximum field sizes for the new rows.
void TestFrmMultiSMS::fill(const QList<Row>& rows) {
    for (const Row& r : rows)
        m_window->list().addEntry(r.name, r.number, r.frei1, r.frei2);
    m_window->recalcMaxSizes();
}

void TestFrmMultiSMS::controls() {
    // Tool actions are found by these keys; each must exist and carry its German tooltip.
    const QStringList keys = {"new", "open", "openWeb", "save"};
    const QStringList tips = {"Erstellt eine neue Datendatei.", "Öffnet eine bereits vorhandene Datendatei.",
                              "Öffnet eine Gruppe aus dem Internet Telefonbuch.",
                              "Speichert die aktuelle Datendatei."};
    for (int i = 0; i < keys.size(); ++i) {
        QAction* a = m_window->toolAction(keys[i]);
        QVERIFY2(a, qPrintable(keys[i]));
        QCOMPARE(a->toolTip(), tips[i]);
    }
    auto* view = m_window->findChild<QTreeView*>("lvData");
    QVERIFY(view);
    QStringList captions;
    // Reads the column captions the tree view's model reports, left to right.
    for (int c = 0; c < view->model()->columnCount(); ++c)
        captions << view->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(captions, QStringList({"Name", "Nummer", "Freitext1", "Freitext2"}));
    QVERIFY(field("txtFilename")->isReadOnly());
    QVERIFY(field("txtAnzahl")->isReadOnly());
    QCOMPARE(field("txtAnzahl")->text(), QString("0"));
    // At rest the progress bar and the digits-only warning are hidden, and the form is in add mode
    // ("add" shown, "ok" hidden).
    QVERIFY(!m_window->findChild<QProgressBar*>("pBar")->isVisible());
    QVERIFY(!m_window->findChild<QLabel*>("onlyNumbersWarn")->isVisible());
    QVERIFY(m_window->toolAction("add")->isVisible());
    QVERIFY(!m_window->toolAction("ok")->isVisible());
}

// Each row gives the raw file bytes, the entries expected after loading, and the messages
// expected. A national number gains the country prefix, e.g. "01701234567" becomes
// "00491701234567", with kPrefixAdded shown once per file. With only three fields the third is not
// kept as free text ("Name;00491701234567;Text" loads with empty free texts). A line of bare
// separators is skipped, but a line whose number is empty or missing fails the whole load, leaving
// no entries.
void TestFrmMultiSMS::openFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("messages");
    const QString fixup = MsmsFile::kPrefixAdded;
    const QString failed = MsmsFile::kLoadFailed;
    QTest::newRow("national number fixed up")
        << QByteArray("Name;00436641234567;a;b;\r\nName2;01701234567;;\r\n")
        << QStringList{"Name|00436641234567|a|b", "Name2|00491701234567||"} << QStringList{fixup};
    QTest::newRow("international only, LF ends")
        << QByteArray("A;0041791234567;x;y;\nB;00491701;;;\n")
        << QStringList{"A|0041791234567|x|y", "B|00491701||"} << QStringList();
    QTest::newRow("two and three fields")
        << QByteArray("Name;0170123\r\nName;00491701234567;Text\r\n")
        << QStringList{"Name|0049170123||", "Name|00491701234567||"} << QStringList{fixup};
    QTest::newRow("short line skipped")
        << QByteArray(";;;\r\nA;0049170;1;2;\r\n") << QStringList{"A|0049170|1|2"} << QStringList();
    QTest::newRow("windows-1252 text") << QByteArray("J\xfcrgen;0049170;Gr\xfc\xdf\x65 \x80;;\r\n")
                                       << QStringList{"Jürgen|0049170|Grüße €|"} << QStringList();
    QTest::newRow("empty number fails the load")
        << QByteArray("A;0049170;1;2;\r\n;;;;\r\n") << QStringList() << QStringList{failed};
    QTest::newRow("missing number fails the load")
        << QByteArray("A;0049170;1;2;\r\nnur ein Name\r\n") << QStringList() << QStringList{failed};
}

// An old entry "alt" is seeded first; no expected row contains it, so each load, even a failed
// one, replaces the list. The path is queued with spaces around it, and fileName() later equals
// the bare path, so the chosen path is trimmed.
void TestFrmMultiSMS::openFile() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, messages);
    fill({{"alt", "0049111", "", ""}});
    const QString path = writeTestFile(*m_dir, "liste.msms", content);
    QSignalSpy sizes(m_window, &frmMultiSMS::maxSizesChanged);
    m_prompter->queuePath(" " + path + " ");
    m_window->openDataFile();

    // The first record is the open dialog with its title and filter text.
    QCOMPARE(m_prompter->records().first().kind, QString("open"));
    QCOMPARE(m_prompter->records().first().title, QString("Datendatei öffnen"));
    QVERIFY(m_prompter->records().first().text.startsWith("MultiSMS Datendatei (*.msms)"));
    QCOMPARE(rowsOf(*m_window), rows);
    QCOMPARE(messageTexts(*m_prompter), messages);
    for (const auto& r : m_prompter->messages()) {
        QCOMPARE(r.title, Branding::productName());
        // Every message carries the product name as title; only the load failure is critical, the
        // prefix notice is informational.
        QCOMPARE(r.icon, r.text == MsmsFile::kLoadFailed ? Icon::Critical : Icon::Information);
    }
    // The chosen path stays, also after a failed load.
    QCOMPARE(m_window->fileName(), path);
    // The counter field follows the number of loaded entries, 0 after a failed load.
    QCOMPARE(field("txtAnzahl")->text(), QString::number(rows.size()));
    // Loading emits maxSizesChanged at least once.
    QVERIFY(!sizes.isEmpty());
    QVERIFY(m_window->isEnabled());
}

// The first file needs a prefix and the second does not. Exactly one kPrefixAdded in total shows
// the notice is not raised again for the second file.
void TestFrmMultiSMS::openSecondFileShowsNoStaleFixup() {
    m_prompter->queuePath(writeTestFile(*m_dir, "a.msms", "A;0170123;;;\r\n"));
    m_prompter->queuePath(writeTestFile(*m_dir, "b.msms", "B;0049170123;;;\r\n"));
    m_window->openDataFile();
    m_window->openDataFile();
    QCOMPARE(messageTexts(*m_prompter), QStringList{MsmsFile::kPrefixAdded});
    QCOMPARE(rowsOf(*m_window), QStringList{"B|0049170123||"});
}

// An empty queued path acts as a cancelled dialog: the seeded entry stays, no file name is set and
// no message is shown.
void TestFrmMultiSMS::openCancelledKeepsList() {
    fill({{"A", "0049170", "", ""}});
    m_prompter->queuePath(QString());
    m_window->openDataFile();
    QCOMPARE(m_window->entryCount(), 1);
    QCOMPARE(m_window->fileName(), QString());
    QVERIFY(m_prompter->messages().isEmpty());
}

// Each row picks one filter in the dialog and says which files must and must not be listed under
// it. "liste" has no dot, so only the all-files filter may offer it.
void TestFrmMultiSMS::openDialogOffersEveryFileUnderAllFiles_data() {
    QTest::addColumn<int>("filter"); // its place in the dialog's list
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("notOffered");
    QTest::newRow("data files") << 0 << "MultiSMS Datendatei (*.msms)" << QStringList{"a.msms"}
                                << QStringList{"liste", "notiz.txt"};
    QTest::newRow("all files") << 1 << "All Files (*.*)" << QStringList{"a.msms", "liste", "notiz.txt"}
                               << QStringList{};
}

// The open dialog's filters read as the product gives them, and "All Files (*.*)" offers every
// file, also one without a dot in its name.
void TestFrmMultiSMS::openDialogOffersEveryFileUnderAllFiles() {
    QFETCH(int, filter);
    QFETCH(QString, label);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, notOffered);
    m_prompter->queuePath(QString());
    m_window->openDataFile();
    const QString filters = m_prompter->records().first().text;
    // Both filters come in one string separated by ";;", the data filter first.
    QCOMPARE(filters, QString("MultiSMS Datendatei (*.msms);;All Files (*.*)"));
    for (const QString& name : offered + notOffered)
        QVERIFY(!writeTestFile(*m_dir, name, "A;0049170;;;\r\n").isEmpty());

    // The dialog the production prompter shows for these filters.
    QFileDialog dialog(m_window, "Datendatei öffnen", m_dir->path());
    dialog.setFileMode(QFileDialog::ExistingFile);
    FileDialogFilters::apply(dialog, filters);
    // The spy is connected before show() so the directoryLoaded signal for the folder cannot be
    // missed.
    auto* files = dialog.findChild<QFileSystemModel*>();
    QVERIFY(files);
    QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    QVERIFY(types);
    QCOMPARE(types->count(), 2);
    types->setCurrentIndex(filter);
    // setCurrentIndex alone does not emit activated, which is only sent for user choices, so it is
    // emitted by hand to make the dialog switch to the chosen filter.
    emit types->activated(filter);
    QCOMPARE(types->currentText(), label);
    // What the dialog lists, read row by row: asking the model for the path of a file it has not
    // listed yet would add that file past the filter.
    auto listed = [&] {
        QStringList names;
        const QModelIndex folder = files->index(m_dir->path());
        for (int row = 0; row < files->rowCount(folder); ++row) {
            const QModelIndex index = files->index(row, 0, folder);
            // Files the filter rejects can stay in the model as disabled rows, so only enabled
            // rows count as offered.
            if (files->flags(index) & Qt::ItemIsEnabled)
                names << files->fileName(index);
        }
        return names;
    };
    // Waits until the model reports the temporary folder as loaded; the first signal argument is
    // the folder path.
    QTRY_VERIFY(std::any_of(loaded.cbegin(), loaded.cend(), [&](const QList<QVariant>& args) {
        return args.value(0).toString() == m_dir->path();
    }));
    for (const QString& name : offered)
        QTRY_VERIFY2(listed().contains(name), qPrintable(name));
    // The folder is read whole and the filter applied: a file of another kind is not listed.
    for (const QString& name : notOffered)
        QVERIFY2(!listed().contains(name), qPrintable(name));
}

// The seeded entry has number "0049170111" and free text "TERMIN". "termin" matches that free text
// despite the case and raises the duplicate question; with answer No the entry is not added,
// leaving one. With Yes the same number is kept, giving two.
void TestFrmMultiSMS::addEntry_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("answer"); // to the duplicate question
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("entries");
    QTest::newRow("new number") << "0049170555" << int(QMessageBox::No) << QStringList() << 2;
    QTest::newRow("same number, kept")
        << "0049170111" << int(QMessageBox::Yes) << QStringList{MsmsFile::kDuplicateQuestion} << 2;
    QTest::newRow("equals a free text, declined")
        << "termin" << int(QMessageBox::No) << QStringList{MsmsFile::kDuplicateQuestion} << 1;
    QTest::newRow("no number") << "" << int(QMessageBox::No) << QStringList{MsmsFile::kNumberMissing} << 1;
}

// A button is queued in every row, also where no question comes, so an unexpected question would
// still get an answer.
void TestFrmMultiSMS::addEntry() {
    QFETCH(QString, number);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(int, entries);
    fill({{"A", "0049170111", "TERMIN", "x"}});
    field("txtName")->setText("Neu");
    field("txtNummer")->setText(number);
    field("txtFrei1")->setText("f1");
    m_prompter->queueButton(QMessageBox::StandardButton(answer));
    m_window->toolAction("add")->trigger();

    QCOMPARE(messageTexts(*m_prompter), messages);
    QCOMPARE(m_window->entryCount(), entries);
    QCOMPARE(field("txtAnzahl")->text(), QString::number(entries));
    if (number.isEmpty()) {
        QCOMPARE(m_prompter->messages().first().title, QString("MultiSMS - Rufnummer fehlt"));
        QCOMPARE(m_prompter->messages().first().icon, Icon::Warning);
        // A missing number marks the number field and keeps the typed name, so the user can
        // complete the row.
        QVERIFY(frmMain::isMarked(field("txtNummer")));
        QCOMPARE(field("txtName")->text(), QString("Neu"));
    } else if (!messages.isEmpty()) {
        QCOMPARE(m_prompter->messages().first().icon, Icon::Question);
        QCOMPARE(m_prompter->messages().first().buttons, QMessageBox::Yes | QMessageBox::No);
    }
    // After a successful add the form is cleared. The longest name is then 3, from "Neu" against
    // the seeded "A".
    if (entries == 2) {
        QCOMPARE(rowsOf(*m_window).last(), "Neu|" + number + "|f1|");
        QCOMPARE(field("txtName")->text(), QString());
        QCOMPARE(m_window->getMaxNameSize(), 3);
    }
}

// Any character other than a digit in the number field shows the warning and marks the field.
void TestFrmMultiSMS::numberWarning_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("warned");
    QTest::newRow("digits") << "00491701234567" << false;
    QTest::newRow("letter") << "0170x" << true;
    QTest::newRow("slash") << "0170/123" << true;
}

void TestFrmMultiSMS::numberWarning() {
    QFETCH(QString, typed);
    QFETCH(bool, warned);
    // Typed key by key so the field's edit signals fire as for a user; setText might not drive the
    // same path.
    QTest::keyClicks(field("txtNummer"), typed);
    QCOMPARE(m_window->findChild<QLabel*>("onlyNumbersWarn")->isVisible(), warned);
    QCOMPARE(frmMain::isMarked(field("txtNummer")), warned);
    // clearEditRow() hides the warning and removes the mark again.
    m_window->clearEditRow();
    QVERIFY(!m_window->findChild<QLabel*>("onlyNumbersWarn")->isVisible());
    QVERIFY(!frmMain::isMarked(field("txtNummer")));
}

void TestFrmMultiSMS::editAndDelete() {
    fill({{"A", "0049170111", "", ""},
          {"Bertram", "0049170222", "frei", "zwei"},
          {"C", "0049170333", "", ""}});
    auto* view = m_window->findChild<QTreeView*>("lvData");
    // The click must land on a laid-out row, so the test waits until the window is exposed and row
    // 1 has a non-empty rectangle.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_VERIFY(!view->visualRect(view->model()->index(1, 0)).isEmpty());
    const QRect cell = view->visualRect(view->model()->index(1, 0));
    // A real double click: press and release, then the double click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    // A double click loads that entry's fields into the form and switches the toolbar from "add"
    // to "ok".
    QCOMPARE(field("txtName")->text(), QString("Bertram"));
    QCOMPARE(field("txtFrei2")->text(), QString("zwei"));
    QVERIFY(m_window->toolAction("ok")->isVisible());
    QVERIFY(!m_window->toolAction("add")->isVisible());

    field("txtName")->setText("Berta");
    field("txtNummer")->setText("");
    m_window->toolAction("ok")->trigger();
    // "ok" writes without checks, even an empty number.
    QCOMPARE(rowsOf(*m_window).at(1), QString("Berta||frei|zwei"));
    QVERIFY(!m_window->toolAction("ok")->isVisible());
    QVERIFY(m_window->toolAction("add")->isVisible());
    // 5 is "Berta": the old longest name "Bertram" (7) is gone after the edit, so the sizes were
    // recomputed and not only raised.
    QCOMPARE(m_window->getMaxNameSize(), 5);

    view->setCurrentIndex(view->model()->index(0, 0));
    // Deletes the current row 0, so "Berta" moves up to the first place.
    m_window->toolAction("delete")->trigger();
    QCOMPARE(rowsOf(*m_window), QStringList({"Berta||frei|zwei", "C|0049170333||"}));
    QCOMPARE(field("txtAnzahl")->text(), QString("2"));

    // With no selection, delete changes nothing and asks nothing.
    view->selectionModel()->clearSelection();
    m_window->toolAction("delete")->trigger();
    QCOMPARE(m_window->entryCount(), 2);
    QVERIFY(m_prompter->messages().isEmpty());
}

// The form edits entry 0, which is then deleted from the list behind it. Applying must not write
// "geändert" into "B", now at index 0; it only clears the form and returns to add mode.
void TestFrmMultiSMS::applyEditOfDeletedEntryOnlyClears() {
    fill({{"A", "0049170111", "", ""}, {"B", "0049170222", "", ""}});
    m_window->editRow(0);
    m_window->list().deleteEntry(0);
    field("txtName")->setText("geändert");
    m_window->applyEdit();
    QCOMPARE(rowsOf(*m_window), QStringList{"B|0049170222||"});
    QCOMPARE(field("txtName")->text(), QString());
    QVERIFY(m_window->toolAction("add")->isVisible());
}

void TestFrmMultiSMS::newFile_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(QMessageBox::Yes);
    QTest::newRow("no") << int(QMessageBox::No);
}

// Opens a two-entry file, then asks "new". Yes empties the list and the file name; No leaves both.
void TestFrmMultiSMS::newFile() {
    QFETCH(int, answer);
    m_prompter->queuePath(writeTestFile(*m_dir, "a.msms", "A;0049170;;;\r\nB;0049171;;;\r\n"));
    m_window->openDataFile();
    m_prompter->clear();
    m_prompter->queueButton(QMessageBox::StandardButton(answer));
    m_window->toolAction("new")->trigger();
    QCOMPARE(messageTexts(*m_prompter), QStringList{MsmsFile::kNewFileQuestion});
    QCOMPARE(m_prompter->messages().first().icon, Icon::Question);
    const bool cleared = answer == QMessageBox::Yes;
    QCOMPARE(m_window->entryCount(), cleared ? 0 : 2);
    QCOMPARE(m_window->fileName().isEmpty(), cleared);
    QCOMPARE(field("txtAnzahl")->text(), QString::number(cleared ? 0 : 2));
    if (cleared) {
        // The entry counter starts again.
        m_window->list().addEntry("X", "0049", "", "");
        QCOMPARE(m_window->list().entryAt(0).id, 1);
    }
}

// answer 0 means no overwrite question is expected and no button is queued. The suffix test is
// case-sensitive: "liste.MSMS" gets ".msms" appended.
void TestFrmMultiSMS::saveNewFile_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("written"); // "" = nothing written
    QTest::newRow("extension added") << "liste" << false << 0 << "liste.msms";
    QTest::newRow("extension kept") << "liste.msms" << false << 0 << "liste.msms";
    QTest::newRow("other case gets one") << "liste.MSMS" << false << 0 << "liste.MSMS.msms";
    QTest::newRow("overwrite yes") << "alt" << true << int(QMessageBox::Yes) << "alt.msms";
    QTest::newRow("overwrite no") << "alt" << true << int(QMessageBox::No) << "";
}

void TestFrmMultiSMS::saveNewFile() {
    QFETCH(QString, typed);
    QFETCH(bool, exists);
    QFETCH(int, answer);
    QFETCH(QString, written);
    if (exists)
        writeTestFile(*m_dir, "alt.msms", "old content\r\n");
    // Names with umlauts, ß and € check the encoding: the expected bytes are their windows-1252
    // forms, each line ending with ";" and CRLF.
    fill({{"Jürgen Groß", "00491701234567", "Termin", "Mo"}, {"B", "0041791234567", "", "€"}});
    m_prompter->queuePath(m_dir->filePath(typed));
    if (answer)
        m_prompter->queueButton(QMessageBox::StandardButton(answer));
    m_window->toolAction("save")->trigger();

    QCOMPARE(m_prompter->records().first().kind, QString("save"));
    QCOMPARE(m_prompter->records().first().title, QString("Datendatei speichern"));
    QCOMPARE(m_prompter->records().first().text, QString("MultiSMS Datendatei (*.msms)"));
    QCOMPARE(messageTexts(*m_prompter), exists ? QStringList{MsmsFile::kOverwriteQuestion} : QStringList());
    // The progress bar is hidden again once the save ends, however it ended.
    QVERIFY(!m_window->findChild<QProgressBar*>("pBar")->isVisible());
    const QByteArray expected = "J\xfcrgen Gro\xdf;00491701234567;Termin;Mo;\r\nB;0041791234567;;\x80;\r\n";
    // A declined overwrite sets no file name and leaves the old file's bytes as they were.
    if (written.isEmpty()) {
        QCOMPARE(m_window->fileName(), QString());
        QFile old(m_dir->filePath("alt.msms"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old content\r\n"));
        return;
    }
    const QString path = m_dir->filePath(written);
    QCOMPARE(m_window->fileName(), path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), expected);
    f.close();

    // A list with a file name is saved again without any dialog or question.
    m_prompter->clear();
    m_window->list().addEntry("C", "0043", "", "");
    // The whole file is rewritten with the added entry at the end, and no dialog or question is
    // recorded.
    m_window->toolAction("save")->trigger();
    QVERIFY(m_prompter->records().isEmpty());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), expected + "C;0043;;;\r\n");

    // And it reads back the same.
    m_prompter->queuePath(path);
    // Opening the saved file gives back the same three entries, so writing and reading agree on
    // the encoding.
    m_window->openDataFile();
    QCOMPARE(rowsOf(*m_window),
             QStringList({"Jürgen Groß|00491701234567|Termin|Mo", "B|0041791234567||€", "C|0043||"}));
}

// The folder exists, so the overwrite question comes first and gets Yes. The save then fails,
// giving two messages, the last a critical one with "Fehlernummer" and "Beschreibung" lines, and
// the folder is left in place.
void TestFrmMultiSMS::saveFailureKeepsOldFile() {
    // A folder in the way of the file: the save cannot replace it.
    QVERIFY(QDir(m_dir->path()).mkdir("ordner.msms"));
    fill({{"A", "0049170", "", ""}});
    m_prompter->queuePath(m_dir->filePath("ordner.msms"));
    m_prompter->queueButton(QMessageBox::Yes);
    m_window->saveDataFile();
    const auto messages = m_prompter->messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.last().icon, Icon::Critical);
    QVERIFY2(messages.last().text.startsWith(
                 "Die Datei konnte leider nicht gespeichert werden.\r\nFehlernummer: "),
             qPrintable(messages.last().text));
    QVERIFY(messages.last().text.contains("\r\nBeschreibung: "));
    QVERIFY(!m_window->findChild<QProgressBar*>("pBar")->isVisible());
    QVERIFY(QFileInfo(m_dir->filePath("ordner.msms")).isDir());
}

// Closing emits closed once and empties the list, so the counter reads 0.
void TestFrmMultiSMS::closeLeavesBulkModeAndEmptiesList() {
    fill({{"A", "0049170", "", ""}});
    QSignalSpy closed(m_window, &frmMultiSMS::closed);
    m_window->close();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(m_window->entryCount(), 0);
    QCOMPARE(field("txtAnzahl")->text(), QString("0"));
}

// Clip ids 101 to 104 exist; 105 does not, and starting it must not leave the label playing.
void TestFrmMultiSMS::animationClips_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("exists");
    for (int id = 101; id <= 104; ++id)
        QTest::addRow("clip %d", id) << id << true;
    QTest::newRow("no such clip") << 105 << false;
}

// Each existing clip must be a valid movie with more than one frame, looping without end. Stopping
// removes the movie from the label, and stopping a second time has no effect.
void TestFrmMultiSMS::animationClips() {
    QFETCH(int, id);
    QFETCH(bool, exists);
    QLabel ani;
    mAni2::startAnimation(&ani, id);
    QCOMPARE(mAni2::isPlaying(&ani), exists);
    if (exists) {
        QMovie* movie = ani.movie();
        QVERIFY(movie->isValid());
        QVERIFY(movie->frameCount() > 1);
        QCOMPARE(movie->loopCount(), -1); // for ever
        const int first = movie->currentFrameNumber();
        // Waits until the frame number changes, which shows the movie really runs and is not only
        // set.
        QTRY_VERIFY(movie->currentFrameNumber() != first);
    }
    mAni2::stopAnimation(&ani);
    QVERIFY(!mAni2::isPlaying(&ani));
    QVERIFY(!ani.movie());
    mAni2::stopAnimation(&ani); // twice does no harm
}

QTEST_MAIN(TestFrmMultiSMS)
#include "tst_frmmultisms.moc"
