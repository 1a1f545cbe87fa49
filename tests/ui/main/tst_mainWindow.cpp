/*
 * Drives the main window through its child widgets, found by object name; each test builds a fresh
 * window with MainFixture, then types into, clicks or reads named controls. Settings are written
 * through ToolRegistry before the window opens and read back after it acts or closes. Messages and
 * dialogs the window raises are recorded by a ScriptedPrompter, which can also script how a queued
 * dialog is answered. TestHooks::resetAll runs after every test function so hooks set by one test
 * don't carry into the next. Each data-driven test pairs a _data function that adds rows with a
 * test that fetches each row's columns.
 */
#include "common/ChildByName.h"
#include "common/MainFixture.h"
#include "common/ScriptedPrompter.h"
#include "common/TestHooks.h"
#include "controls/CTooltip.h"
#include "controls/LinkLabel.h"
#include "controls/ToolbarButton.h"
#include "platform/gui/Browser.h"
#include "ui/info/frmHelp.h"
#include "ui/main/OptionsBar.h"
#include "ui/main/SmsTextEdit.h"
#include "ui/main/frmMinimizeWarning.h"
#include "ui/main/frmSignaturen.h"
#include "ui/main/frmSplash.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// The main window driven by its control names, without a gateway: composition, checks,
// counters, options bar, signatures, session and tips.
class tst_mainWindow : public QObject {
    Q_OBJECT
private slots:
    // Loads the application resources once, before any test builds a window that needs its
    // pictures and icons.
    void initTestCase() { initVelmoraResources(); }
    // QtTest calls cleanup after every test function, including each data row, so hooks installed
    // by one case are undone before the next case starts.
    void cleanup() { TestHooks::resetAll(); }

    void controlsCarryTheirTexts_data();
    void controlsCarryTheirTexts();
    void windowSizes_data();
    void windowSizes();
    void toolRowButtonsHavePictures();
    void toolRowByKeyboard();
    void accessibleNames_data();
    void accessibleNames();
    void optionsBarForAccessibilityTools();
    void startsWithPrefixListAndEmptyFields();
    void numberCheckedWhileTyping_data();
    void numberCheckedWhileTyping();
    void leavingAnInvalidNumberKeepsTheFocus();
    void worldPrefixShowsHint();
    void inputCheckListsEveryComplaint();
    void historyEntryFillsPrefixAndNumber();
    void publicGraysPrivat();
    void placeholderButtonsReplaceSelection();
    void typingFilterRefusesFiveCharacters();
    void countersFollowText();
    void tooLongMessageBlocksSending();
    void costFollowsPrefixAndNumber();
    void optionsBarSwitchesAndSaves();
    void senderIdWithoutTextWarns();
    void signaturesLoadEditDelete();
    void signaturePopupEnablesBySelection();
    void sessionSavedAndRestored();
    void emptyTextDeletesLastText();
    void positionFallsBackToCentre();
    void firstStartIsCentred();
    void webButtonOpensHomepage();
    void dockedWindowFollowsMoves();
    void balloonTipFollowsMouse();
    void brandingFromOemInf();
    void hideHeaderStringsOnlyForLowerTrue_data();
    void hideHeaderStringsOnlyForLowerTrue();
};

// Each row names a control, the text it must show and an optional tool tip; an empty tip means the
// tip is not checked, as with tbSend compared to Label4.
void tst_mainWindow::controlsCarryTheirTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    // The row name doubles as the object name, and the text and tip go through fromUtf8 so umlauts
    // such as in "Empfängername" arrive intact.
    const auto row = [](const char* n, const char* t, const char* tip = "") {
        QTest::newRow(n) << QString::fromLatin1(n) << QString::fromUtf8(t) << QString::fromUtf8(tip);
    };
    row("lblHeader", "SMS versenden");
    row("lblHeaderInfo", "Die einfache, sichere und schnelle Methode eine SMS zu verschicken. Weltweit.");
    row("tbSend", "Senden", "Versendet die SMS");
    row("tbTerminversand", "Terminversand");
    // The leading space in " MultiSMS" and " Web" is part of the expected caption, so the
    // comparison keeps it exactly as written.
    row("tbMultiSMS", " MultiSMS", "Öffnet die MultiSMS Funktion");
    row("tbAdmin", " Web", "Öffnet die Velmora Webseite");
    row("tbOptions", "", "Einstellungen");
    row("tbHelp", "", "Hilfe");
    row("tbPhonebook", "", "Öffnet das Telefonbuch");
    row("Label4", "Empfängername");
    row("Label5", "Rufnummer");
    row("Label14", "Nummer im Telefonbuch speichern als");
    row("chkPrivat", "privat");
    row("chkPublic", "öffentlich");
    row("Label1", "Platzhalter");
    row("tbReplaceName", "%name%");
    row("tbReplaceFrei1", "%frei1%");
    row("tbReplaceFrei2", "%frei2%");
    row("Label15", "Nachricht");
    row("lblReuseText", "Klicken Sie hier um den Text der letzten SMS nochmals zu verwenden");
    row("Label2", "Sendeoptionen");
    row("Label17", "Signaturen");
    row("Label6", "Zeichen");
    row("Label9", "Anzahl SMS");
    row("Label3", "Credits pro SMS");
    row("Label20", "Zeichen");
    row("Label21", "Anzahl SMS");
    row("Label18", "SMS pro Nachricht");
    row("Label16", "Guthaben");
    row("lblBuyCredits", "Klicken Sie hier um neue Credits zu bestellen.");
    row("lblUpdate", "Es gibt eine neue Version. Zum Update bitte hier klicken.");
    row("txtNummer", "", "Geben Sie die Rufnummer ohne Vorwahl ein.");
}

void tst_mainWindow::controlsCarryTheirTexts() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    MainFixture fx;
    auto w = fx.openMain();
    // findChild searches recursively, so the control can sit at any depth inside nested layouts
    // and boxes.
    QWidget* c = w->findChild<QWidget*>(name);
    QVERIFY2(c, qPrintable(name));
    // Only labels, ToolbarButtons, check boxes and line edits are read; for any other widget type
    // shown stays empty and only an empty expected text passes.
    QString shown;
    if (auto* l = qobject_cast<QLabel*>(c))
        shown = l->text();
    else if (auto* b = qobject_cast<ToolbarButton*>(c))
        shown = b->Caption();
    else if (auto* cb = qobject_cast<QCheckBox*>(c))
        shown = cb->text();
    else if (auto* e = qobject_cast<QLineEdit*>(c))
        shown = e->text();
    QCOMPARE(shown, text);
    // Tool tips are compared only where the row gives one, so controls without a tip in the data
    // are never held to an empty tip.
    if (!toolTip.isEmpty())
        QCOMPARE(c->toolTip(), toolTip);
}

