/*
 * Drives the bulk window's import, export and preview through the real widgets, with a
 * ScriptedPrompter standing in for every file choice, dialog and message box. Each test queues its
 * answers in the order the code will ask for them: a path, then a dialog callback or button press,
 * then the message answers. It then triggers a toolbar action and compares the resulting list, the
 * recorded messages and the window's figures. init gives every test a fresh window that already
 * holds one entry, so imports can meet a duplicate number.
 */
#include "VelmoraResources.h"
#include "bulk/BulkImport.h"
#include "bulk/BulkPreview.h"
#include "bulk/CsvWriter.h"
#include "bulk/ImportSource.h"
#include "bulk/ImportText.h"
#include "bulk/MultiSmsList.h"
#include "common/ScriptedPrompter.h"
#include "common/TestFile.h"
#include "core/Branding.h"
#include "ui/bulk/BulkPreviewModel.h"
#include "ui/bulk/frmBulkPreview.h"
#include "ui/bulk/frmMultiSMS.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Directory of the import fixture files, set by the build; file paths are formed by appending
// "/name".
const QString kFixtures = QStringLiteral(IMPORT_FIXTURES);

// Flattens each entry to "name|number|frei1|frei2" so a whole list compares as one QStringList;
// empty fields leave adjacent bars, as in "Schon da|00491701234567||".
QStringList rowsOf(const frmMultiSMS& w) {
    QStringList out;
    for (const MultiSmsEntry& e : w.list().entries())
        out << QStringList{e.name, e.number, e.frei1, e.frei2}.join(u'|');
    return out;
}

// Selects the item whose text equals caption; if no item matches, findText gives -1 and the combo
// is left with no current item.
void choose(QDialog* d, const char* box, const QString& caption) {
    auto* combo = d->findChild<QComboBox*>(box);
    combo->setCurrentIndex(combo->findText(caption));
}

} // namespace

// The bulk window's import and export, and the preview window, as the user drives them.
class TestBulkImportUi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void csvWithColumnStep();
    void cancelledColumnStepChangesNothing();
    void vCardNumbersAreChosenInTheStep();
    void badFilesChangeNothing_data();
    void badFilesChangeNothing();
    void unrecognisedNumberColumnIsChosenInTheStep();
    void defaultCountryChosenInTheStep();
    void exportWritesSpreadsheetCsv();
    void previewWindowShowsFiguresAndMarksRefusals();

private:
    void trigger(const char* action);

    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<frmMultiSMS> m_window;
};

void TestBulkImportUi::initTestCase() {
    initVelmoraResources();
    Branding::fixProductName();
}

// The pre-filled "Schon da" entry is what the duplicate checks below count against; recalcMaxSizes
// runs after addEntry so the size figures include it.
void TestBulkImportUi::init() {
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_window = std::make_unique<frmMultiSMS>();
    m_window->show();
    m_window->list().addEntry(QStringLiteral("Schon da"), QStringLiteral("00491701234567"), QString(),
                              QString());
    m_window->recalcMaxSizes();
}

// The window goes before the prompter it may still report to.
void TestBulkImportUi::cleanup() {
    m_window.reset();
    m_prompter.reset();
}

// QVERIFY here only leaves this helper, so a missing or hidden action records a failure and the
// calling test goes on to its comparisons.
void TestBulkImportUi::trigger(const char* action) {
    QAction* a = m_window->toolAction(QLatin1String(action));
    QVERIFY(a && a->isVisible());
    a->trigger();
}

