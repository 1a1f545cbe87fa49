/*
 * Tests the first-start wizard frmFirstTime by driving its panels with clicks and typed text while
 * a local ProviderProcess answers its HTTP questions. initTestCase starts the provider once,
 * writes its file into a temporary program directory and points tools and mUrls there. init clears
 * the settings file, the option singleton and the provider's faults and logs before each test.
 * Each test opens a fresh wizard with openWizard, uses press to wait out any outstanding question,
 * lets ScriptedPrompter record messages and dialogs, and reads stored results back through
 * reloadedOptions.
 */
#include "VelmoraResources.h"
#include "common/ChildByName.h"
#include "common/ProviderProcess.h"
#include "common/ScriptedPrompter.h"
#include "core/Branding.h"
#include "core/ToolRegistry.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "net/HttpClient.h"
#include "ui/account/FieldColour.h"
#include "ui/account/frmFirstTime.h"
#include "ui/web/WebBrowser.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// Messages separate their paragraphs with CR LF pairs, so expected texts join parts with two kCrLf
// to compare exactly.
const QString kCrLf = QStringLiteral("\r\n");
// The seven fields an application cannot go without: an empty submit must mark each of them red,
// and they are enabled only in new-account mode.
const QStringList kMandatoryNew = {"txtFirstName", "txtName", "txtEmail", "txtEmailRepeat",
                                   "txtStrasse",   "txtPLZ",  "txtOrt"};
// The optional application fields: they share the enabled state with the mandatory ones but keep
// the window background after an empty submit.
const QStringList kOptionalNew = {"txtFirma", "txtTelefon", "txtFax", "txtLand", "txtGutscheincode"};

QLineEdit* field(QWidget* w, const QString& name) {
    return child<QLineEdit>(w, name);
}
QPushButton* button(QWidget* w, const QString& name) {
    return child<QPushButton>(w, name);
}
QWidget* box(QWidget* w, const QString& name) {
    return child<QWidget>(w, name);
}

// A press of a button that may ask the service, up to the end of that question.
void press(frmFirstTime* w, const QString& name) {
    // With only the click, later checks would run before the reply arrives and see the busy state.
    // The macro checks before it waits, so a press that asks nothing ends at once; 20 s allows for
    // the delay faults.
    button(w, name)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w->isAsking(), 20000);
}

// The terms window's answer, given through the prompt seam.
std::function<int(QDialog*)> terms(bool accept) {
    // Handed to ScriptedPrompter::queueDialog. It presses the accept or cancel button of the shown
    // dialog and returns the dialog's result, as exec would.
    return [accept](QDialog* dialog) {
        dialog->findChild<QPushButton*>(accept ? QStringLiteral("cmdAccept") : QStringLiteral("cmdCancel"))
            ->click();
        return dialog->result();
    };
}

// Options as the next start would find them.
cOptionen& reloadedOptions() {
    mOptionen::resetForTests();
    return mOptionen::instance();
}

} // namespace

// Under QtTest the private slots run in declaration order, with init before and cleanup after each
// test, and every _data slot supplies rows to the slot of the same name.
class TestFirstTime : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensOnPreface();
    void nextRevealsMainPart();
    void modeSwitch_data();
    void modeSwitch();
    void fieldLimits();
    void passwordFocusSelectsAll();

    void loginWithEmptyFields_data();
    void loginWithEmptyFields();
    void typingRemovesMark();
    void loginAccepted_data();
    void loginAccepted();
    void loginRefused();
    void loginValuesAreEncoded();
    void busyStateDuringRequest();
    void closeWhileAskingHandsOver();
    void requestWithoutUsableAnswer_data();
    void requestWithoutUsableAnswer();

    void applicationMandatoryFields();
    void applicationEmailsDiffer();
    void applicationTermsDeclined();
    void applicationAccepted();
    void applicationRefused();
    void applicationWithoutUsableAnswer();

    void reopensOnCompletionPanel();
    void completionWrongPassword();
    void completionAccepted();
    void skipCheck();
    void closingChangesNothing_data();
    void closingChangesNothing();

private:
    std::unique_ptr<frmFirstTime> openWizard();
    void fillApplication(frmFirstTime* w, const QString& email);
    QString mailedPassword(const QString& email);

    // Started once for the whole run. Its faults and request logs are cleared in init, so each
    // test sees only its own requests.
    ProviderProcess m_provider;
    // Serves as the program directory for the whole run and is removed when the test object is
    // destroyed.
    QTemporaryDir m_programDir;
};

void TestFirstTime::initTestCase() {
    initVelmoraResources();
    // Tests that need a quick timeout lower this and then set it back to 5000.
    HttpClient::setDefaultTimeoutForTests(5000);
    QVERIFY(m_provider.start());
    QVERIFY(m_programDir.isValid());
    QVERIFY(m_provider.writeOemInf(m_programDir.path()));
    // The program directory has to be set and mUrls reset before any URL is read, so the URLs come
    // from the file just written. The check that follows confirms that CheckUser now leads to the
    // provider.
    tools::setProgramDirForTests(m_programDir.path());
    mUrls::resetForTests();
    QVERIFY(mUrls::instance().CheckUser().startsWith(m_provider.baseUrl()));
}