// Every button of the tool row shows a picture of its own, so none looks unfinished beside the others.
void tst_mainWindow::toolRowButtonsHavePictures() {
    MainFixture fx;
    auto w = fx.openMain();
    QWidget* row = w->findChild<QWidget*>(QStringLiteral("toolRow"));
    QVERIFY(row);
    const QList<ToolbarButton*> buttons = row->findChildren<ToolbarButton*>();
    // Seven is a lower bound, so more buttons in the row still pass as long as each one has a
    // picture.
    QVERIFY(buttons.size() >= 7);
    // Each button is compared against every earlier one, so n buttons give n(n-1)/2 image
    // comparisons, such as 21 for seven buttons.
    for (int i = 0; i < buttons.size(); ++i) {
        QVERIFY2(!buttons[i]->Picture().isNull(), qPrintable(buttons[i]->objectName()));
        for (int j = 0; j < i; ++j)
            QVERIFY2(buttons[i]->Picture().toImage() != buttons[j]->Picture().toImage(),
                     qPrintable(buttons[i]->objectName() + QLatin1Char('/') + buttons[j]->objectName()));
    }
}

// Each captioned button of the tool row has an Alt letter of its own, taken from its caption as
// it stands; Alt+G opens the journal, F1 the help.
void tst_mainWindow::toolRowByKeyboard() {
    MainFixture fx;
    auto w = fx.openMain();
    // Key clicks reach shortcuts only when the window is active, so activation is awaited with
    // QTRY_VERIFY before any key is sent.
    QApplication::setActiveWindow(w.get());
    QTRY_VERIFY(w->isActiveWindow());
    QSet<QChar> letters;
    for (ToolbarButton* b :
         w->findChild<QWidget*>(QStringLiteral("toolRow"))->findChildren<ToolbarButton*>()) {
        // Buttons with a blank or space-only caption, such as tbOptions and tbHelp, carry no Alt
        // letter and are skipped.
        if (b->Caption().trimmed().isEmpty())
            continue;
        QVERIFY2(b->Caption().contains(b->accessKey(), Qt::CaseInsensitive), qPrintable(b->objectName()));
        letters.insert(b->accessKey());
    }
    // The set removes duplicates, so five entries mean the captioned buttons use five different
    // letters; two buttons sharing a letter would shrink the count.
    QCOMPARE(letters.size(), 5);

    QTest::keyClick(w.get(), Qt::Key_G, Qt::AltModifier);
    QTRY_VERIFY(w->journalWindow() && w->journalWindow()->isVisible());
    // Opening the journal can take the activation away, so the main window is made active again
    // before F1 is pressed.
    QApplication::setActiveWindow(w.get());
    QTRY_VERIFY(w->isActiveWindow());
    QTest::keyClick(w.get(), Qt::Key_F1);
    // The help window is a separate top-level widget, so it is found by scanning all top-level
    // widgets for a visible frmHelp.
    const auto help = [] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (qobject_cast<frmHelp*>(t) && t->isVisible())
                return t;
        return static_cast<QWidget*>(nullptr);
    };
    QTRY_VERIFY(help());
    // Closing the help window keeps it from staying open after the test finishes.
    help()->close();
}

// Each window at about its designed size: larger only where its layout needs the room at the
// installed font, and no caption cut off.
void tst_mainWindow::windowSizes_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("designed");
    // The designed sizes are the floor; the test accepts a larger size only where the layout's
    // minimum or its height-for-width needs more room.
    QTest::newRow("main window") << "frmMain" << QSize(403, 460);
    QTest::newRow("signatures") << "frmSignaturen" << QSize(274, 183);
    QTest::newRow("minimise hint") << "frmMinimizeWarning" << QSize(338, 237);
    QTest::newRow("splash") << "frmSplash" << QSize(207, 137);
}

void tst_mainWindow::windowSizes() {
    QFETCH(QString, window);
    QFETCH(QSize, designed);
    MainFixture fx;
    std::unique_ptr<frmMain> main = fx.openMain();
    // frmSignaturen is built with a list widget as its first argument, so a local, empty one is
    // passed.
    QListWidget list;
    std::unique_ptr<QWidget> other;
    if (window == QLatin1String("frmSignaturen"))
        other = std::make_unique<frmSignaturen>(&list, main.get());
    else if (window == QLatin1String("frmMinimizeWarning"))
        other = std::make_unique<frmMinimizeWarning>();
    else if (window == QLatin1String("frmSplash"))
        other = std::make_unique<frmSplash>();
    // The main window itself is checked when no other window was built for the row, which is the
    // "frmMain" case.
    QWidget* w = other ? other.get() : main.get();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));

    QSize needed = designed;
    if (QLayout* l = w->layout()) {
        // expandedTo takes the larger of each dimension, so a 403 x 460 design whose layout needs
        // 420 x 450 is expected at 420 x 460.
        needed = needed.expandedTo(l->totalMinimumSize());
        // Wrapping content can need more height at the final width, so the height is raised to
        // what the layout reports for that width.
        if (l->hasHeightForWidth())
            needed.setHeight(qMax(needed.height(), l->totalHeightForWidth(needed.width())));
    }
    // Logs the real and designed size so a failing comparison shows both sets of numbers.
    qInfo("%s: %d x %d (designed %d x %d)", qPrintable(window), w->width(), w->height(), designed.width(),
          designed.height());
    QCOMPARE(w->size(), needed);
    QStringList cut;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        auto* label = qobject_cast<QLabel*>(c);
        auto* button = qobject_cast<QAbstractButton*>(c);
        const QString text = label ? label->text() : button ? button->text() : QString();
        // Word-wrapped labels may legitimately be narrower than their single-line size hint, and
        // hidden controls cannot show a cut caption, so both are skipped.
        if (text.isEmpty() || (label && label->wordWrap()) || !c->isVisibleTo(w))
            continue;
        const QRect inWindow(c->mapTo(w, QPoint(0, 0)), c->size());
        // A caption counts as cut if the control is narrower than its size hint or sticks out past
        // the window's rect.
        if (c->width() < c->sizeHint().width() || !w->rect().contains(inWindow))
            cut << c->objectName() + QLatin1Char('/') + text;
    }
    // The failure message lists every cut control as name/text, so a single run reports all of
    // them.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
}

// What a screen reader announces for the controls a user operates (caption, else the first
// line of the tool tip), and that the owner-drawn ones are buttons it can press.
void tst_mainWindow::accessibleNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName");
    // Each row pairs an object name with the exact name a screen reader must announce.
    const auto row = [](const char* n, const char* a) {
        QTest::newRow(n) << QString::fromLatin1(n) << QString::fromUtf8(a);
    };
    row("tbSend", "Senden");
    row("tbTerminversand", "Terminversand");
    // The caption " MultiSMS" is expected without its leading space, so the announced name is
    // trimmed.
    row("tbMultiSMS", "MultiSMS");
    row("tbAdmin", "Web");
    // tbOptions has no caption, so its accessible name must come from its tool tip,
    // "Einstellungen".
    row("tbOptions", "Einstellungen");
    row("tbHelp", "Hilfe");
    row("tbPhonebook", "Öffnet das Telefonbuch");
    row("tbAddSignature", "Neue Signatur");
    row("tbEditSignature", "Signatur bearbeiten");
    row("tbDeleteSignature", "Signatur löschen");
    row("tbReplaceName", "%name%");
    row("chkPrivat", "privat");
    row("chkPublic", "öffentlich");
}

