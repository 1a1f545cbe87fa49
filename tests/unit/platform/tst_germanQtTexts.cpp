#include "platform/base/QtGermanTexts.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// Qt's own dialogs speak German once the program has loaded Qt's translations: the file
// dialog's captions and the standard buttons of a message box.
class tst_germanQtTexts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void standardButtons_data();
    void standardButtons();
    void fileDialog();
};

void tst_germanQtTexts::initTestCase() {
    QVERIFY2(QtGermanTexts::install(*qApp), "qt6-translations-l10n fehlt: bash scripts/install-deps");
}

void tst_germanQtTexts::standardButtons_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << QStringLiteral("&Ja");
    QTest::newRow("No") << int(QMessageBox::No) << QStringLiteral("&Nein");
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << QStringLiteral("Abbrechen");
    QTest::newRow("Open") << int(QMessageBox::Open) << QStringLiteral("Öffnen");
    QTest::newRow("Save") << int(QMessageBox::Save) << QStringLiteral("Speichern");
}

void tst_germanQtTexts::standardButtons() {
    QFETCH(int, button);
    QFETCH(QString, text);
    QMessageBox box;
    box.setStandardButtons(QMessageBox::StandardButton(button));
    QCOMPARE(box.button(QMessageBox::StandardButton(button))->text(), text);
}

void tst_germanQtTexts::fileDialog() {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    QVERIFY2(texts.contains(QStringLiteral("Suchen in:")), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY2(texts.contains(QStringLiteral("Datei&name:")), qPrintable(texts.join(QLatin1Char('|'))));
    QStringList buttons;
    for (const QPushButton* b : dialog.findChildren<QPushButton*>())
        buttons << b->text();
    QVERIFY2(buttons.contains(QStringLiteral("&Öffnen")) || buttons.contains(QStringLiteral("Öffnen")),
             qPrintable(buttons.join(QLatin1Char('|'))));
    QVERIFY2(buttons.contains(QStringLiteral("Abbrechen")), qPrintable(buttons.join(QLatin1Char('|'))));
}

QTEST_MAIN(tst_germanQtTexts)
#include "tst_germanQtTexts.moc"