void TestFirstTime::init() {
    // Without this, options saved by the previous test would shape the wizard's start, for example
    // by opening it on the completion panel.
    QFile::remove(ToolRegistry::settingsFilePath());
    mOptionen::resetForTests();
    m_provider.clearFaults();
    m_provider.clearReceived();
}

void TestFirstTime::cleanup() {
    mOptionen::resetForTests();
}

std::unique_ptr<frmFirstTime> TestFirstTime::openWizard() {
    // A window that never becomes exposed only raises a warning. The test then goes on and fails
    // on its own checks.
    auto w = std::make_unique<frmFirstTime>();
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("wizard not exposed");
    return w;
}

void TestFirstTime::fillApplication(frmFirstTime* w, const QString& email) {
    // This leaves the preface and switches to new-account mode before filling. Optional fields
    // stay empty, which is why the expected createUser query has empty firma, telefon, fax, land
    // and gutschein.
    button(w, "cmdNext")->click();
    child<QRadioButton>(w, "optNewOld(1)")->click();
    field(w, "txtFirstName")->setText(QStringLiteral("Anna"));
    field(w, "txtName")->setText(QStringLiteral("Beispiel"));
    field(w, "txtEmail")->setText(email);
    field(w, "txtEmailRepeat")->setText(email);
    // The ß and ö test how non-ASCII text is encoded in the request.
    field(w, "txtStrasse")->setText(QStringLiteral("Lange Straße 5"));
    field(w, "txtPLZ")->setText(QStringLiteral("12345"));
    field(w, "txtOrt")->setText(QStringLiteral("Bad Tölz"));
}

QString TestFirstTime::mailedPassword(const QString& email) {
    // Takes the first run of non-blank characters after "lautet: " in the mail the provider
    // recorded for this address. With no such mail the result is empty, and completionAccepted
    // rejects that.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("lautet: (\\S+)")).match(m_provider.mailFor(email));
    return m.hasMatch() ? m.captured(1) : QString();
}

void TestFirstTime::opensOnPreface() {
    auto w = openWizard();
    QCOMPARE(w->windowTitle(), QStringLiteral("Velmora"));
    QCOMPARE(child<QLabel>(w.get(), "lblHeader")->text(), QStringLiteral("Velmora"));
    QCOMPARE(child<QRadioButton>(w.get(), "optNewOld(0)")->text(),
             QStringLiteral("Ich habe bereits ein Velmora Konto"));
    QVERIFY(child<QRadioButton>(w.get(), "optNewOld(0)")->isChecked());
    QVERIFY(box(w.get(), "boxPreface")->isVisible());
    QVERIFY(!box(w.get(), "boxCompleteNewCustomer")->isVisible());
    QVERIFY(!box(w.get(), "boxWait")->isVisible());
    QVERIFY(!box(w.get(), "boxWarn")->isVisible());
    QCOMPARE(button(w.get(), "cmdNext")->text(), QStringLiteral("Weiter >>"));
    QVERIFY(child<QLabel>(w.get(), "lblVersion")->text().startsWith(QStringLiteral("Version ")));
    // This stays disabled while txtPasswordNew is empty; reopensOnCompletionPanel shows it
    // following that field's text.
    QVERIFY(!button(w.get(), "cmdCompleteNewCustomer")->isEnabled());
    // The preface shows the built-in page.
    auto* preface = child<WebBrowser>(w.get(), "wBrowser");
    // The page loads asynchronously, so the URL is polled for up to 10 s.
    QTRY_COMPARE_WITH_TIMEOUT(preface->currentUrl(),
                              WebBrowser::builtinPage(QStringLiteral("FIRSTSTART.HTML")), 10000);
}

void TestFirstTime::nextRevealsMainPart() {
    auto w = openWizard();
    // This shows the preface is the widget actually on top at the window's centre, which isVisible
    // alone would not prove.
    QVERIFY(box(w.get(), "boxPreface")->isAncestorOf(w->childAt(w->width() / 2, w->height() / 2)));
    button(w.get(), "cmdNext")->click();
    QVERIFY(!box(w.get(), "boxPreface")->isVisible());
    QVERIFY(field(w.get(), "txtOldEmail")->isVisible());
    QVERIFY(button(w.get(), "cmdDoIt")->isVisible());
}

void TestFirstTime::modeSwitch_data() {
    QTest::addColumn<bool>("newAccount");
    QTest::newRow("existing account") << false;
    QTest::newRow("new account") << true;
}