void TestBulkImportUi::csvWithColumnStep() {
    m_prompter->queuePath(kFixtures + QStringLiteral("/semicolon_bom.csv"));
    QString format;
    QStringList guessed;
    // Runs when the column step opens: it reads the guessed columns before changing any, and
    // returns d->result() so the import sees the dialog's own outcome.
    m_prompter->queueDialog([&](QDialog* d) {
        d->show();
        format = d->findChild<QLabel*>("lblFormat")->text();
        for (const char* box : {"cmbName", "cmbNumber", "cmbFrei1", "cmbFrei2"})
            guessed << d->findChild<QComboBox*>(box)->currentText();
        // The user swaps the free texts.
        choose(d, "cmbFrei1", QStringLiteral("Freitext2"));
        choose(d, "cmbFrei2", QStringLiteral("Freitext1"));
        QTest::mouseClick(d->findChild<QPushButton*>("cmdImport"), Qt::LeftButton);
        return d->result();
    });
    // Answers the single duplicate question, which covers both rows whose number is already
    // listed.
    m_prompter->queueButton(QMessageBox::No); // the duplicate of "Schon da"
    trigger("import");

    QCOMPARE(format, QStringLiteral("Trennzeichen: Semikolon, Zeichensatz: UTF-8, 5 Zeilen"));
    QCOMPARE(guessed, QStringList({"Name", "Handy", "Freitext1", "Freitext2"}));
    // With the free texts swapped, the imported row's text lands in the fourth field instead of
    // the third.
    QCOMPARE(rowsOf(*m_window),
             QStringList({"Schon da|00491701234567||", "Weiß; Anna|00491712345678||Zeile eins Zeile zwei"}));
    const auto messages = m_prompter->messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[0].text, BulkImport::duplicateQuestion(2));
    QCOMPARE(messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(messages[1].icon, Prompter::Icon::Information);
    // Five lines in, one taken: 1 without a number plus 2 duplicates gives the 3 skipped.
    QCOMPARE(
        messages[1].text,
        QStringLiteral("Es wurde 1 Eintrag übernommen.\r\n\r\nÜbersprungen: 3\r\n  - ohne Rufnummer: 1\r\n"
                       "  - Nummer schon in der Liste: 2"));
    QCOMPARE(m_window->findChild<QLineEdit*>("txtAnzahl")->text(), QStringLiteral("2"));
    // Length of "Zeile eins Zeile zwei": 10 + 1 + 10 = 21 characters.
    QCOMPARE(m_window->getMaxFrei2Size(), 21);
}

void TestBulkImportUi::cancelledColumnStepChangesNothing() {
    m_prompter->queuePath(kFixtures + QStringLiteral("/comma_plain.csv"));
    bool noNumberRefused = false;
    m_prompter->queueDialog([&](QDialog* d) {
        d->show();
        // Without a number column the step does not close.
        choose(d, "cmbNumber", QStringLiteral("(keine)"));
        QTest::mouseClick(d->findChild<QPushButton*>("cmdImport"), Qt::LeftButton);
        // Checked at the moment of the click: the step is still open and exactly one message, the
        // number-column notice, has been shown.
        noNumberRefused = d->isVisible() && m_prompter->messages().size() == 1 &&
                          m_prompter->messages().first().text == BulkImport::kChooseNumberColumn;
        QTest::mouseClick(d->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        return d->result();
    });
    trigger("import");
    QVERIFY(noNumberRefused);
    // Only the pre-filled entry remains, and no import report follows the notice.
    QCOMPARE(m_window->list().count(), 1);
    QCOMPARE(m_prompter->messages().size(), 1);
}

// Address book contacts come with a choice of their numbers; by default each contact's mobile
// number, and the contacts left out are named with the reason.
void TestBulkImportUi::vCardNumbersAreChosenInTheStep() {
    QStringList skippedShown;
    m_prompter->queuePath(kFixtures + QStringLiteral("/contacts30.vcf"));
    m_prompter->queueDialog([&](QDialog* d) {
        d->show();
        skippedShown << d->findChild<QLabel*>("lblSkipped")->text();
        // The skipped label reads the same before and after switching to all numbers, so the
        // contact left out has no number of any kind.
        choose(d, "cmbNumbers", QStringLiteral("alle Nummern"));
        skippedShown << d->findChild<QLabel*>("lblSkipped")->text();
        QTest::mouseClick(d->findChild<QPushButton*>("cmdImport"), Qt::LeftButton);
        return d->result();
    });
    trigger("import");
    QCOMPARE(skippedShown, QStringList({"Nicht übernommen (1):", "Nicht übernommen (1):"}));
    // mid(1) drops the pre-filled entry; with all numbers chosen, the first contact yields two
    // rows.
    QCOMPARE(rowsOf(*m_window).mid(1),
             QStringList({"Dr. Jörg Müller|00491707654321||", "Dr. Jörg Müller|0049301234567||",
                          "Anna Beispiel|00491712222222||"}));
    const auto messages = m_prompter->messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].text.startsWith(QStringLiteral("Es wurden 3 Einträge übernommen.\r\n\r\nNicht "
                                                        "übernommene Kontakte:\r\n  - ")),
             qPrintable(messages[0].text));
    QVERIFY(messages[0].text.endsWith(QStringLiteral(": keine Rufnummer")));

    // Cancelled, the step adds nothing.
    m_prompter->queuePath(kFixtures + QStringLiteral("/contacts30.vcf"));
    // Presses cmdCancel in the next dialog that opens instead of running a callback.
    m_prompter->queuePress(QStringLiteral("cmdCancel"));
    trigger("import");
    // 4 = the pre-filled entry plus the 3 from the first import.
    QCOMPARE(m_window->list().count(), 4);
}