void tst_mainWindow::accessibleNames() {
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);
    MainFixture fx;
    auto w = fx.openMain();
    QWidget* c = w->findChild<QWidget*>(name);
    QVERIFY2(c, qPrintable(name));
    // Asks Qt's accessibility layer for the interface a screen reader would use for this control.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), accessibleName);
    if (auto* b = qobject_cast<ToolbarButton*>(c)) {
        QCOMPARE(a->role(), QAccessible::Button);
        QAccessibleActionInterface* actions = a->actionInterface();
        QVERIFY(actions);
        // The press action must be offered exactly when the button is enabled; a disabled button
        // has to offer none.
        QCOMPARE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()), b->isEnabled());
        if (b->isEnabled()) {
            // Pressing through the interface is a click; "Senden" etc. would act, so only count.
            QObject::disconnect(b, &ToolbarButton::Click, nullptr, nullptr);
            QSignalSpy clicks(b, &ToolbarButton::Click);
            actions->doAction(QAccessibleActionInterface::pressAction());
            // One press through the interface must emit exactly one Click, the same as a mouse
            // click.
            QCOMPARE(clicks.size(), 1);
        }
    }
}

void tst_mainWindow::optionsBarForAccessibilityTools() {
    MainFixture fx;
    auto w = fx.openMain();
    auto* bar = w->findChild<OptionsBar*>(QStringLiteral("optionsBar"));
    QVERIFY(bar);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(a);
    // The bar's three panels are exposed as three accessible children, although the bar paints
    // them itself rather than using child widgets.
    QCOMPARE(a->childCount(), 3);
    const QStringList names = {"Absenderkennung", "Antwort", "Einlieferung"};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* panel = a->child(i);
        QVERIFY(panel);
        QCOMPARE(panel->text(QAccessible::Name), names.at(i));
        // Each panel reports the CheckBox role, and its checked state mirrors whether that key's
        // panel is drawn inset.
        QCOMPARE(panel->role(), QAccessible::CheckBox);
        // The parent and indexOfChild checks keep the tree consistent both ways, so tools walking
        // up or down reach the same panel.
        QCOMPARE(panel->parent(), a);
        QCOMPARE(a->indexOfChild(panel), i);
        QCOMPARE(bool(panel->state().checked), bar->isInset(bar->keys().at(i)));
    }
    // Toggled through the interface it acts as a click: the option flips and is saved.
    QAccessibleInterface* antwort = a->child(1);
    // The state is read first so the test passes whichever value the option starts with.
    const bool before = bar->isInset(QStringLiteral("antwort"));
    QSignalSpy clicked(bar, &OptionsBar::panelClicked);
    // The toggle action must reach the same path as a mouse click, so panelClicked fires once and
    // the inset state flips.
    antwort->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(bar->isInset(QStringLiteral("antwort")), !before);
    QCOMPARE(bool(antwort->state().checked), !before);
}

void tst_mainWindow::startsWithPrefixListAndEmptyFields() {
    MainFixture fx;
    auto w = fx.openMain();
    auto* prefix = child<QComboBox>(w.get(), "cmbVorwahl");
    // The prefix list has 32 entries and no preselection, so index -1 means the user must pick a
    // prefix first.
    QCOMPARE(prefix->count(), 32);
    QCOMPARE(prefix->currentIndex(), -1);
    // 0177 sits before 0176 at indexes 16 and 17, so the list keeps its own order rather than
    // sorting the entries.
    QCOMPARE(prefix->itemText(16), QStringLiteral("0177"));
    QCOMPARE(prefix->itemText(17), QStringLiteral("0176"));
    // Entries carry a key as item data apart from their visible text; index 3 holds "G1520".
    QCOMPARE(prefix->itemData(3).toString(), QStringLiteral("G1520"));
    // The last entry, index 31, is the worldwide choice that other tests select by index.
    QCOMPARE(prefix->itemText(31), QStringLiteral("Weltweit"));
    QVERIFY(!prefix->itemIcon(0).isNull());
    QCOMPARE(child<QLineEdit>(w.get(), "txtNummer")->text(), QString());
    QVERIFY(!frmMain::isMarked(child<QLineEdit>(w.get(), "txtNummer")));
    QCOMPARE(w->headerLine(), frmMain::builtInHeaderLine());
    // The private check box starts fully Checked, and the public one starts unchecked.
    QVERIFY(child<QCheckBox>(w.get(), "chkPrivat")->checkState() == Qt::Checked);
    QVERIFY(!child<QCheckBox>(w.get(), "chkPublic")->isChecked());
    // The placeholder, reuse and update boxes, as well as both header icons, start hidden and
    // appear only when something sets them.
    for (const char* hidden : {"boxVariablesToolbar", "boxPlatzhalter", "boxReuseLastSMS", "lblUpdate",
                               "picUpdate", "imgWarning", "imgInformation"})
        QVERIFY2(!child<QWidget>(w.get(), hidden)->isVisible(), hidden);
    // Not logged in: the stand-in answers -1.
    QCOMPARE(child<QLabel>(w.get(), "lblCredits")->text(), QStringLiteral("nicht angemeldet"));
    // Without a login the credits label shows a fixed text, is disabled, and the balance reads -1.
    QVERIFY(!child<QLabel>(w.get(), "lblCredits")->isEnabled());
    QCOMPARE(w->creditBalance(), -1);
    QVERIFY(!child<QWidget>(w.get(), "lblBuyCredits")->isVisible());
    // The cost field starts at 10 with no send option switched on; other tests add to it.
    QCOMPARE(child<QLineEdit>(w.get(), "txtKostenProSMS")->text(), QStringLiteral("10"));
}

void tst_mainWindow::numberCheckedWhileTyping_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("marked");
    // The two warnings a number can raise in the header line, depending on the chosen prefix.
    const QString digits = QStringLiteral("Die Rufnummer darf nur aus Ziffern bestehen.");
    const QString doubleZero =
        QStringLiteral("Die Nummer muss mit der internationalen Vorwahl '00' beginnen.");
    // With the worldwide prefix a single "0" gives no warning yet, because it can still become
    // "00"; "01" already cannot, so it warns and marks the field.
    QTest::newRow("world one char") << "W"
                                    << "0" << QString() << false;
    QTest::newRow("world 01") << "W"
                              << "01" << doubleZero << true;
    QTest::newRow("world full") << "W"
                                << "0033612345678" << QString() << false;
    QTest::newRow("letters") << "G170"
                             << "12a" << digits << true;
    QTest::newRow("digits") << "G170"
                            << "1234567" << QString() << false;
    // "1" followed by a backspace leaves an empty field, which still shows the digits-only warning
    // rather than clearing it.
    QTest::newRow("emptied") << "G170"
                             << "1\b" << digits << true;
}