void TestFirstTime::modeSwitch() {
    QFETCH(bool, newAccount);
    auto w = openWizard();
    button(w.get(), "cmdNext")->click();
    // Into the other mode and back again, so both directions are walked.
    child<QRadioButton>(w.get(), newAccount ? "optNewOld(0)" : "optNewOld(1)")->click();
    child<QRadioButton>(w.get(), newAccount ? "optNewOld(1)" : "optNewOld(0)")->click();

    // Enabled fields show the window background and disabled ones the button face. Both modes are
    // checked against these two colours.
    const QColor on = FieldColour::windowBackground();
    const QColor off = FieldColour::buttonFace();
    for (const QString& name : {QStringLiteral("txtOldEmail"), QStringLiteral("txtPassword")}) {
        QCOMPARE(field(w.get(), name)->isEnabled(), !newAccount);
        QCOMPARE(FieldColour::of(field(w.get(), name)), newAccount ? off : on);
    }
    QCOMPARE(child<QCheckBox>(w.get(), "chkRememberPassword")->isEnabled(), !newAccount);
    for (const QString& name : kMandatoryNew + kOptionalNew) {
        QCOMPARE(field(w.get(), name)->isEnabled(), newAccount);
        QCOMPARE(FieldColour::of(field(w.get(), name)), newAccount ? on : off);
    }
    // The existing-account mode has two stars and the new-account mode six, all sharing one
    // tooltip.
    for (int i = 0; i < 2; ++i)
        QCOMPARE(child<QLabel>(w.get(), QStringLiteral("picStarExist(%1)").arg(i))->isVisible(), !newAccount);
    for (int i = 0; i < 6; ++i) {
        auto* star = child<QLabel>(w.get(), QStringLiteral("picStarNew(%1)").arg(i));
        QCOMPARE(star->isVisible(), newAccount);
        QCOMPARE(star->toolTip(), QStringLiteral("Dies ist ein Pflichtfeld und muss ausgefüllt werden."));
    }
    QCOMPARE(button(w.get(), "cmdDoIt")->text(), newAccount
                                                     ? QStringLiteral("Neues Konto anlegen")
                                                     : QStringLiteral("Kontodaten überprüfen und anmelden"));
}

void TestFirstTime::fieldLimits() {
    auto w = openWizard();
    QCOMPARE(field(w.get(), "txtName")->maxLength(), 100);
    QCOMPARE(field(w.get(), "txtFirstName")->maxLength(), 100);
    // Only a lower bound is checked for the street: the field takes long text.
    QVERIFY(field(w.get(), "txtStrasse")->maxLength() > 1000);
    QCOMPARE(field(w.get(), "txtPassword")->echoMode(), QLineEdit::Password);
    QCOMPARE(field(w.get(), "txtPasswordNew")->echoMode(), QLineEdit::Password);
}

void TestFirstTime::passwordFocusSelectsAll() {
    auto w = openWizard();
    button(w.get(), "cmdNext")->click();
    // The window is made active and the test waits for that, so the mouse click can move focus
    // into the field.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    field(w.get(), "txtPassword")->setText(QStringLiteral("geheim"));
    // Focus is moved away and the selection cleared first, so any selection afterwards comes from
    // the click's focus gain.
    field(w.get(), "txtOldEmail")->setFocus();
    field(w.get(), "txtPassword")->deselect();
    QTest::mouseClick(field(w.get(), "txtPassword"), Qt::LeftButton);
    // Polled, because the select-all may be applied after the click event has been handled.
    QTRY_COMPARE(field(w.get(), "txtPassword")->selectedText(), QStringLiteral("geheim"));
}

void TestFirstTime::loginWithEmptyFields_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    // In every row at least one field is empty. The field colours are then checked against
    // emptiness one by one.
    QTest::newRow("both empty") << ""
                                << "";
    QTest::newRow("password empty") << "demo@velmora.example"
                                    << "";
    QTest::newRow("e-mail empty") << ""
                                  << "x";
}

void TestFirstTime::loginWithEmptyFields() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    ScriptedPrompter prompter;
    auto w = openWizard();
    button(w.get(), "cmdNext")->click();
    field(w.get(), "txtOldEmail")->setText(email);
    field(w.get(), "txtPassword")->setText(password);
    press(w.get(), "cmdDoIt");
    QCOMPARE(FieldColour::of(field(w.get(), "txtOldEmail")),
             email.isEmpty() ? FieldColour::red() : FieldColour::windowBackground());
    QCOMPARE(FieldColour::of(field(w.get(), "txtPassword")),
             password.isEmpty() ? FieldColour::red() : FieldColour::windowBackground());
    QVERIFY(box(w.get(), "boxWarn")->isVisible());
    QCOMPARE(child<QLabel>(w.get(), "lblWarning")->text(),
             QStringLiteral("Bitte füllen Sie alle rot markierten Felder aus."));
    // A blank field stops the login before any prompt or request: neither the prompter nor the
    // provider sees anything.
    QVERIFY(prompter.records().isEmpty());
    QVERIFY(m_provider.receivedTargets(QStringLiteral("CheckUser")).isEmpty());
    QVERIFY(w->isVisible());
}

void TestFirstTime::typingRemovesMark() {
    auto w = openWizard();
    button(w.get(), "cmdNext")->click();
    press(w.get(), "cmdDoIt");
    QCOMPARE(FieldColour::of(field(w.get(), "txtOldEmail")), FieldColour::red());
    // One typed character clears only that field's mark. The other field stays red and the warning
    // stays shown.
    QTest::keyClicks(field(w.get(), "txtOldEmail"), QStringLiteral("a"));
    QCOMPARE(FieldColour::of(field(w.get(), "txtOldEmail")), FieldColour::windowBackground());
    QCOMPARE(FieldColour::of(field(w.get(), "txtPassword")), FieldColour::red());
    QVERIFY(box(w.get(), "boxWarn")->isVisible());

    // The same for the application's marks, yellow ones included.
    child<QRadioButton>(w.get(), "optNewOld(1)")->click();
    // An empty application submit marks the mandatory fields red, and one setText is enough to
    // clear a mark.
    press(w.get(), "cmdDoIt");
    QCOMPARE(FieldColour::of(field(w.get(), "txtOrt")), FieldColour::red());
    field(w.get(), "txtOrt")->setText(QStringLiteral("Ulm"));
    QCOMPARE(FieldColour::of(field(w.get(), "txtOrt")), FieldColour::windowBackground());
    fillApplication(w.get(), QStringLiteral("a@b.example"));
    // The addresses differ only in the case of one letter, so the comparison is case-sensitive.
    // Both fields turn yellow, and correcting one clears only its own mark.
    field(w.get(), "txtEmailRepeat")->setText(QStringLiteral("A@b.example"));
    press(w.get(), "cmdDoIt");
    QCOMPARE(FieldColour::of(field(w.get(), "txtEmail")), FieldColour::yellow());
    field(w.get(), "txtEmail")->setText(QStringLiteral("A@b.example"));
    QCOMPARE(FieldColour::of(field(w.get(), "txtEmail")), FieldColour::windowBackground());
    QCOMPARE(FieldColour::of(field(w.get(), "txtEmailRepeat")), FieldColour::yellow());
}

