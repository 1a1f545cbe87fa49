/*
 * Drives the frmOptionen settings dialog and checks its page switching through TreeButton page
 * buttons and how stored options fill the controls and trigger their reactions. It also covers the
 * SMS cost line, the sender id input rules, the proxy placeholders and port check, and what
 * saving, applying and cancelling write to the mOptionen options and the settings store. init
 * wipes the store and resets the cached options before each test, so every test starts from empty
 * settings. A fresh ScriptedPrompter per test records messages and supplies queued answers for
 * nested dialogs and the folder chooser. The last test covers the single window shared by
 * showOptionen and showSettings.
 */
#include "common/ChildByName.h"
#include "common/ScriptedPrompter.h"
#include "controls/TreeButton.h"
#include "core/ToolRegistry.h"
#include "core/mOptionen.h"
#include "ui/settings/frmOptionen.h"

#include "VelmoraResources.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Only the enabled state is checked before clicking. QVERIFY2 here records a failure and returns
// from this helper, not from the test.
void click(QWidget* dialog, const char* name) {
    QAbstractButton* b = child<QAbstractButton>(dialog, name);
    QVERIFY2(b->isEnabled(), name);
    // On the indicator: a wide button only reacts to clicks on its indicator and caption.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(qMin(8, b->width() / 2), b->height() / 2));
}

// The Base colour of the widget's own palette. Tests compare it with the dialog's Base colour for
// an editable look, with Button for a greyed one, and with (255, 192, 192) for an invalid entry.
QColor background(QWidget* w) {
    return w->palette().color(QPalette::Base);
}

// Clears the user-scope INI settings named in the call, then calls resetForTests. The next
// mOptionen::instance() then starts from the emptied store instead of values cached by an earlier
// test.
void wipeStore() {
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmora"),
              QStringLiteral("velmora"))
        .clear();
    mOptionen::resetForTests();
}

} // namespace

class tst_frmOptionen : public QObject {
    Q_OBJECT

private:
    // Waits for activation so focus and key events reach the dialog; a timeout only logs a
    // warning.
    std::unique_ptr<frmOptionen> open() {
        auto d = std::make_unique<frmOptionen>(nullptr);
        d->show();
        QApplication::setActiveWindow(d.get());
        if (!QTest::qWaitForWindowActive(d.get()))
            qWarning("dialog not active");
        return d;
    }
    std::unique_ptr<ScriptedPrompter> m_prompter;

private slots:
    void initTestCase() { initVelmoraResources(); }
    // Wiping runs before every test, so options set in one test never reach the next.
    void init() {
        wipeStore();
        m_prompter = std::make_unique<ScriptedPrompter>();
    }
    void cleanup() { m_prompter.reset(); }