void tst_mainWindow::numberCheckedWhileTyping() {
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    QFETCH(bool, marked);
    MainFixture fx;
    auto w = fx.openMain();
    auto* prefix = child<QComboBox>(w.get(), "cmbVorwahl");
    // findData looks the row up by its key, such as "W" or "G170", so the row works without
    // knowing the key's index.
    prefix->setCurrentIndex(prefix->findData(key));
    auto* number = child<QLineEdit>(w.get(), "txtNummer");
    // Characters are typed one at a time so the check runs after each key; '\b' stands for a
    // Backspace press.
    for (QChar c : typed) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(number, Qt::Key_Backspace);
        else
            QTest::keyClicks(number, QString(c));
    }
    // Without a warning the header falls back to the window's built-in line, so both outcomes are
    // compared against an exact text.
    QCOMPARE(w->headerLine(), warning.isEmpty() ? frmMain::builtInHeaderLine() : warning);
    QCOMPARE(child<QWidget>(w.get(), "imgWarning")->isVisible(), !warning.isEmpty());
    QCOMPARE(frmMain::isMarked(number), marked);
}

void tst_mainWindow::leavingAnInvalidNumberKeepsTheFocus() {
    MainFixture fx;
    auto w = fx.openMain();
    QApplication::setActiveWindow(w.get());
    auto* number = child<QLineEdit>(w.get(), "txtNummer");
    auto* name = child<QComboBox>(w.get(), "cmbName");
    number->setFocus();
    QTest::keyClicks(number, QStringLiteral("12a"));
    // Tab focus to the name box triggers the check on leaving; with "12a" invalid the focus must
    // come back to the number field.
    name->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(number->hasFocus());

    // After the backspace the field holds "12", which is valid, so leaving it must now keep the
    // focus on the name box.
    QTest::keyClick(number, Qt::Key_Backspace);
    name->setFocus(Qt::TabFocusReason);
    // Leaving queues the return of the focus; a call queued the same way after it runs later.
    bool queuedAfter = false;
    // A zero timer is queued after the focus-return call, so once it has run any queued return
    // would already have happened.
    QTimer::singleShot(0, w.get(), [&queuedAfter] { queuedAfter = true; });
    QTRY_VERIFY(queuedAfter);
    // cmbName is editable, so the focus may rest on its inner line edit instead of the combo box
    // itself.
    QVERIFY(name->hasFocus() || name->lineEdit()->hasFocus());
}

void tst_mainWindow::worldPrefixShowsHint() {
    MainFixture fx;
    auto w = fx.openMain();
    auto* prefix = child<QComboBox>(w.get(), "cmbVorwahl");
    const QString hint =
        QStringLiteral("Bitte geben sie die Rufnummer inklusive der internationalen Vorwahl ein.");
    prefix->setCurrentIndex(31);
    // setCurrentIndex doesn't emit activated, which Qt only sends on user choice, so the signal is
    // emitted by hand to run the window's handler.
    emit prefix->activated(31);
    QCOMPARE(w->headerLine(), hint);
    QVERIFY(child<QWidget>(w.get(), "imgInformation")->isVisible());
    // The hint is also set as the number field's tool tip while the worldwide prefix is selected.
    QCOMPARE(child<QLineEdit>(w.get(), "txtNummer")->toolTip(), hint);

    prefix->setCurrentIndex(0);
    emit prefix->activated(0);
    QVERIFY(!child<QWidget>(w.get(), "imgInformation")->isVisible());
    QCOMPARE(w->headerLine(), hint); // the text stays until the next clear
    // Choosing a normal prefix puts back the field's default tool tip, even though the header text
    // stays.
    QCOMPARE(child<QLineEdit>(w.get(), "txtNummer")->toolTip(),
             QStringLiteral("Geben Sie die Rufnummer ohne Vorwahl ein."));
}

void tst_mainWindow::inputCheckListsEveryComplaint() {
    MainFixture fx;
    auto w = fx.openMain();
    ScriptedPrompter prompter;
    // sendAction with every field empty must collect all complaints into a single message, not one
    // box per field.
    w->sendAction();
    QCOMPARE(prompter.messages().size(), 1);
    const auto m = prompter.messages().first();
    QCOMPARE(m.icon, Prompter::Icon::Warning);
    QCOMPARE(m.title, QStringLiteral("Velmora"));
    // The complaints follow the field order, prefix, number and text, each on its own line, with
    // CR LF line ends.
    QCOMPARE(m.text, QStringLiteral("Bitte korrigieren Sie die rot markierten Felder.\r\n\r\n"
                                    "  - Bitte wählen Sie eine Vorwahl aus.\r\n"
                                    "  - Bitte geben Sie eine Rufnummer an.\r\n"
                                    "  - Bitte geben Sie eine Nachricht ein.\r\n"));
    QCOMPARE(w->headerLine(), QStringLiteral("Bitte korrigieren Sie die rot markierten Felder."));
    for (const char* marked : {"cmbVorwahl", "txtNummer", "txtSMS"})
        QVERIFY2(frmMain::isMarked(child<QWidget>(w.get(), marked)), marked);
    // The recipient name is not checked on sending, so cmbName stays unmarked.
    QVERIFY(!frmMain::isMarked(child<QWidget>(w.get(), "cmbName")));
}

void tst_mainWindow::historyEntryFillsPrefixAndNumber() {
    MainFixture fx;
    // History entries are stored as "name;prefix-number" under numbered values; they are written
    // before the window opens so it loads them.
    ToolRegistry::setValue(QString::fromLatin1(ToolRegistry::kMruKey), QStringLiteral("1"),
                           QStringLiteral("Max;V172-5551234"));
    ToolRegistry::setValue(QString::fromLatin1(ToolRegistry::kMruKey), QStringLiteral("2"),
                           QStringLiteral("Anna Beispiel;G170-1234567"));
    auto w = fx.openMain();
    auto* name = child<QComboBox>(w.get(), "cmbName");
    // Values "1" and "2" become items 0 and 1, so Anna's entry appears at index 1.
    QCOMPARE(name->count(), 2);
    QCOMPARE(name->itemText(1), QStringLiteral("Anna Beispiel"));
    QVERIFY(!name->itemIcon(0).isNull());
    name->setCurrentIndex(0);
    // Emitting activated runs the same handler as choosing the entry, which splits it into name,
    // prefix and number.
    emit name->activated(0);
    QCOMPARE(w->recipientName(), QStringLiteral("Max"));
    // The entry holds "V172", while the prefix key read back from the window is "G172".
    QCOMPARE(w->chosenPrefixKey(), QStringLiteral("G172"));
    QCOMPARE(w->numberText(), QStringLiteral("5551234"));
}