void TestFirstTime::loginAccepted_data() {
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("reply");
    // The empty reply keeps the provider's normal answer. The last row shows that a 0 wrapped in
    // blanks and CR LF still counts as accepted.
    QTest::newRow("password kept") << true << "";
    QTest::newRow("password not kept") << false << "";
    QTest::newRow("reply with blanks") << false << " 0 \r\n";
}

void TestFirstTime::loginAccepted() {
    QFETCH(bool, remember);
    QFETCH(QString, reply);
    // A known earlier password shows whether the login replaced it: without remember, "bisher"
    // must survive.
    mOptionen::instance().setKennwort(QStringLiteral("bisher"));
    mOptionen::instance().save();
    if (!reply.isEmpty())
        QVERIFY(m_provider.setReply(QStringLiteral("CheckUser"), reply));

    ScriptedPrompter prompter;
    auto w = openWizard();
    button(w.get(), "cmdNext")->click();
    QSignalSpy handOver(w.get(), &frmFirstTime::handOver);
    field(w.get(), "txtOldEmail")->setText(m_provider.demoEmail());
    field(w.get(), "txtPassword")->setText(m_provider.demoPassword());
    child<QCheckBox>(w.get(), "chkRememberPassword")->setChecked(remember);
    press(w.get(), "cmdDoIt");

    QCOMPARE(handOver.count(), 1);
    QVERIFY(!w->isVisible());
    QVERIFY(prompter.records().isEmpty());
    cOptionen& stored = reloadedOptions();
    QCOMPARE(stored.Username(), m_provider.demoEmail());
    QCOMPARE(stored.kennwort(), remember ? m_provider.demoPassword() : QStringLiteral("bisher"));
    QVERIFY(stored.FirstStartHasRun());
    QVERIFY(!stored.WaitingForPassword());
}