void TestBulkImportUi::badFilesChangeNothing_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("binary") << "binary.csv" << ImportText::kNotText;
    QTest::newRow("empty") << "empty.csv" << ImportText::kEmptyFile;
}

void TestBulkImportUi::badFilesChangeNothing() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    // Snapshot of the list so any change by a refused file shows up.
    const QStringList before = rowsOf(*m_window);
    m_prompter->queuePath(kFixtures + u'/' + file);
    trigger("import");
    QCOMPARE(rowsOf(*m_window), before);
    const auto messages = m_prompter->messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, message);
    QCOMPARE(messages[0].icon, Prompter::Icon::Critical);
}

// A table whose number column the guess cannot find still opens the column step: the user
// knows which column it is. First and last name become one name.
void TestBulkImportUi::unrecognisedNumberColumnIsChosenInTheStep() {
    QTemporaryDir dir;
    const QString path =
        writeTestFile(dir, QStringLiteral("kontakte.csv"),
                      "Vorname;Nachname;Kontakt\r\nAnna;Beispiel;01701\r\nBernd;Muster;01713\r\n");
    QVERIFY(!path.isEmpty());
    QString guessedNumber;
    m_prompter->queuePath(path);
    m_prompter->queueDialog([&](QDialog* d) {
        d->show();
        guessedNumber = d->findChild<QComboBox*>("cmbNumber")->currentText();
        d->findChild<QCheckBox*>("chkHeader")->click();
        choose(d, "cmbName", QStringLiteral("Vorname"));
        // Two name columns are joined with a space: "Anna" and "Beispiel" become "Anna Beispiel".
        choose(d, "cmbName2", QStringLiteral("Nachname"));
        choose(d, "cmbNumber", QStringLiteral("Kontakt"));
        QTest::mouseClick(d->findChild<QPushButton*>("cmdImport"), Qt::LeftButton);
        return d->result();
    });
    trigger("import");
    QCOMPARE(guessedNumber, QStringLiteral("(keine)"));
    // The expected rows show the leading 0 of "01701" replaced by 0049, giving "00491701".
    QCOMPARE(rowsOf(*m_window).mid(1), QStringList({"Anna Beispiel|00491701||", "Bernd Muster|00491713||"}));
}

// Numbers written without any prefix are taken for the country chosen in the column step.
void TestBulkImportUi::defaultCountryChosenInTheStep() {
    QTemporaryDir dir;
    const QString path =
        writeTestFile(dir, QStringLiteral("kontakte.csv"),
                      "Name;Telefon\r\nAnna;905-555-1234\r\nBernd;0170 7654321\r\nCarla;+43 664 1234567\r\n");
    QVERIFY(!path.isEmpty());
    QString offered;
    m_prompter->queuePath(path);
    m_prompter->queueDialog([&](QDialog* d) {
        d->show();
        offered = d->findChild<QComboBox*>("cmbCountry")->currentText();
        // Only numbers without any prefix take the chosen country: "905-555-1234" becomes
        // "0019055551234", while "0170 7654321" keeps 0049 and "+43 664 1234567" keeps 0043.
        choose(d, "cmbCountry", QStringLiteral("USA, Kanada (+1)"));
        QTest::mouseClick(d->findChild<QPushButton*>("cmdImport"), Qt::LeftButton);
        return d->result();
    });
    m_prompter->queueButton(QMessageBox::Ok); // the report
    trigger("import");
    QCOMPARE(offered, QStringLiteral("(keines)"));
    QCOMPARE(rowsOf(*m_window).mid(1),
             QStringList({"Anna|0019055551234||", "Bernd|00491707654321||", "Carla|00436641234567||"}));
}