void tst_mainWindow::publicGraysPrivat() {
    MainFixture fx;
    auto w = fx.openMain();
    auto* privat = child<QCheckBox>(w.get(), "chkPrivat");
    auto* pub = child<QCheckBox>(w.get(), "chkPublic");
    // Starting unchecked shows that clicking public sets privat to a fixed state, whatever it held
    // before.
    privat->setCheckState(Qt::Unchecked);
    QTest::mouseClick(pub, Qt::LeftButton);
    // With public on, privat is grayed as PartiallyChecked and disabled; turning public off again
    // sets it to Checked and enables it.
    QCOMPARE(privat->checkState(), Qt::PartiallyChecked);
    QVERIFY(!privat->isEnabled());
    QTest::mouseClick(pub, Qt::LeftButton);
    QCOMPARE(privat->checkState(), Qt::Checked);
    QVERIFY(privat->isEnabled());
    // The user's clicks only toggle it, before and after the program grayed it.
    for (const Qt::CheckState expected : {Qt::Unchecked, Qt::Checked, Qt::Unchecked, Qt::Checked}) {
        // The click is aimed at x 8, mid height, so it lands on the check box indicator itself.
        QTest::mouseClick(privat, Qt::LeftButton, {}, QPoint(8, privat->height() / 2));
        QCOMPARE(privat->checkState(), expected);
    }
}

void tst_mainWindow::placeholderButtonsReplaceSelection() {
    MainFixture fx;
    auto w = fx.openMain();
    auto* sms = child<SmsTextEdit>(w.get(), "txtSMS");
    sms->setText(QStringLiteral("Hallo Welt"));
    QTextCursor c = sms->textCursor();
    // The cursor selects positions 6 to 10, which is "Welt" in "Hallo Welt".
    c.setPosition(6);
    c.setPosition(10, QTextCursor::KeepAnchor);
    sms->setTextCursor(c);
    // The placeholder buttons are only visible in MultiSMS mode, so the mode is switched on before
    // they are clicked.
    w->enterMultiSMS();
    auto* name = child<ToolbarButton>(w.get(), "tbReplaceName");
    QVERIFY(name->isVisible());
    QTest::mouseClick(name, Qt::LeftButton);
    // The button replaces the selection with the placeholder and a trailing space: "Hallo " plus
    // "%name% ".
    QCOMPARE(w->smsText(), QStringLiteral("Hallo %name% "));
    // With nothing selected now, the next placeholder is inserted at the caret after the previous
    // one.
    QTest::mouseClick(child<ToolbarButton>(w.get(), "tbReplaceFrei2"), Qt::LeftButton);
    QCOMPARE(w->smsText(), QStringLiteral("Hallo %name% %frei2% "));
    w->disableMultiSMS();
    QVERIFY(!child<QWidget>(w.get(), "boxVariablesToolbar")->isVisible());
}

void tst_mainWindow::typingFilterRefusesFiveCharacters() {
    MainFixture fx;
    auto w = fx.openMain();
    auto* sms = child<SmsTextEdit>(w.get(), "txtSMS");
    sms->setFocus();
    // Typing drops the five characters ' " ` ´ and backslash, so "a'b\"c`d´e\\f" arrives as
    // "abcdef".
    QTest::keyClicks(sms, QString::fromUtf8("a'b\"c`d´e\\f"));
    QCOMPARE(w->smsText(), QStringLiteral("abcdef"));
    QApplication::clipboard()->setText(QString::fromUtf8("'\"`´\\"));
    // Pasting goes around the typing filter, so all five characters from the clipboard end up in
    // the text.
    sms->paste();
    QCOMPARE(w->smsText(), QString::fromUtf8("abcdef'\"`´\\"));
}

void tst_mainWindow::countersFollowText() {
    MainFixture fx;
    auto w = fx.openMain();
    auto* sms = child<SmsTextEdit>(w.get(), "txtSMS");
    sms->setFocus();
    // 160 characters is the point where the message still fits into one SMS.
    QTest::keyClicks(sms, QString(160, QLatin1Char('x')));
    QCOMPARE(child<QLineEdit>(w.get(), "txtZeichen")->text(), QStringLiteral("160"));
    QCOMPARE(child<QLineEdit>(w.get(), "txtAnzahlSMS")->text(), QStringLiteral("1"));
    QTest::keyClick(sms, Qt::Key_Return);
    // Return adds a CR LF pair, so the count becomes 162 and the message needs two SMS.
    QCOMPARE(child<QLineEdit>(w.get(), "txtZeichen")->text(), QStringLiteral("162")); // CR LF
    QCOMPARE(child<QLineEdit>(w.get(), "txtAnzahlSMS")->text(), QStringLiteral("2"));
    // 80 euro signs count as 160, so each one counts as two characters.
    w->setSmsText(QString(80, QChar(0x20AC)));
    QCOMPARE(child<QLineEdit>(w.get(), "txtZeichen")->text(), QStringLiteral("160"));
}

void tst_mainWindow::tooLongMessageBlocksSending() {
    MainFixture fx;
    auto w = fx.openMain();
    auto* sms = child<SmsTextEdit>(w.get(), "txtSMS");
    // 1498 characters plus one quote counts as 1500, since each quote counts as two, and stays
    // sendable.
    w->setSmsText(QString(1498, QLatin1Char('x')) + QStringLiteral("\""));
    QVERIFY(child<ToolbarButton>(w.get(), "tbSend")->isEnabled());
    // 1497 plus two quotes counts 1497 + 4 = 1501, one over the limit, which disables Senden and
    // marks the field.
    w->setSmsText(QString(1497, QLatin1Char('x')) + QStringLiteral("\"\""));
    QCOMPARE(child<QLineEdit>(w.get(), "txtZeichen")->text(), QStringLiteral("1501"));
    QVERIFY(!child<ToolbarButton>(w.get(), "tbSend")->isEnabled());
    QVERIFY(frmMain::isMarked(sms));
    QCOMPARE(w->headerLine(), QStringLiteral("Eine SMS darf maximal 1500 Zeichen groß sein!"));
    // The field takes no more than 1500 characters, however they arrive.
    w->setSmsText(QString(1600, QLatin1Char('y')));
    QCOMPARE(w->smsText().size(), 1500);
    sms->setFocus();
    sms->moveCursor(QTextCursor::End);
    // With the field full, a key typed at the end is refused and the length stays at 1500.
    QTest::keyClicks(sms, QStringLiteral("z"));
    QCOMPARE(w->smsText().size(), 1500);
}

void tst_mainWindow::costFollowsPrefixAndNumber() {
    MainFixture fx;
    auto w = fx.openMain();
    auto* cost = child<QLineEdit>(w.get(), "txtKostenProSMS");
    // Turning on the reply option through the settings object has no visible effect until
    // setOptionsBar reloads the bar and the cost.
    mOptionen::instance().setIsAntwortEnabled(true);
    w->setOptionsBar();
    // The reply option raises the cost from 10 to 11.
    QCOMPARE(cost->text(), QStringLiteral("11"));
    // With the worldwide prefix the cost follows the typed number: this number gives 19, the next
    // one 11.
    w->setRecipient(QString(), QStringLiteral("W"), QStringLiteral("00491701234567"));
    QCOMPARE(cost->text(), QStringLiteral("19"));
    w->setRecipient(QString(), QStringLiteral("W"), QStringLiteral("0033612345678"));
    QCOMPARE(cost->text(), QStringLiteral("11"));
}