void TestFirstTime::loginRefused() {
    ScriptedPrompter prompter;
    auto w = openWizard();
    QSignalSpy handOver(w.get(), &frmFirstTime::handOver);
    button(w.get(), "cmdNext")->click();
    field(w.get(), "txtOldEmail")->setText(m_provider.demoEmail());
    field(w.get(), "txtPassword")->setText(QStringLiteral("falsch"));
    press(w.get(), "cmdDoIt");

    // A refused login gives one warning. The e-mail is then selected and focused for retyping, and
    // nothing is stored.
    QCOMPARE(prompter.messages().size(), 1);
    const auto m = prompter.messages().first();
    QCOMPARE(m.icon, Prompter::Icon::Warning);
    QCOMPARE(m.title, QStringLiteral("Unbekanntes Benutzerkonto"));
    QCOMPARE(m.text,
             QStringLiteral("Für diese Kombination aus eMail und Kennwort ist kein Konto vorhanden.") +
                 kCrLf + kCrLf + QStringLiteral("Bitte überprüfen Sie Ihre Daten."));
    QCOMPARE(m.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(field(w.get(), "txtOldEmail")->selectedText(), m_provider.demoEmail());
    QCOMPARE(w->focusWidget(), field(w.get(), "txtOldEmail"));
    QVERIFY(w->isEnabled());
    QVERIFY(!box(w.get(), "boxWait")->isVisible());
    QVERIFY(w->isVisible());
    QCOMPARE(handOver.count(), 0);
    QVERIFY(!reloadedOptions().FirstStartHasRun());
    QVERIFY(reloadedOptions().Username().isEmpty());
}

void TestFirstTime::loginValuesAreEncoded() {
    ScriptedPrompter prompter;
    auto w = openWizard();
    button(w.get(), "cmdNext")->click();
    // These values carry &, space, = and #, which would break the query if left raw.
    field(w.get(), "txtOldEmail")->setText(QStringLiteral("a&b@x.example"));
    field(w.get(), "txtPassword")->setText(QStringLiteral("p w&x=1#"));
    press(w.get(), "cmdDoIt");
    const QList<QByteArray> targets = m_provider.receivedTargets(QStringLiteral("CheckUser"));
    QCOMPARE(targets.size(), 1);
    // The HTTP layer may send "%2E" as the equivalent ".".
    QCOMPARE(QByteArray(targets.first()).replace("%2E", "."),
             QByteArray("/sms/checkUser.php?email=a%26b@x.example&password=p%20w%26x%3D1%23"));
    // The stand-in read the values back whole: an unknown account, not a malformed question.
    QCOMPARE(prompter.messages().size(), 1);
    QCOMPARE(prompter.messages().first().title, QStringLiteral("Unbekanntes Benutzerkonto"));
}

void TestFirstTime::busyStateDuringRequest() {
    // The delay fault holds back only the next single CheckUser answer by 1500 ms, long enough to
    // look at the busy state.
    QVERIFY(m_provider.setFault(QStringLiteral("CheckUser"), QStringLiteral("delay:1500"), 1));
    ScriptedPrompter prompter;
    auto w = openWizard();
    button(w.get(), "cmdNext")->click();
    field(w.get(), "txtOldEmail")->setText(m_provider.demoEmail());
    field(w.get(), "txtPassword")->setText(QStringLiteral("falsch"));
    // A plain click instead of press, so the checks below run while the question is still
    // outstanding.
    button(w.get(), "cmdDoIt")->click();
    QVERIFY(w->isAsking());
    QVERIFY(box(w.get(), "boxWait")->isVisible());
    QVERIFY(!w->isEnabled());
    // A second press while the answer is outstanding does nothing.
    QTest::mouseClick(button(w.get(), "cmdDoIt"), Qt::LeftButton);
    QTRY_VERIFY(!w->isAsking());
    QVERIFY(w->isVisible());
    QVERIFY(w->isEnabled());
    QVERIFY(!box(w.get(), "boxWait")->isVisible());
    QCOMPARE(m_provider.receivedTargets(QStringLiteral("CheckUser")).size(), 1);
    QCOMPARE(prompter.messages().size(), 1);
}

// Closed while the answer is outstanding: the question is dropped and the wizard hands over
// as after any close; the answer, had it come, would change nothing.
void TestFirstTime::closeWhileAskingHandsOver() {
    // Same delay as above. Closing happens before the answer, and the checks below show that
    // nothing was stored and no prompt was raised.
    QVERIFY(m_provider.setFault(QStringLiteral("CheckUser"), QStringLiteral("delay:1500"), 1));
    ScriptedPrompter prompter;
    auto w = openWizard();
    QSignalSpy handOver(w.get(), &frmFirstTime::handOver);
    button(w.get(), "cmdNext")->click();
    field(w.get(), "txtOldEmail")->setText(m_provider.demoEmail());
    field(w.get(), "txtPassword")->setText(m_provider.demoPassword());
    button(w.get(), "cmdDoIt")->click();
    QVERIFY(w->isAsking());
    QVERIFY(w->close());
    // The hand-over happens during close itself, not when the answer comes in.
    QCOMPARE(handOver.size(), 1);
    QVERIFY(!w->isAsking());
    QVERIFY(!w->isVisible());
    QVERIFY(prompter.messages().isEmpty());
    QVERIFY(reloadedOptions().Username().isEmpty());
}

void TestFirstTime::requestWithoutUsableAnswer_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");
    const QString connection =
        QStringLiteral("Die Verbindung zum Server ist fehlgeschlagen.") + kCrLf + kCrLf +
        QStringLiteral("Bitte überprüfen Sie Ihre Internetverbindung und versuchen Sie es "
                       "später nocheinmal.");
    const QString unreadable = QStringLiteral("Der Server hat eine unerwartete Antwort gesendet.") + kCrLf +
                               kCrLf + QStringLiteral("Bitte versuchen Sie es später nocheinmal.");
    // A dropped connection and an HTTP 500 both give the connection text. An answer that arrives
    // but is not a number, empty included, gives the unexpected-answer text.
    QTest::newRow("connection dropped") << "reset" << connection;
    QTest::newRow("server error") << "status:500" << connection;
    QTest::newRow("not a number") << "reply:OK" << unreadable;
    QTest::newRow("empty answer") << "reply:" << unreadable;
}

void TestFirstTime::requestWithoutUsableAnswer() {
    QFETCH(QString, fault);
    QFETCH(QString, text);
    // No count is given here, so the fault stays until clearFaults below. That makes the wizard's
    // retry after the failure a real test.
    QVERIFY(m_provider.setFault(QStringLiteral("CheckUser"), fault));
    ScriptedPrompter prompter;
    auto w = openWizard();
    QSignalSpy handOver(w.get(), &frmFirstTime::handOver);
    button(w.get(), "cmdNext")->click();
    field(w.get(), "txtOldEmail")->setText(m_provider.demoEmail());
    field(w.get(), "txtPassword")->setText(m_provider.demoPassword());
    press(w.get(), "cmdDoIt");

    QCOMPARE(prompter.messages().size(), 1);
    QCOMPARE(prompter.messages().first().icon, Prompter::Icon::Critical);
    QCOMPARE(prompter.messages().first().title, QStringLiteral("Velmora"));
    QCOMPARE(prompter.messages().first().text, text);
    QVERIFY(w->isVisible());
    QVERIFY(w->isEnabled());
    QVERIFY(!box(w.get(), "boxWait")->isVisible());
    QCOMPARE(handOver.count(), 0);
    QVERIFY(!reloadedOptions().FirstStartHasRun());

    // Still usable: once the server answers again, the same login goes through.
    m_provider.clearFaults();
    press(w.get(), "cmdDoIt");
    QCOMPARE(handOver.count(), 1);
}