void TestBulkImportUi::exportWritesSpreadsheetCsv() {
    // A semicolon, quotes and a euro sign in one entry exercise the CSV quoting and encoding.
    m_window->list().addEntry(QStringLiteral("Jörg; \"JM\""), QStringLiteral("0043664123"),
                              QStringLiteral("50 €"), QString());
    QTemporaryDir dir;
    // The path has no extension; the export writes "liste.csv", so the test opens that name.
    m_prompter->queuePath(dir.filePath(QStringLiteral("liste")));
    trigger("export");
    QFile f(dir.filePath(QStringLiteral("liste.csv")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file must match CsvWriter's encoding of the whole list, the pre-filled entry included,
    // and a successful export shows no message.
    QCOMPARE(f.readAll(), CsvWriter::encodeList(m_window->list().entries()));
    QVERIFY(m_prompter->messages().isEmpty());

    // An existing file is kept when the user says No.
    m_prompter->queuePath(dir.filePath(QStringLiteral("liste.csv")));
    // Answers the overwrite question for the existing file.
    m_prompter->queueButton(QMessageBox::No);
    m_window->list().addEntry(QStringLiteral("Neu"), QStringLiteral("0041791234567"), QString(), QString());
    trigger("export");
    // The handle is still open from the first read; rewinding rereads the file's current content.
    f.seek(0);
    QVERIFY(!f.readAll().contains("Neu"));
}

void TestBulkImportUi::previewWindowShowsFiguresAndMarksRefusals() {
    // 20000 entries with distinct numbers, enough that the totals are still being computed when
    // the window first shows.
    QList<MultiSmsEntry> entries;
    for (int i = 0; i < 20000; ++i)
        entries.append({i + 1, QStringLiteral("Kunde %1").arg(i),
                        QStringLiteral("0049170%1").arg(1000000 + i), QString(), QString()});
    // Row 1 loses its number, so it is refused and drawn with the red background checked below.
    entries[1].number.clear();
    SendOptions options;
    frmBulkPreview preview(entries, QStringLiteral("Grüße, %name%! 5 €"), options, 100, nullptr);
    preview.show();
    auto* view = preview.findChild<QTableView*>("tvPreview");
    auto* foot = preview.findChild<QLabel*>("lblTotals");
    // The rows are there before the totals are.
    QVERIFY(!preview.totalsComplete());
    QVERIFY(foot->text().startsWith(QStringLiteral("Wird berechnet")));
    QAbstractItemModel* m = view->model();
    QCOMPARE(m->rowCount(), 20000);
    QCOMPARE(m->index(0, BulkPreviewModel::ColText).data().toString(), QStringLiteral("Grüße, Kunde 0! 5 €"));
    QCOMPARE(m->index(0, BulkPreviewModel::ColSize).data().toInt(), 20);
    QCOMPARE(m->index(0, BulkPreviewModel::ColCredits).data().toInt(), 10);
    QCOMPARE(m->index(1, BulkPreviewModel::ColNote).data().toString(),
             BulkPreview::refusalText(BulkPreview::Refusal::NoNumber));
    QCOMPARE(m->index(1, BulkPreviewModel::ColCredits).data().toString(), QStringLiteral("-"));
    QCOMPARE(m->index(1, BulkPreviewModel::ColName).data(Qt::BackgroundRole).value<QColor>(),
             QColor(255, 192, 192));
    QVERIFY(!m->index(0, BulkPreviewModel::ColName).data(Qt::BackgroundRole).isValid());

    // Polls the event loop until the totals finish.
    QTRY_VERIFY(preview.totalsComplete());
    // 19999 sendable rows at 10 credits each give 199990 credits, far above the balance of 100
    // passed to the window, hence the warning.
    QCOMPARE(foot->text(),
             QStringLiteral("Gesamt: 199.990 Credits für 19.999 SMS an 19.999 Empfänger, 1 Eintrag "
                            "wird abgewiesen - Guthaben: 100 Credits - das Guthaben reicht nicht aus"));
    QVERIFY(foot->styleSheet().contains(QStringLiteral("#b00000")));
    QTest::mouseClick(preview.findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    // Cancel closes the preview as Rejected.
    QCOMPARE(preview.result(), int(QDialog::Rejected));
}

QTEST_MAIN(TestBulkImportUi)
#include "tst_bulkimport.moc"