void tst_mainWindow::optionsBarSwitchesAndSaves() {
    MainFixture fx;
    // A sender ID text is set first, so switching on the sender option doesn't raise the
    // empty-text warning.
    mOptionen::instance().setAbsenderkennung(QStringLiteral("Praxis"));
    auto w = fx.openMain();
    auto* bar = child<OptionsBar>(w.get(), "optionsBar");
    auto* cost = child<QLineEdit>(w.get(), "txtKostenProSMS");
    // Clicks land at the centre of a panel's drawn rect, because the bar paints its panels itself.
    const auto click = [bar](const char* key) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->panelRect(QLatin1String(key)).center());
    };
    // The application key under which options are saved; each click is checked there right away.
    const QString app = QString::fromLatin1(ToolRegistry::kAppKey);

    click("antwort");
    QVERIFY(bar->isInset(QStringLiteral("antwort")));
    QCOMPARE(cost->text(), QStringLiteral("11"));
    // Each click saves its option at once, so the stored value changes with the visible state.
    QCOMPARE(ToolRegistry::getValue(app, QStringLiteral("isAntwortEnabled")), QStringLiteral("true"));

    click("absender");
    QVERIFY(bar->isInset(QStringLiteral("absender")));
    // Switching on the sender ID turns off the reply option, so the two are never on together.
    QVERIFY(!bar->isInset(QStringLiteral("antwort")));
    // The cost is 14 with the sender ID, and the reply option's 11 no longer applies.
    QCOMPARE(cost->text(), QStringLiteral("14"));
    QCOMPARE(ToolRegistry::getValue(app, QStringLiteral("isAntwortEnabled")), QStringLiteral("false"));
    QCOMPARE(ToolRegistry::getValue(app, QStringLiteral("isAbsenderkennung")), QStringLiteral("true"));

    click("einlieferung");
    QCOMPARE(ToolRegistry::getValue(app, QStringLiteral("isControlEmail")), QStringLiteral("true"));
    // Delivery report toggles on each click and leaves the cost unchanged at 14.
    click("einlieferung");
    QCOMPARE(ToolRegistry::getValue(app, QStringLiteral("isControlEmail")), QStringLiteral("false"));
    QCOMPARE(cost->text(), QStringLiteral("14"));
}

void tst_mainWindow::senderIdWithoutTextWarns() {
    MainFixture fx;
    auto w = fx.openMain();
    ScriptedPrompter prompter;
    auto* bar = child<OptionsBar>(w.get(), "optionsBar");
    // No sender ID text was set, so switching the option on must warn once.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->panelRect(QStringLiteral("absender")).center());
    QCOMPARE(prompter.messages().size(), 1);
    QCOMPARE(prompter.messages().first().text, QStringLiteral("Sie haben keine Absenderkennung eingegeben."));
    QCOMPARE(prompter.messages().first().icon, Prompter::Icon::Warning);
    // The option stays switched on after the warning; the user is only told the text is missing.
    QVERIFY(mOptionen::instance().isAbsenderkennung()); // the flag stays on
}