void TestFirstTime::applicationMandatoryFields() {
    ScriptedPrompter prompter;
    auto w = openWizard();
    button(w.get(), "cmdNext")->click();
    child<QRadioButton>(w.get(), "optNewOld(1)")->click();
    // An empty application is stopped locally. There is no terms window, no prompt and no
    // createUser request.
    press(w.get(), "cmdDoIt");
    for (const QString& name : kMandatoryNew)
        QCOMPARE(FieldColour::of(field(w.get(), name)), FieldColour::red());
    for (const QString& name : kOptionalNew)
        QCOMPARE(FieldColour::of(field(w.get(), name)), FieldColour::windowBackground());
    QCOMPARE(child<QLabel>(w.get(), "lblWarning")->text(),
             QStringLiteral("Bitte füllen Sie alle rot markierten Felder aus."));
    QVERIFY(box(w.get(), "boxWarn")->isVisible());
    QVERIFY(prompter.records().isEmpty()); // no terms window either
    QVERIFY(m_provider.receivedTargets(QStringLiteral("CreateUser")).isEmpty());
}

void TestFirstTime::applicationEmailsDiffer() {
    ScriptedPrompter prompter;
    auto w = openWizard();
    fillApplication(w.get(), QStringLiteral("anna@beispiel.example"));
    field(w.get(), "txtEmailRepeat")->setText(QStringLiteral("Anna@beispiel.example"));
    // A mismatch is caught before the terms window, and it uses yellow and its own warning text
    // instead of red.
    press(w.get(), "cmdDoIt");
    QCOMPARE(FieldColour::of(field(w.get(), "txtEmail")), FieldColour::yellow());
    QCOMPARE(FieldColour::of(field(w.get(), "txtEmailRepeat")), FieldColour::yellow());
    QCOMPARE(child<QLabel>(w.get(), "lblWarning")->text(),
             QStringLiteral("Die beiden angegebenen eMailadressen sind nicht identisch."));
    QVERIFY(box(w.get(), "boxWarn")->isVisible());
    QVERIFY(prompter.records().isEmpty());
    QVERIFY(m_provider.receivedTargets(QStringLiteral("CreateUser")).isEmpty());
}

void TestFirstTime::applicationTermsDeclined() {
    ScriptedPrompter prompter;
    // Declining the terms ends with two records in order: the dialog, then the warning that the
    // terms must be accepted.
    prompter.queueDialog(terms(false));
    auto w = openWizard();
    fillApplication(w.get(), QStringLiteral("anna@beispiel.example"));
    press(w.get(), "cmdDoIt");
    QCOMPARE(prompter.records().size(), 2);
    QCOMPARE(prompter.records().at(0).kind, QStringLiteral("dialog"));
    QCOMPARE(prompter.records().at(0).title, QStringLiteral("AGBs Velmora"));
    QCOMPARE(prompter.records().at(1).icon, Prompter::Icon::Warning);
    QCOMPARE(prompter.records().at(1).title, QStringLiteral("Velmora"));
    QCOMPARE(prompter.records().at(1).text,
             QStringLiteral("Um Velmora nutzen zu können, müssen Sie die AGBs akzeptieren."));
    // Declining shows a prompt but no inline warning, and sends nothing.
    QVERIFY(!box(w.get(), "boxWarn")->isVisible());
    QVERIFY(m_provider.receivedTargets(QStringLiteral("CreateUser")).isEmpty());
    QVERIFY(reloadedOptions().Username().isEmpty());
    QVERIFY(!reloadedOptions().WaitingForPassword());
}

void TestFirstTime::applicationAccepted() {
    const QString email = QStringLiteral("anna.neu@beispiel.example");
    ScriptedPrompter prompter;
    prompter.queueDialog(terms(true));
    auto w = openWizard();
    QSignalSpy handOver(w.get(), &frmFirstTime::handOver);
    fillApplication(w.get(), email);
    press(w.get(), "cmdDoIt");

    const QList<QByteArray> targets = m_provider.receivedTargets(QStringLiteral("CreateUser"));
    QCOMPARE(targets.size(), 1);
    // Fields go in the order name, vorname, firma, email, telefon, fax, strasse, plz, ort, land,
    // gutschein, referer. Here @ is sent as %40, and ß and ö go out as single bytes %DF and %F6
    // (their code points U+00DF and U+00F6). So "Lange Straße 5" becomes Lange%20Stra%DFe%205.
    QCOMPARE(
        QByteArray(targets.first()).replace("%2E", "."),
        QByteArray("/sms/createUser.php?name=Beispiel&vorname=Anna&firma=&email=anna.neu%40beispiel.example"
                   "&telefon=&fax=&strasse=Lange%20Stra%DFe%205&plz=12345&ort=Bad%20T%F6lz&land=&gutschein="
                   "&referer=Velmora"));
    QCOMPARE(prompter.records().size(), 1); // the terms window only
    cOptionen& stored = reloadedOptions();
    QCOMPARE(stored.Username(), email);
    // An accepted application leaves the account waiting for its password, with the first start
    // not yet complete, and it does not hand over.
    QVERIFY(stored.WaitingForPassword());
    QVERIFY(!stored.FirstStartHasRun());

    QVERIFY(box(w.get(), "boxCompleteNewCustomer")->isVisible());
    QVERIFY(button(w.get(), "cmdBack")->isVisible());
    // Right after applying, the text adds the sentence about the account being freed. The reopened
    // panel in reopensOnCompletionPanel ends after "versand. ".
    QCOMPARE(
        child<QLabel>(w.get(), "lblEmailIsReady")->text(),
        QStringLiteral("Ihr persönliches Kennwort für die Nutzung von Velmora wurde an die eMailadresse: '") +
            email +
            QStringLiteral(
                "' versand. Ihr neues Konto wird von uns in den nächsten Minuten freigeschaltet."));
    QVERIFY(w->isEnabled());
    QVERIFY(!box(w.get(), "boxWait")->isVisible());
    QCOMPARE(handOver.count(), 0);

    // "< Zurück" leads back to the main part; the application stays pending.
    button(w.get(), "cmdBack")->click();
    QVERIFY(!box(w.get(), "boxCompleteNewCustomer")->isVisible());
    QVERIFY(button(w.get(), "cmdDoIt")->isVisible());
    QVERIFY(reloadedOptions().WaitingForPassword());
}