    // A fresh store opens on account page "1" with an empty email and a masked password. The
    // default proxy is chosen with greyed "Proxy" and "Port" placeholders and access type "0",
    // "Übernehmen" is disabled, and the base cost is 10 Credits.
    void freshOptions() {
        auto d = open();
        QCOMPARE(d->windowTitle(), QStringLiteral("Einstellungen"));
        QCOMPARE(d->currentPage(), QStringLiteral("1"));
        QVERIFY(child<QWidget>(d.get(), "boxKontodaten")->isVisible());
        QVERIFY(!child<QWidget>(d.get(), "boxProxyConfiguration")->isVisible());
        QCOMPARE(child<QLineEdit>(d.get(), "txtEmail")->text(), QString());
        QCOMPARE(child<QLineEdit>(d.get(), "txtKennwort")->echoMode(), QLineEdit::Password);
        QVERIFY(child<QRadioButton>(d.get(), "optUseDefaultProxy")->isChecked());
        QCOMPARE(child<QLineEdit>(d.get(), "txtProxy")->text(), QStringLiteral("Proxy"));
        QCOMPARE(child<QLineEdit>(d.get(), "txtProxyPort")->text(), QStringLiteral("Port"));
        QVERIFY(!child<QLineEdit>(d.get(), "txtProxy")->isEnabled());
        QCOMPARE(mOptionen::instance().ProxyAccessType(), QStringLiteral("0"));
        QVERIFY(!child<QPushButton>(d.get(), "cmdApply")->isEnabled());
        QCOMPARE(child<QLabel>(d.get(), "lblKostenDetails")->text(),
                 QStringLiteral("Kosten der SMS mit den gewählten Optionen:"));
        QCOMPARE(child<QLabel>(d.get(), "lblKosten")->text(), QStringLiteral("10 Credits"));
        // Sender field disabled, long SMS and replies enabled until the sender box is clicked.
        QVERIFY(!child<QLineEdit>(d.get(), "txtAbsender")->isEnabled());
        QVERIFY(!child<QLabel>(d.get(), "lblAbsName")->isEnabled());
        QVERIFY(child<QCheckBox>(d.get(), "chkLongSMS")->isEnabled());
        QVERIFY(child<QCheckBox>(d.get(), "chkSmsAntwort")->isEnabled());
        QVERIFY(!child<QWidget>(d.get(), "warnboxAbs")->isVisible());

        // Page buttons: the current one highlighted, the others white.
        QCOMPARE(child<TreeButton>(d.get(), "tbKontodaten")->ThemedBackColor(), QColor(203, 215, 255));
        for (const char* name :
             {"tbVersandoperationen", "tbTerminversand", "tbCreditsKaufen", "tbVelmoraServer", "tbProxy"})
            QCOMPARE(child<TreeButton>(d.get(), name)->ThemedBackColor(), QColor(Qt::white));
        QTest::mouseClick(child<TreeButton>(d.get(), "tbProxy"), Qt::LeftButton);
        QCOMPARE(d->currentPage(), QStringLiteral("6"));
        QVERIFY(child<QWidget>(d.get(), "boxProxyConfiguration")->isVisible());
        QVERIFY(!child<QWidget>(d.get(), "boxKontodaten")->isVisible());
        QCOMPARE(child<TreeButton>(d.get(), "tbProxy")->ThemedBackColor(), QColor(203, 215, 255));
        QCOMPARE(child<TreeButton>(d.get(), "tbKontodaten")->ThemedBackColor(), QColor(Qt::white));
        // Switching pages enables nothing.
        QVERIFY(!child<QPushButton>(d.get(), "cmdApply")->isEnabled());
    }