void tst_mainWindow::signaturesLoadEditDelete() {
    MainFixture fx;
    const QString key = QString::fromLatin1(ToolRegistry::kSignaturenKey);
    // The count value says 3 while five entries exist, so only the first three are loaded.
    ToolRegistry::setValue(key, QStringLiteral("count"), QStringLiteral("3"));
    for (int i = 1; i <= 5; ++i)
        ToolRegistry::setValue(key, QString::number(i), QStringLiteral("Sig %1").arg(i));
    auto w = fx.openMain();
    auto* list = child<QListWidget>(w.get(), "lvSignaturen");
    QCOMPARE(list->count(), 3);

    // Double click inserts the text at the caret.
    w->setSmsText(QStringLiteral("Gruss "));
    list->setCurrentRow(2);
    // A double click inserts the selected signature at the caret, after the existing "Gruss ".
    emit list->itemDoubleClicked(list->item(2));
    QCOMPARE(w->smsText(), QStringLiteral("Gruss Sig 3"));

    // Delete the second: saved at once, old "3" stays.
    list->setCurrentRow(1);
    // Deleting row 1 moves the later entries down and saves at once, lowering the count to 2.
    QTest::mouseClick(child<ToolbarButton>(w.get(), "tbDeleteSignature"), Qt::LeftButton);
    QCOMPARE(ToolRegistry::getValue(key, QStringLiteral("count")), QStringLiteral("2"));
    QCOMPARE(ToolRegistry::getValue(key, QStringLiteral("2")), QStringLiteral("Sig 3"));
    // The old value "3" is not removed, so it still holds "Sig 3"; the count alone bounds what is
    // read.
    QCOMPARE(ToolRegistry::getValue(key, QStringLiteral("3")), QStringLiteral("Sig 3"));

    // Edit through the window: text with a line break, counter counts it as two.
    ScriptedPrompter prompter;
    QString counted;
    // The queued callback handles the next dialog: it sets the text, reads the counter and saves,
    // returning the dialog's result.
    prompter.queueDialog([&counted](QDialog* d) {
        auto* text = d->findChild<QPlainTextEdit*>(QStringLiteral("txtSignatur"));
        text->setPlainText(QStringLiteral("Mit Gruss\nPraxis"));
        counted = d->findChild<QLineEdit*>(QStringLiteral("txtZeichen"))->text();
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
        return d->result();
    });
    list->setCurrentRow(0);
    QTest::mouseClick(child<ToolbarButton>(w.get(), "tbEditSignature"), Qt::LeftButton);
    QCOMPARE(prompter.records().size(), 1);
    QCOMPARE(prompter.records().first().title, QStringLiteral("Signaturen verwalten"));
    // "Mit Gruss" has 9 characters and "Praxis" 6; the line break counts as two, so the counter
    // shows 17.
    QCOMPARE(counted, QStringLiteral("17"));
    // The line break is stored as CR LF, even though the editor text used a bare newline.
    QCOMPARE(ToolRegistry::getValue(key, QStringLiteral("1")), QStringLiteral("Mit Gruss\r\nPraxis"));

    // New one appended; closing without saving changes nothing.
    prompter.queueDialog([](QDialog* d) {
        d->findChild<QPlainTextEdit*>(QStringLiteral("txtSignatur"))->setPlainText(QStringLiteral("Neu"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
        return d->result();
    });
    QTest::mouseClick(child<ToolbarButton>(w.get(), "tbAddSignature"), Qt::LeftButton);
    prompter.queueDialog([](QDialog* d) {
        d->findChild<QPlainTextEdit*>(QStringLiteral("txtSignatur"))
            ->setPlainText(QStringLiteral("Verworfen"));
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(child<ToolbarButton>(w.get(), "tbAddSignature"), Qt::LeftButton);
    // Only the saved signature was added, so the list has three rows again and "Neu" is stored as
    // entry 3.
    QCOMPARE(list->count(), 3);
    QCOMPARE(ToolRegistry::getValue(key, QStringLiteral("count")), QStringLiteral("3"));
    QCOMPARE(ToolRegistry::getValue(key, QStringLiteral("3")), QStringLiteral("Neu"));

    // Editing without a selection opens nothing.
    list->clearSelection();
    // Both clearing the selection and setting the row to -1 leave no current item, so the edit
    // button has nothing to edit.
    list->setCurrentRow(-1);
    const int before = prompter.records().size();
    QTest::mouseClick(child<ToolbarButton>(w.get(), "tbEditSignature"), Qt::LeftButton);
    // The record count is unchanged, which shows that no dialog was opened.
    QCOMPARE(prompter.records().size(), before);
}

void tst_mainWindow::signaturePopupEnablesBySelection() {
    MainFixture fx;
    const QString key = QString::fromLatin1(ToolRegistry::kSignaturenKey);
    ToolRegistry::setValue(key, QStringLiteral("count"), QStringLiteral("1"));
    ToolRegistry::setValue(key, QStringLiteral("1"), QStringLiteral("Sig"));
    auto w = fx.openMain();
    auto* list = child<QListWidget>(w.get(), "lvSignaturen");
    auto* menu = child<QMenu>(w.get(), "mnuSigPopup");
    // Each action becomes its text followed by "+" if enabled or "0" if disabled, and a separator
    // becomes "-".
    const auto enabledStates = [menu] {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "+" : "0"));
        return out;
    };
    // The context menu is asked for with nothing selected: only "Neue Signatur" may be enabled.
    emit list->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(enabledStates(),
             QStringList({QStringLiteral("Neue Signatur+"), QStringLiteral("Signatur bearbeiten0"),
                          QStringLiteral("-"), QStringLiteral("Signatur löschen0")}));
    // The popup is hidden before it is opened again, so the second request starts from a closed
    // menu.
    menu->hide();
    list->setCurrentRow(0);
    emit list->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(enabledStates(),
             QStringList({QStringLiteral("Neue Signatur+"), QStringLiteral("Signatur bearbeiten+"),
                          QStringLiteral("-"), QStringLiteral("Signatur löschen+")}));
    menu->hide();
}

void tst_mainWindow::sessionSavedAndRestored() {
    MainFixture fx;
    const QString app = QString::fromLatin1(ToolRegistry::kAppKey);
    {
        auto w = fx.openMain();
        w->setRecipient(QStringLiteral("Anna"), QStringLiteral("A664"), QStringLiteral("1234567"));
        w->setSmsText(QStringLiteral("Bis morgen\r\nAnna"));
        w->move(150, 90);
        w->close();
    }
    QCOMPARE(ToolRegistry::getValue(app, QStringLiteral("lastPrefix")), QStringLiteral("A664"));
    QCOMPARE(ToolRegistry::getValue(app, QStringLiteral("lastNumber")), QStringLiteral("1234567"));
    QCOMPARE(ToolRegistry::getValue(app, QStringLiteral("lastText")), QStringLiteral("Bis morgen\r\nAnna"));
    // The position is saved fifteen times larger: 150 becomes 2250 and 90 becomes 1350.
    QCOMPARE(ToolRegistry::getValue(app, QStringLiteral("x")), QStringLiteral("2250"));
    QCOMPARE(ToolRegistry::getValue(app, QStringLiteral("y")), QStringLiteral("1350"));

    // The singletons are reset so the second window reads the saved session from the registry, not
    // from state cached in memory.
    MainFixture::resetSingletons();
    auto w = fx.openMain();
    QCOMPARE(w->chosenPrefixKey(), QStringLiteral("A664"));
    QCOMPARE(w->numberText(), QStringLiteral("1234567"));
    QCOMPARE(w->smsText(), QStringLiteral("Bis morgen\r\nAnna"));
    // The recipient name is not part of the session, so it comes back empty.
    QCOMPARE(w->recipientName(), QString());
    QCOMPARE(w->pos(), QPoint(150, 90));
    // "Bis morgen\r\nAnna" has 10 + 2 + 4 = 16 characters, so the counter is filled from the
    // restored text.
    QCOMPARE(child<QLineEdit>(w.get(), "txtZeichen")->text(), QStringLiteral("16"));
}

void tst_mainWindow::emptyTextDeletesLastText() {
    MainFixture fx;
    const QString app = QString::fromLatin1(ToolRegistry::kAppKey);
    ToolRegistry::setValue(app, QStringLiteral("lastText"), QStringLiteral("alt"));
    ToolRegistry::setValue(app, QStringLiteral("lastPrefix"), QStringLiteral("G170"));
    auto w = fx.openMain();
    w->setSmsText(QString());
    child<QComboBox>(w.get(), "cmbVorwahl")->setCurrentIndex(-1);
    w->close();
    // An empty text removes the lastText value instead of storing an empty string.
    QVERIFY(!ToolRegistry::valueNames(app).contains(QStringLiteral("lastText")));
    // No prefix chosen: the old one stays.
    QCOMPARE(ToolRegistry::getValue(app, QStringLiteral("lastPrefix")), QStringLiteral("G170"));
}

void tst_mainWindow::positionFallsBackToCentre() {
    MainFixture fx;
    const QString app = QString::fromLatin1(ToolRegistry::kAppKey);
    // An x of -300 is off the screen, so the saved position is dropped and the window is centred
    // horizontally.
    ToolRegistry::setValue(app, QStringLiteral("x"), QStringLiteral("-300"));
    ToolRegistry::setValue(app, QStringLiteral("y"), QStringLiteral("0"));
    auto w = fx.openMain();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Placed before its first show, when the frame's width is not yet known.
    QVERIFY2(
        qAbs(w->frameGeometry().center().x() - screen.center().x()) <= 4,
        qPrintable(QStringLiteral("%1 %2").arg(w->frameGeometry().center().x()).arg(screen.center().x())));
    // The y value of 0 is kept as saved.
    QCOMPARE(w->pos().y(), 0);
}

// A first start has no position: the window is centred at the size it is shown with.
void tst_mainWindow::firstStartIsCentred() {
    MainFixture fx;
    auto w = fx.openMain();
    // The window is centred when it is shown, so the check waits until it is visible.
    QTRY_VERIFY(w->isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint offCentre = w->frameGeometry().center() - screen.center();
    // Both axes must be within 1 px of the centre of the available screen area.
    QVERIFY2(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1,
             qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
}

void tst_mainWindow::webButtonOpensHomepage() {
    MainFixture fx;
    auto w = fx.openMain();
    ScriptedPrompter prompter;
    QStringList opened;
    bool works = true;
    // The hook replaces opening a real browser; it records each URL and returns works as the
    // result of the open.
    tools::setBrowserOpenerForTests([&](const QString& url) {
        opened << url;
        return works;
    });
    QTest::mouseClick(child<ToolbarButton>(w.get(), "tbAdmin"), Qt::LeftButton);
    QCOMPARE(opened, QStringList{mUrls::instance().Homepage()});
    // A successful open shows no message.
    QVERIFY(prompter.messages().isEmpty());
    works = false;
    QTest::mouseClick(child<ToolbarButton>(w.get(), "tbAdmin"), Qt::LeftButton);
    // The hook is removed before the checks, so a failing QCOMPARE, which returns at once, doesn't
    // leave it installed.
    tools::setBrowserOpenerForTests({});
    QCOMPARE(prompter.messages().size(), 1);
    QCOMPARE(prompter.messages().first().icon, Prompter::Icon::Critical);
    // A failed open shows a critical message that names the homepage so the user can open it by
    // hand.
    QCOMPARE(prompter.messages().first().text,
             QStringLiteral(
                 "Der Webbrowser konnte nicht geöffnet werden.\r\nUm zum Webinterface zu gelangen öffnen "
                 "Sie bitte ") +
                 mUrls::instance().Homepage() + QStringLiteral("."));
}

void tst_mainWindow::dockedWindowFollowsMoves() {
    MainFixture fx;
    auto w = fx.openMain();
    QWidget side;
    side.resize(250, 100);
    // dockRight attaches the side window to the right edge and gives it the main window's height,
    // keeping its width of 250.
    w->dockRight(&side);
    side.show();
    QCOMPARE(side.height(), w->height());
    w->move(120, 80);
    // After a move the side window sits one pixel right of the frame's right edge, at the same
    // top.
    QCOMPARE(side.pos(), QPoint(w->frameGeometry().right() + 1, w->frameGeometry().top()));
    QCOMPARE(side.width(), 250);
    w->undock(&side);
    w->move(300, 200);
    // After undock the side window stays where it was, so moving the main window right leaves it
    // to the left of the frame edge.
    QVERIFY(side.pos().x() < w->frameGeometry().right());
}

void tst_mainWindow::balloonTipFollowsMouse() {
    MainFixture fx;
    auto w = fx.openMain();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Moves through the window system, as a real pointer does.
    const auto moveOver = [&w](const char* name, QPoint at = QPoint(3, 3)) {
        QWidget* target = child<QWidget>(w.get(), name);
        QTest::mouseMove(w->windowHandle(), target->mapTo(w.get(), at));
    };
    QVERIFY(w->balloon());
    QCOMPARE(w->balloon()->Style(), 1);
    QCOMPARE(w->balloon()->Icon(), 1);
    // Hovering over the credits label shows its tip titled "Guthaben", owned by the main window.
    moveOver("lblCredits");
    QTRY_VERIFY(w->isTipShown());
    QCOMPARE(w->balloon()->Title(), QStringLiteral("Guthaben"));
    QCOMPARE(w->balloon()->owner(), w.get());
    // Moving straight on to another listed control keeps the first tip.
    moveOver("chkPublic");
    QCOMPARE(w->balloon()->Title(), QStringLiteral("Guthaben"));
    // The bare surface ends it; the next control gets its own.
    moveOver("surface", QPoint(2, 2));
    QTRY_VERIFY(!w->isTipShown());
    QVERIFY(!w->balloon()->tipWindow());
    moveOver("chkPublic");
    QTRY_VERIFY(w->isTipShown());
    QCOMPARE(w->balloon()->Title(), QStringLiteral("Öffentliches Telefonbuch"));
    // The public check box owns its own tip, so the owner is that control and not the main window.
    QCOMPARE(w->balloon()->owner(), child<QWidget>(w.get(), "chkPublic"));
    // Resting on it shows the balloon after the delay.
    w->balloon()->tipWindow();
    QTRY_VERIFY(w->balloon()->isTipVisible());
}

void tst_mainWindow::brandingFromOemInf() {
    // The fixture takes an ini text with strings, colours and a header image name for the
    // branding.
    MainFixture fx(
        QStringLiteral("[Strings]\r\nProductName=Kurznachricht Pro\r\nCopyright=2025 Beispiel GmbH\r\n"
                       "[Colors]\r\nHeader=&H000000FF\r\nBackground=&H00E0F0FF\r\n"
                       "[Images]\r\nHeader=kopf.png\r\n"));
    // The header image is a 40 x 10 picture saved into the fixture folder, so the window can load
    // it by its file name.
    QImage pic(40, 10, QImage::Format_RGB32);
    pic.fill(Qt::green);
    QVERIFY(pic.save(fx.dir.filePath(QStringLiteral("kopf.png"))));
    auto w = fx.openMain();
    QCOMPARE(w->windowTitle(), QStringLiteral("Kurznachricht Pro"));
    QCOMPARE(child<QLabel>(w.get(), "lblCopyright")->text(), QStringLiteral("© 2025 Beispiel GmbH"));
    // The colour "&H000000FF" gives red 255, green 0, blue 0, so the last byte pair is red and the
    // one before it green.
    QCOMPARE(child<QLabel>(w.get(), "lblHeader")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    const QColor back(255, 240, 224);
    // "&H00E0F0FF" becomes 255, 240, 224, and this background is used for the window, the buttons
    // and the signature box.
    QCOMPARE(w->palette().color(QPalette::Window), back);
    QCOMPARE(child<ToolbarButton>(w.get(), "tbSend")->ThemedBackColor(), back);
    QCOMPARE(child<QWidget>(w.get(), "boxSignaturen")->palette().color(QPalette::Window), back);
    QCOMPARE(child<QLabel>(w.get(), "header")->pixmap().size(), QSize(40, 10));
    // No header-info colour named: the system window colour.
    QCOMPARE(child<QLabel>(w.get(), "lblHeaderInfo")->palette().color(QPalette::WindowText),
             QApplication::palette().color(QPalette::Base));
}

void tst_mainWindow::hideHeaderStringsOnlyForLowerTrue_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("hidden");
    // Only lowercase "true" hides the header texts; "True" and "yes" leave them shown.
    QTest::newRow("true") << "true" << true;
    QTest::newRow("True") << "True" << false;
    QTest::newRow("yes") << "yes" << false;
}

void tst_mainWindow::hideHeaderStringsOnlyForLowerTrue() {
    QFETCH(QString, value);
    QFETCH(bool, hidden);
    // Each row builds its own fixture with the ini line set to the row's value.
    MainFixture fx(QStringLiteral("[Common]\r\nHideHeaderStrings=") + value + QStringLiteral("\r\n"));
    auto w = fx.openMain();
    QCOMPARE(child<QWidget>(w.get(), "lblHeader")->isVisible(), !hidden);
    QCOMPARE(child<QWidget>(w.get(), "lblHeaderInfo")->isVisible(), !hidden);
}

// QTEST_MAIN creates the application object and runs every private slot as a test.
QTEST_MAIN(tst_mainWindow)
#include "tst_mainWindow.moc"