void TestFirstTime::applicationRefused() {
    // The stand-in refuses a second application for an existing address.
    ScriptedPrompter prompter;
    prompter.queueDialog(terms(true));
    auto w = openWizard();
    // The demo address already has an account, so the provider refuses this application and the
    // wizard shows its transfer error.
    fillApplication(w.get(), m_provider.demoEmail());
    press(w.get(), "cmdDoIt");
    QCOMPARE(prompter.messages().size(), 1);
    QCOMPARE(prompter.messages().first().icon, Prompter::Icon::Warning);
    QCOMPARE(prompter.messages().first().title, QStringLiteral("Velmora"));
    QCOMPARE(prompter.messages().first().text,
             QStringLiteral(
                 "Es ist ein Fehler beim Übertragen der Daten aufgetreten, bitte versuchen Sie es später "
                 "nocheinmal."));
    QVERIFY(!box(w.get(), "boxCompleteNewCustomer")->isVisible());
    QVERIFY(w->isEnabled());
    QVERIFY(!box(w.get(), "boxWait")->isVisible());
    QVERIFY(!reloadedOptions().WaitingForPassword());
    QVERIFY(reloadedOptions().Username().isEmpty());
}

void TestFirstTime::applicationWithoutUsableAnswer() {
    // With noanswer the request has to end by timeout. The timeout is lowered to 1500 ms so the
    // press finishes soon, and set back right after.
    QVERIFY(m_provider.setFault(QStringLiteral("CreateUser"), QStringLiteral("noanswer")));
    HttpClient::setDefaultTimeoutForTests(1500);
    ScriptedPrompter prompter;
    prompter.queueDialog(terms(true));
    auto w = openWizard();
    fillApplication(w.get(), QStringLiteral("zeit@beispiel.example"));
    press(w.get(), "cmdDoIt");
    HttpClient::setDefaultTimeoutForTests(5000);
    QCOMPARE(prompter.messages().size(), 1);
    QCOMPARE(prompter.messages().first().icon, Prompter::Icon::Critical);
    QVERIFY(prompter.messages().first().text.startsWith(QStringLiteral("Die Verbindung zum Server")));
    QVERIFY(w->isEnabled());
    QVERIFY(!box(w.get(), "boxWait")->isVisible());
    QVERIFY(!reloadedOptions().WaitingForPassword());
}

void TestFirstTime::reopensOnCompletionPanel() {
    // These are the options an accepted application leaves behind. The wizard then opens straight
    // onto the completion panel, without the back button.
    mOptionen::instance().setUsername(QStringLiteral("anna@beispiel.example"));
    mOptionen::instance().setWaitingForPassword(true);
    mOptionen::instance().save();
    auto w = openWizard();
    QVERIFY(box(w.get(), "boxCompleteNewCustomer")->isVisible());
    // In front of the preface and the main part.
    QVERIFY(
        box(w.get(), "boxCompleteNewCustomer")->isAncestorOf(w->childAt(w->width() / 2, w->height() / 2)));
    QVERIFY(!button(w.get(), "cmdBack")->isVisible());
    QCOMPARE(
        child<QLabel>(w.get(), "lblEmailIsReady")->text(),
        QStringLiteral("Ihr persönliches Kennwort für die Nutzung von Velmora wurde an die eMailadresse: "
                       "'anna@beispiel.example' versand. "));
    QVERIFY(!button(w.get(), "cmdCompleteNewCustomer")->isEnabled());
    // The completion button follows the emptiness of txtPasswordNew both ways.
    field(w.get(), "txtPasswordNew")->setText(QStringLiteral("x"));
    QVERIFY(button(w.get(), "cmdCompleteNewCustomer")->isEnabled());
    field(w.get(), "txtPasswordNew")->clear();
    QVERIFY(!button(w.get(), "cmdCompleteNewCustomer")->isEnabled());
}