    // Cost rules seen here: the base is 10 Credits, a sender id makes it 14 and replies make it
    // 11, while a long SMS alone adds nothing and keeps the plain caption. With a sender id, the
    // long SMS only changes the caption to the cost per 153 characters. Turning the sender id on
    // unchecks replies, so replies then sender id gives 14, and toggling the sender id twice
    // returns to 10.
    void costLine_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("cost");
        const QString plain = QStringLiteral("Kosten der SMS mit den gewählten Optionen:");
        QTest::newRow("sender id") << QStringList({"cbVarAbsender"}) << plain << "14 Credits";
        QTest::newRow("sender id and long sms")
            << QStringList({"cbVarAbsender", "chkLongSMS"}) << "Kosten je 153 Zeichen:"
            << "14 Credits";
        QTest::newRow("replies") << QStringList({"chkSmsAntwort"}) << plain << "11 Credits";
        QTest::newRow("long sms without sender id") << QStringList({"chkLongSMS"}) << plain << "10 Credits";
        QTest::newRow("replies, then sender id unchecks them")
            << QStringList({"chkSmsAntwort", "cbVarAbsender"}) << plain << "14 Credits";
        QTest::newRow("sender id on and off again")
            << QStringList({"cbVarAbsender", "cbVarAbsender"}) << plain << "10 Credits";
    }
    // Every row opens page tbVersandoperationen and clicks at least once, so "Übernehmen" must be
    // on. Replies are enabled exactly when the sender id is off. The sender field is enabled, with
    // an editable background, exactly when the sender id is on.
    void costLine() {
        QFETCH(QStringList, clicks);
        auto d = open();
        QTest::mouseClick(child<TreeButton>(d.get(), "tbVersandoperationen"), Qt::LeftButton);
        for (const QString& name : clicks)
            click(d.get(), name.toLatin1().constData());
        QFETCH(QString, caption);
        QCOMPARE(child<QLabel>(d.get(), "lblKostenDetails")->text(), caption);
        QFETCH(QString, cost);
        QCOMPARE(child<QLabel>(d.get(), "lblKosten")->text(), cost);
        QVERIFY(child<QPushButton>(d.get(), "cmdApply")->isEnabled());
        const bool sender = child<QCheckBox>(d.get(), "cbVarAbsender")->isChecked();
        QCOMPARE(child<QCheckBox>(d.get(), "chkSmsAntwort")->isEnabled(), !sender);
        if (sender)
            QVERIFY(!child<QCheckBox>(d.get(), "chkSmsAntwort")->isChecked());
        QCOMPARE(child<QLineEdit>(d.get(), "txtAbsender")->isEnabled(), sender);
        QCOMPARE(background(child<QLineEdit>(d.get(), "txtAbsender")),
                 sender ? d->palette().color(QPalette::Base) : d->palette().color(QPalette::Button));
    }

    // Options are set in memory before opening, so the dialog loads them while it is built.
    // Loading must run the same reactions as clicking: the sender field on, replies off, the
    // long-SMS caption with 14 Credits, and the named proxy with access type "2". "Übernehmen"
    // stays off because nothing was edited.
    void fillingRunsReactions() {
        cOptionen& o = mOptionen::instance();
        o.setUsername(QStringLiteral("anna@example.org"));
        o.setIsAbsenderkennung(true);
        o.setAbsenderkennung(QStringLiteral("Praxis"));
        o.setIsLongSmsEnabled(true);
        o.setProxyOptionCustom(true);
        o.setProxyAddress(QStringLiteral("proxy.local"));
        o.setProxyPort(QStringLiteral("3128"));
        o.setContactStoreID(QStringLiteral("store-1"));
        auto d = open();
        QCOMPARE(child<QLineEdit>(d.get(), "txtEmail")->text(), QStringLiteral("anna@example.org"));
        QVERIFY(child<QLineEdit>(d.get(), "txtAbsender")->isEnabled());
        QVERIFY(!child<QCheckBox>(d.get(), "chkSmsAntwort")->isEnabled());
        QVERIFY(child<QCheckBox>(d.get(), "chkLongSMS")->isChecked());
        QCOMPARE(child<QLabel>(d.get(), "lblKostenDetails")->text(),
                 QStringLiteral("Kosten je 153 Zeichen:"));
        QCOMPARE(child<QLabel>(d.get(), "lblKosten")->text(), QStringLiteral("14 Credits"));
        QVERIFY(child<QRadioButton>(d.get(), "optNamedProxy")->isChecked());
        QVERIFY(child<QLineEdit>(d.get(), "txtProxy")->isEnabled());
        QCOMPARE(child<QLineEdit>(d.get(), "txtProxy")->text(), QStringLiteral("proxy.local"));
        QCOMPARE(o.ProxyAccessType(), QStringLiteral("2"));
        QVERIFY(!child<QPushButton>(d.get(), "cmdApply")->isEnabled());

        // Values the dialog does not show come back unchanged.
        o.setContactStoreID(QStringLiteral("changed elsewhere"));
        // ContactStoreID was changed after the dialog opened; saving writes back the value read at
        // opening, store-1, as checked below.
        QSignalSpy saved(d.get(), &frmOptionen::optionsSaved);
        click(d.get(), "cmdSave");
        // One press of OK emits optionsSaved once and hides the dialog.
        QCOMPARE(saved.size(), 1);
        QCOMPARE(o.ContactStoreID(), QStringLiteral("store-1"));
        QVERIFY(o.isLongSmsEnabled());
        QCOMPARE(o.Absenderkennung(), QStringLiteral("Praxis"));
        QCOMPARE(o.ProxyAddress(), QStringLiteral("proxy.local"));
        QCOMPARE(o.ProxyPort(), QStringLiteral("3128"));
        QVERIFY(!d->isVisible());
    }

    // The sending page is opened and the sender id switched on before anything is typed.
    void senderIdRules() {
        auto d = open();
        QTest::mouseClick(child<TreeButton>(d.get(), "tbVersandoperationen"), Qt::LeftButton);
        click(d.get(), "cbVarAbsender");
        auto* field = child<QLineEdit>(d.get(), "txtAbsender");
        auto* warning = child<QWidget>(d.get(), "warnboxAbs");
        auto* text = child<QLabel>(d.get(), "lblwarnAbs");
        auto* ok = child<QPushButton>(d.get(), "cmdSave");
        auto* apply = child<QPushButton>(d.get(), "cmdApply");

        // Eleven letters fit, a twelfth cannot be typed.
        QTest::keyClicks(field, QStringLiteral("Praxis-Dr-Mx"));
        // The twelfth typed character is dropped at the 11-character limit, while the hyphens are
        // kept.
        QCOMPARE(field->text(), QStringLiteral("Praxis-Dr-M"));
        QVERIFY(!warning->isVisible());
        QVERIFY(ok->isEnabled());

        // A refused key shows the warning once and types nothing.
        QTest::keyClicks(field, QStringLiteral("!"));
        QVERIFY(warning->isVisible());
        QCOMPARE(text->text(), QStringLiteral("Es sind nur Buchstaben und Zahlen erlaubt."));
        QCOMPARE(field->text(), QStringLiteral("Praxis-Dr-M"));

        // A telephone number may have up to 16 digits.
        field->clear();
        QVERIFY(!warning->isVisible());
        // A space is refused like "!", and the warning shows on the just-cleared field; the digits
        // typed next hide it again.
        QTest::keyClicks(field, QStringLiteral(" "));
        QVERIFY(warning->isVisible());
        QTest::keyClicks(field, QStringLiteral("4917012345678901234"));
        // Nineteen digits are typed and the first 16 are kept, the limit for a number.
        QCOMPARE(field->text(), QStringLiteral("4917012345678901"));
        QVERIFY(!warning->isVisible());
        QVERIFY(ok->isEnabled());

        // A letter typed into a long number: red, warning, both buttons off, nothing cut.
        field->clear();
        QTest::keyClicks(field, QStringLiteral("49170123456789X"));
        QCOMPARE(field->text(), QStringLiteral("49170123456789X"));
        QVERIFY(warning->isVisible());
        QCOMPARE(text->text(), QStringLiteral("max. 11 alphanumerische Zeichen möglich!"));
        // The invalid text keeps its 15 characters and the field turns red; nothing is cut.
        QCOMPARE(background(field), QColor(255, 192, 192));
        QVERIFY(!ok->isEnabled());
        QVERIFY(!apply->isEnabled());
        // Shortened to 11 characters it is fine again.
        field->setCursorPosition(0);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(field, Qt::Key_Delete);
        // Deleting the first four characters leaves 11, which is valid again.
        QCOMPARE(field->text(), QStringLiteral("0123456789X"));
        QVERIFY(!warning->isVisible());
        QVERIFY(ok->isEnabled());
        QVERIFY(apply->isEnabled());
        QCOMPARE(background(field), d->palette().color(QPalette::Base));
        // Once the text contains a letter, the field's own limit reads 11.
        QCOMPARE(field->maxLength(), 11);
    }

    // Values at and beyond the typing limits: 16 digits, 12 digits and 11 characters.
    void storedSenderIdKeptInFull_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("16 digits") << "4917012345678901";
        QTest::newRow("12 digits") << "491701234567";
        QTest::newRow("11 letters") << "Praxis-Dr-M";
    }
    // The value is stored through the options, not typed, so the typing limits never apply, and
    // loading and saving unchanged must keep every character. After resetForTests the value is
    // read back both from mOptionen and from ToolRegistry under kAppKey.
    void storedSenderIdKeptInFull() {
        QFETCH(QString, stored);
        cOptionen& o = mOptionen::instance();
        o.setIsAbsenderkennung(true);
        o.setAbsenderkennung(stored);
        o.save();
        const QString file = ToolRegistry::settingsFilePath();
        auto d = open();
        QCOMPARE(child<QLineEdit>(d.get(), "txtAbsender")->text(), stored);
        click(d.get(), "cmdSave");
        QVERIFY(!d->isVisible());
        mOptionen::resetForTests();
        QCOMPARE(mOptionen::instance().Absenderkennung(), stored);
        QCOMPARE(ToolRegistry::getValue(ToolRegistry::kAppKey, QStringLiteral("Absenderkennung")), stored);
    }

    // Only moving the focus to another field of the same dialog checks the port. Closing the
    // dialog in any way, or switching to another window, shows no message.
    void portCheckedOnlyWhenMovingOn_data() {
        QTest::addColumn<QString>("leave"); // how the user leaves the port field
        QTest::addColumn<int>("messages");
        QTest::newRow("to another field") << "field" << 1;
        QTest::newRow("Abbrechen") << "cancel" << 0;
        QTest::newRow("Escape") << "escape" << 0;
        QTest::newRow("close box") << "close" << 0;
        QTest::newRow("another window") << "window" << 0;
    }
    void portCheckedOnlyWhenMovingOn() {
        QFETCH(QString, leave);
        QFETCH(int, messages);
        auto d = open();
        QTest::mouseClick(child<TreeButton>(d.get(), "tbProxy"), Qt::LeftButton);
        click(d.get(), "optNamedProxy");
        auto* port = child<QLineEdit>(d.get(), "txtProxyPort");
        // The port field is focused first so the typed "81a" lands in it and a later focus change
        // can check it.
        port->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(port->hasFocus());
        QTest::keyClicks(port, QStringLiteral("81a"));

        // Declared outside the branches so the other window still exists when the message count is
        // compared.
        QWidget other;
        if (leave == "field") {
            child<QLineEdit>(d.get(), "txtProxy")->setFocus(Qt::MouseFocusReason);
        } else if (leave == "cancel") {
            click(d.get(), "cmdCancel");
            QVERIFY(!d->isVisible());
        } else if (leave == "escape") {
            QTest::keyClick(port, Qt::Key_Escape);
            QVERIFY(!d->isVisible());
        } else if (leave == "close") {
            d->close();
            QVERIFY(!d->isVisible());
        } else {
            other.show();
            QApplication::setActiveWindow(&other);
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        QCOMPARE(m_prompter->messages().size(), messages);
    }

    // Choosing the named proxy sets access type "2" in the options at once. Entering an empty
    // field clears its placeholder, and leaving it empty writes the placeholder back, as "Proxy"
    // shows once the focus moves on to the port.
    void proxyPlaceholdersAndPort() {
        auto d = open();
        QTest::mouseClick(child<TreeButton>(d.get(), "tbProxy"), Qt::LeftButton);
        click(d.get(), "optNamedProxy");
        QCOMPARE(mOptionen::instance().ProxyAccessType(), QStringLiteral("2"));
        auto* proxy = child<QLineEdit>(d.get(), "txtProxy");
        auto* port = child<QLineEdit>(d.get(), "txtProxyPort");
        proxy->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(proxy->hasFocus());
        QCOMPARE(proxy->text(), QString());
        port->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(port->hasFocus());
        QCOMPARE(proxy->text(), QStringLiteral("Proxy"));
        QCOMPARE(port->text(), QString());

        // A port with a letter: the message, and the focus goes back to the port.
        QTest::keyClicks(port, QStringLiteral("81a"));
        proxy->setFocus(Qt::MouseFocusReason);
        QCOMPARE(m_prompter->messages().size(), 1);
        QCOMPARE(m_prompter->messages().first().text, QStringLiteral("Der Port muss eine Zahl sein"));
        QCOMPARE(m_prompter->messages().first().title, QStringLiteral("Velmora"));
        QCOMPARE(m_prompter->messages().first().icon, Prompter::Icon::NoIcon);
        QTRY_VERIFY(port->hasFocus());

        // Leaving it empty brings the placeholder back, without a message.
        port->clear();
        proxy->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(proxy->hasFocus());
        QCOMPARE(port->text(), QStringLiteral("Port"));
        QCOMPARE(m_prompter->messages().size(), 1);
    }

    // The email set on the account page shows that the other values are saved even when the port
    // check fails. The address is typed and the proxy page left, so only the port is missing.
    void missingPortKeepsWindowOpen() {
        auto d = open();
        QTest::mouseClick(child<TreeButton>(d.get(), "tbProxy"), Qt::LeftButton);
        click(d.get(), "optNamedProxy");
        auto* proxy = child<QLineEdit>(d.get(), "txtProxy");
        proxy->setText(QStringLiteral("proxy.local"));
        QTest::mouseClick(child<TreeButton>(d.get(), "tbKontodaten"), Qt::LeftButton);
        child<QLineEdit>(d.get(), "txtEmail")->setText(QStringLiteral("anna@example.org"));
        QSignalSpy saved(d.get(), &frmOptionen::optionsSaved);

        click(d.get(), "cmdSave");
        QCOMPARE(m_prompter->messages().size(), 1);
        QCOMPARE(m_prompter->messages().first().text, QStringLiteral("Sie müssen eine Portnummer eingeben"));
        QCOMPARE(m_prompter->messages().first().title, QStringLiteral("Velmora"));
        QVERIFY(d->isVisible());
        // The dialog returns to the proxy page "6", where the port is missing.
        QCOMPARE(d->currentPage(), QStringLiteral("6"));
        QCOMPARE(saved.size(), 1);
        // Saved all the same, with the browser's proxy chosen and the old address kept.
        mOptionen::resetForTests();
        const cOptionen& stored = mOptionen::instance();
        QCOMPARE(stored.Username(), QStringLiteral("anna@example.org"));
        QVERIFY(stored.ProxyOptionDefault());
        QVERIFY(!stored.ProxyOptionCustom());
        QVERIFY(!stored.ProxyOptionNoProxy());
        QCOMPARE(stored.ProxyAddress(), QString());

        // The next "OK" closes.
        child<QLineEdit>(d.get(), "txtProxyPort")->setText(QStringLiteral("3128"));
        click(d.get(), "cmdSave");
        QVERIFY(!d->isVisible());
        // The second save emits optionsSaved a second time and stores the port.
        QCOMPARE(saved.size(), 2);
        QCOMPARE(mOptionen::instance().ProxyPort(), QStringLiteral("3128"));
    }

    // "Übernehmen" saves and emits optionsSaved like OK, but keeps the window open and disables
    // itself until the next edit. The stored email survives resetForTests.
    void applyKeepsWindowOpen() {
        auto d = open();
        QSignalSpy saved(d.get(), &frmOptionen::optionsSaved);
        child<QLineEdit>(d.get(), "txtEmail")->setText(QStringLiteral("ben@example.org"));
        QVERIFY(child<QPushButton>(d.get(), "cmdApply")->isEnabled());
        click(d.get(), "cmdApply");
        QCOMPARE(saved.size(), 1);
        QVERIFY(d->isVisible());
        QVERIFY(!child<QPushButton>(d.get(), "cmdApply")->isEnabled());
        mOptionen::resetForTests();
        QCOMPARE(mOptionen::instance().Username(), QStringLiteral("ben@example.org"));
    }

    // Cancel emits nothing and discards the edited email. The access type "1" set by clicking
    // optNoProxy stays in the options in memory, while ProxyOptionNoProxy stays false. Access
    // types seen in these tests: "0" default, "1" no proxy, "2" named.
    void cancelKeepsOnlyProxyAccessType() {
        mOptionen::instance().setUsername(QStringLiteral("anna@example.org"));
        auto d = open();
        QSignalSpy saved(d.get(), &frmOptionen::optionsSaved);
        child<QLineEdit>(d.get(), "txtEmail")->setText(QStringLiteral("other@example.org"));
        QTest::mouseClick(child<TreeButton>(d.get(), "tbProxy"), Qt::LeftButton);
        click(d.get(), "optNoProxy");
        QVERIFY(!child<QLineEdit>(d.get(), "txtProxy")->isEnabled());
        click(d.get(), "cmdCancel");
        QVERIFY(!d->isVisible());
        QCOMPARE(saved.size(), 0);
        const cOptionen& o = mOptionen::instance();
        QCOMPARE(o.Username(), QStringLiteral("anna@example.org"));
        QCOMPARE(o.ProxyAccessType(), QStringLiteral("1"));
        QVERIFY(!o.ProxyOptionNoProxy());
        // Nothing was written; the next save of the options stores it.
        mOptionen::resetForTests();
        // After resetForTests the stored access type is an empty string, since the wiped store
        // never received it.
        QCOMPARE(mOptionen::instance().ProxyAccessType(), QString());
    }

    // Every server control starts disabled, and the folder field is read-only with the Button
    // background until cbUseServerXML is checked, which selects the single-user option.
    void serverPage() {
        auto d = open();
        QTest::mouseClick(child<TreeButton>(d.get(), "tbVelmoraServer"), Qt::LeftButton);
        auto* single = child<QRadioButton>(d.get(), "optSingleXML");
        auto* group = child<QRadioButton>(d.get(), "optGroupXML");
        auto* folder = child<QLineEdit>(d.get(), "txtTargetFolderXML");
        QVERIFY(!single->isEnabled());
        QVERIFY(!child<QLineEdit>(d.get(), "txtUserNameXML")->isEnabled());
        QVERIFY(!child<QPushButton>(d.get(), "btnSelectFolderXml")->isEnabled());
        QVERIFY(folder->isReadOnly());
        QCOMPARE(background(folder), d->palette().color(QPalette::Button));

        click(d.get(), "cbUseServerXML");
        QVERIFY(single->isChecked());
        QVERIFY(child<QLineEdit>(d.get(), "txtUserNameXML")->isEnabled());
        QVERIFY(!child<QLineEdit>(d.get(), "txtGroupNameXML")->isEnabled());
        // The group option enables the group name and the masked private key field.
        click(d.get(), "optGroupXML");
        QVERIFY(child<QLineEdit>(d.get(), "txtGroupNameXML")->isEnabled());
        QVERIFY(child<QLineEdit>(d.get(), "txtPrivatKeyXML")->isEnabled());
        QCOMPARE(child<QLineEdit>(d.get(), "txtPrivatKeyXML")->echoMode(), QLineEdit::Password);
        // Server changes do not enable "Übernehmen".
        QVERIFY(!child<QPushButton>(d.get(), "cmdApply")->isEnabled());

        // The queued path answers the next folder chooser, whose record holds the kind "dir" and
        // the chooser's title.
        m_prompter->queuePath(QStringLiteral("/srv/sms-drop"));
        click(d.get(), "btnSelectFolderXml");
        QCOMPARE(folder->text(), QStringLiteral("/srv/sms-drop"));
        QCOMPARE(m_prompter->records().last().kind, QStringLiteral("dir"));
        QCOMPARE(m_prompter->records().last().title,
                 QStringLiteral("Select your Windows\\System\\ directory"));
        // Cancelling the chooser empties the folder.
        click(d.get(), "btnSelectFolderXml");
        QCOMPARE(folder->text(), QString());

        // Unchecking the server box disables the choices but keeps the group option checked. OK
        // then stores group user on, single user off and the server unused.
        click(d.get(), "cbUseServerXML");
        QVERIFY(!group->isEnabled());
        QVERIFY(!child<QLineEdit>(d.get(), "txtGroupNameXML")->isEnabled());
        QVERIFY(group->isChecked());
        click(d.get(), "cmdSave");
        QVERIFY(mOptionen::instance().xmlGroupUser());
        QVERIFY(!mOptionen::instance().xmlSingleUser());
        QVERIFY(!mOptionen::instance().xmlIsServerUsed());
    }

    // showOptionen opens a window without modality on page "2", and openWindow returns it while it
    // exists. Calling showSettings while that window is open hands the same window to the prompter
    // as its dialog and switches it to page "1"; the queued Rejected answer leaves it open.
    // QPointer turns null once the window is deleted, and QTRY_VERIFY waits for that.
    void modalOpeningBringsOpenWindowForward() {
        QWidget owner;
        owner.show();
        frmOptionen::showOptionen(&owner);
        QPointer<frmOptionen> first = frmOptionen::openWindow();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QVERIFY(!first->isModal());
        QCOMPARE(first->currentPage(), QStringLiteral("2"));
        QCOMPARE(child<TreeButton>(first.data(), "tbVersandoperationen")->ThemedBackColor(),
                 QColor(203, 215, 255));

        // The modal settings button while it is open: the same window, now on the account page.
        QDialog* shown = nullptr;
        m_prompter->queueDialog([&shown](QDialog* dialog) {
            shown = dialog;
            return int(QDialog::Rejected);
        });
        frmOptionen::showSettings(&owner);
        QCOMPARE(shown, first.data());
        QCOMPARE(first->currentPage(), QStringLiteral("1"));
        QCOMPARE(frmOptionen::openWindow(), first.data());
        first->close();
        QTRY_VERIFY(first.isNull());
        QVERIFY(!frmOptionen::openWindow());

        // Closed with "Abbrechen", the window without modality is gone; the next opening is new.
        frmOptionen::showOptionen(&owner);
        QPointer<frmOptionen> second = frmOptionen::openWindow();
        QVERIFY(second);
        child<QLineEdit>(second.data(), "txtEmail")->setText(QStringLiteral("unsaved@example.org"));
        click(second.data(), "cmdCancel");
        QTRY_VERIFY(second.isNull());
        frmOptionen::showOptionen(&owner);
        QVERIFY(frmOptionen::openWindow());
        // The email typed before cancelling was never saved, so the new window shows the empty
        // stored value.
        QCOMPARE(child<QLineEdit>(frmOptionen::openWindow(), "txtEmail")->text(), QString());
        frmOptionen::openWindow()->close();
    }
};

// QTEST_MAIN builds the application object and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_frmOptionen)
#include "tst_frmOptionen.moc"