void TestFirstTime::completionWrongPassword() {
    mOptionen::instance().setUsername(m_provider.demoEmail());
    mOptionen::instance().setWaitingForPassword(true);
    mOptionen::instance().save();
    ScriptedPrompter prompter;
    auto w = openWizard();
    QSignalSpy handOver(w.get(), &frmFirstTime::handOver);
    field(w.get(), "txtPasswordNew")->setText(QStringLiteral("falsch"));
    press(w.get(), "cmdCompleteNewCustomer");
    QCOMPARE(prompter.messages().size(), 1);
    const auto m = prompter.messages().first();
    QCOMPARE(m.icon, Prompter::Icon::Warning);
    QCOMPARE(m.title, QStringLiteral("Unbekanntes Benutzerkonto"));
    QCOMPARE(m.text, QStringLiteral("Das eingegebene Kennwort ist nicht korrekt.") + kCrLf + kCrLf +
                         QStringLiteral("Bitte überprüfen Sie Ihre Daten."));
    // A wrong password keeps focus in the field with its text selected for retyping, and the
    // pending state is kept.
    QCOMPARE(w->focusWidget(), field(w.get(), "txtPasswordNew"));
    QCOMPARE(field(w.get(), "txtPasswordNew")->selectedText(), QStringLiteral("falsch"));
    QCOMPARE(handOver.count(), 0);
    QVERIFY(reloadedOptions().WaitingForPassword());
    QVERIFY(!reloadedOptions().FirstStartHasRun());
}

void TestFirstTime::completionAccepted() {
    // The whole road: apply, come back at the next start, enter the mailed password.
    const QString email = QStringLiteral("berta@beispiel.example");
    {
        ScriptedPrompter prompter;
        prompter.queueDialog(terms(true));
        auto w = openWizard();
        fillApplication(w.get(), email);
        press(w.get(), "cmdDoIt");
        QVERIFY(box(w.get(), "boxCompleteNewCustomer")->isVisible());
        w->close();
    }
    // The password the provider mailed when it accepted the application.
    const QString password = mailedPassword(email);
    QVERIFY(!password.isEmpty());

    // This drops the cached options so the second wizard reads what the first one saved.
    mOptionen::resetForTests();
    ScriptedPrompter prompter;
    auto w = openWizard();
    QSignalSpy handOver(w.get(), &frmFirstTime::handOver);
    QVERIFY(box(w.get(), "boxCompleteNewCustomer")->isVisible());
    field(w.get(), "txtPasswordNew")->setText(password);
    child<QCheckBox>(w.get(), "chkRememberPasswordNew")->setChecked(true);
    // With chkRememberPasswordNew checked, the entered password is expected in the stored options
    // afterwards.
    press(w.get(), "cmdCompleteNewCustomer");

    QCOMPARE(prompter.messages().size(), 1);
    QCOMPARE(prompter.messages().first().icon, Prompter::Icon::Information);
    QCOMPARE(prompter.messages().first().title, QStringLiteral("Velmora"));
    QCOMPARE(prompter.messages().first().text, QStringLiteral("Ihr Konto ist jetzt freigeschaltet."));
    QCOMPARE(handOver.count(), 1);
    QVERIFY(!w->isVisible());
    cOptionen& stored = reloadedOptions();
    QVERIFY(stored.FirstStartHasRun());
    QVERIFY(!stored.WaitingForPassword());
    QCOMPARE(stored.kennwort(), password);
    QCOMPARE(stored.Username(), email);
    QVERIFY(m_provider.balance(email) > 0); // the account went live
}

void TestFirstTime::skipCheck() {
    mOptionen::instance().setUsername(QStringLiteral("anna@beispiel.example"));
    mOptionen::instance().setWaitingForPassword(true);
    mOptionen::instance().save();
    auto w = openWizard();
    QSignalSpy handOver(w.get(), &frmFirstTime::handOver);
    // Skipping on the completion panel hands over and marks the first start as run, but keeps the
    // account waiting for its password.
    button(w.get(), "cmdCancel")->click();
    QCOMPARE(handOver.count(), 1);
    QVERIFY(!w->isVisible());
    cOptionen& stored = reloadedOptions();
    QVERIFY(stored.FirstStartHasRun());
    QVERIFY(stored.WaitingForPassword());
}

void TestFirstTime::closingChangesNothing_data() {
    QTest::addColumn<QString>("how");
    // The three ways to leave: the exit button, Escape in a field and a direct close.
    QTest::newRow("Assistent abbrechen") << "button";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close box") << "close";
}

void TestFirstTime::closingChangesNothing() {
    QFETCH(QString, how);
    auto w = openWizard();
    QSignalSpy handOver(w.get(), &frmFirstTime::handOver);
    button(w.get(), "cmdNext")->click();
    field(w.get(), "txtOldEmail")->setText(QStringLiteral("someone@beispiel.example"));
    QCOMPARE(button(w.get(), "cmdExit")->text(), QStringLiteral("Assistent abbrechen"));
    if (how == QLatin1String("button")) {
        button(w.get(), "cmdExit")->click();
    } else if (how == QLatin1String("escape")) {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // Escape is sent to the e-mail field while the window is active.
        QTest::keyClick(field(w.get(), "txtOldEmail"), Qt::Key_Escape);
    } else {
        w->close();
    }
    QCOMPARE(handOver.count(), 1);
    QVERIFY(!w->isVisible());
    // close on an already hidden wizard must not send handOver again, so the count stays at one.
    w->close(); // a second close hands over no second time
    QCOMPARE(handOver.count(), 1);
    cOptionen& stored = reloadedOptions();
    // Leaving by any of these ways stores nothing, not even the typed e-mail.
    QVERIFY(!stored.FirstStartHasRun());
    QVERIFY(!stored.WaitingForPassword());
    QVERIFY(stored.Username().isEmpty());
}

int main(int argc, char* argv[]) {
    // A QApplication is needed before any widget is made. qExec then runs every test slot and
    // returns the failure count as the exit code.
    QApplication app(argc, argv);
    TestFirstTime test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frmfirsttime.moc"
