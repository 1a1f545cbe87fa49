/*
 * Drives the phonebook window, which docks to the main window and reads its contacts from the
 * provider process. One account and eight contacts are created once per run. Every case builds a
 * fresh frmMain with a stored login and opens the phonebook through togglePhonebook, and
 * openPhonebook counts it as open only once a /telefonbuch/ page has loaded and lists telefon:
 * links. Picking a contact closes the phonebook and fills the main window's recipient name, prefix
 * key and number field, and clears the privat and öffentlich boxes. Fixed-line numbers bring a
 * warning through the ScriptedPrompter, and a link without a separator brings a critical message.
 * Other cases check the encoded password in the page address, the password prompt, the docking,
 * links from other hosts or with a pick only in their query, the close link, the refused context
 * menu, and each way of closing; cleanup deletes the main window so none of its windows reaches
 * the next case.
 */
#include "VelmoraResources.h"
#include "common/PageClick.h"
#include "common/ProviderProcess.h"
#include "common/ScriptedPrompter.h"
#include "core/ToolRegistry.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "net/HttpClient.h"
#include "ui/main/frmMain.h"
#include "ui/phonebook/frmPhonebook.h"
#include "ui/web/WebBrowser.h"
#include "ui/web/WebEngineLoader.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

const QString kEmail = QStringLiteral("telefonbuch@beispiel.example");
// Blank, "&" and "=" would each change the page address if they went out as typed.
const QString kPassword = QStringLiteral("ge heim&x=1");

// Plain char pointers keep the table a constant aggregate; names are read as UTF-8 and numbers as
// Latin-1 when the table is loaded.
struct Contact {
    const char* name;
    const char* number;
};
// Each of the eight contacts is clicked by name in one row of pick_data.
const Contact kContacts[] = {
    {"Anna Beispiel", "00491701234567"}, {"Bernd", "004915209876543"},  {"Clara", "00436641234567"},
    {"Dora", "0041791234567"},           {"Festnetz", "0049301234567"}, {"Wien", "0043112345678"},
    {"Bern", "0041311234567"},           {"Paris", "0033612345678"},
};

} // namespace

class TestPhonebook : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageAddressCarriesEncodedPassword();
    void asksForPasswordWhenNoneIsStored();
    void dockedAndFollowing();
    void pick_data();
    void pick();
    void linkReachedOtherwise_data();
    void linkReachedOtherwise();
    void publicBoxUncheckedByPick();
    void malformedLink();
    void linksOfOtherPagesIgnored_data();
    void linksOfOtherPagesIgnored();
    void closeLink();
    void contextMenuRefused();
    void closedByBulkModeAndMainWindow();
    void toggleButtonClosesIt();

private:
    frmPhonebook* openPhonebook();
    // Looks a check box up by object name among the main window's children.
    QCheckBox* box(const char* name) { return m_main->findChild<QCheckBox*>(QLatin1String(name)); }

    ProviderProcess m_provider;
    QTemporaryDir m_programDir;
    // Held in a unique_ptr, so that cleanup can delete the window between cases.
    std::unique_ptr<frmMain> m_main;
};

void TestPhonebook::initTestCase() {
    // These checks read and click pages through the engine's own objects, which exist only
    // with the engine in this process.
    WebEngineLoader::setPlacement(WebEngineLoader::Placement::InThisProcess);
    initVelmoraResources();
    HttpClient::setDefaultTimeoutForTests(5000);
    QVERIFY(m_provider.start());
    QVERIFY(m_provider.writeOemInf(m_programDir.path()));
    tools::setProgramDirForTests(m_programDir.path());
    mUrls::resetForTests();
    QVERIFY(m_provider.createAccount(kEmail, kPassword, 100));
    // Contacts are added once per run; the cases only read and pick them.
    for (const Contact& c : kContacts)
        QVERIFY(m_provider.addContact(kEmail, QString::fromUtf8(c.name), QString::fromLatin1(c.number)));
}

void TestPhonebook::init() {
    // Deleting the settings and resetting mOptionen before storing the login means each case
    // starts with only these four values saved.
    QFile::remove(ToolRegistry::settingsFilePath());
    mOptionen::resetForTests();
    cOptionen& o = mOptionen::instance();
    o.setUsername(kEmail);
    o.setKennwort(kPassword);
    o.setFirstStartHasRun(true);
    o.save();
    m_provider.clearReceived();

    // The main window is created after save, so it starts with this login.
    m_main = std::make_unique<frmMain>();
    // The prefix list is filled before any pick sets a prefix key.
    m_main->fillPrefixList();
    m_main->move(100, 100);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void TestPhonebook::cleanup() {
    // Deleting the main window takes its phonebook with it.
    m_main.reset();
    // Windows closed by deleteLater are deleted here rather than on some later loop turn inside
    // the next case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed windows
}

// Returns null whenever opening, loading or logging in fails, so each caller's QVERIFY(phonebook)
// fails at once.
frmPhonebook* TestPhonebook::openPhonebook() {
    m_main->togglePhonebook();
    auto* phonebook = m_main->findChild<frmPhonebook*>();
    if (!phonebook)
        return nullptr;
    QSignalSpy loaded(phonebook->browser(), &WebBrowser::documentComplete);
    // Only a completed load whose address contains /telefonbuch/ counts; other completions are
    // skipped.
    const auto pageLoaded = [&] {
        for (const QList<QVariant>& args : std::as_const(loaded)) {
            if (args.first().toString().contains(QLatin1String("/telefonbuch/")))
                return true;
        }
        return false;
    };
    // A missing window, an unexposed window and a page that never loads all give null.
    if (!QTest::qWaitForWindowExposed(phonebook) || !PageClick::waitUntil(pageLoaded))
        return nullptr;
    // Logged in: the contacts are listed.
    if (PageClick::evalJs(phonebook->browser()->page(),
                          QStringLiteral("document.querySelectorAll(\"a[href^='telefon:']\").length"))
            .toInt() == 0)
        return nullptr;
    // Zero telefon: links would mean the contacts were not listed, which leads to null above.
    return phonebook;
}

void TestPhonebook::pageAddressCarriesEncodedPassword() {
    frmPhonebook* phonebook = openPhonebook();
    QVERIFY(phonebook);
    QCOMPARE(phonebook->windowTitle(), QStringLiteral("Telefonbuch"));
    QVERIFY(m_main->isPhonebookOpen());
    // The first Phonebook request is the one that carried the login.
    const QList<QByteArray> targets = m_provider.receivedTargets(QStringLiteral("Phonebook"));
    QVERIFY(!targets.isEmpty());
    QByteArray target = targets.first();
    // A dot in the e-mail may arrive as %2E; turning it back leaves one form to compare.
    target.replace("%2E", ".");
    // The password ge heim&x=1 must arrive as ge%20heim%26x%3D1: the blank becomes %20, & becomes
    // %26 and = becomes %3D, so the password stays one query value.
    QCOMPARE(target, QByteArray("/telefonbuch/telefonbuch.php?email=telefonbuch@beispiel.example"
                                "&passwort=ge%20heim%26x%3D1"));
}

void TestPhonebook::asksForPasswordWhenNoneIsStored() {
    // An empty stored password makes the window ask for one before it loads.
    mOptionen::instance().setKennwort(QString());
    mOptionen::instance().save();
    ScriptedPrompter prompter;
    // The queued script answers the password dialog by typing kPassword and clicking OK, and
    // returns the dialog's result as the prompt's answer.
    prompter.queueDialog([](QDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(kPassword);
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        return dialog->result();
    });
    frmPhonebook* phonebook = openPhonebook();
    QVERIFY(phonebook); // the typed password logged in: the contacts are there
    // Exactly one prompt, and it is the dialog.
    QCOMPARE(prompter.records().size(), 1);
    QCOMPARE(prompter.records().first().kind, QStringLiteral("dialog"));
    QVERIFY(mOptionen::instance().kennwort().isEmpty()); // a typed password is not stored
}

void TestPhonebook::dockedAndFollowing() {
    frmPhonebook* phonebook = openPhonebook();
    QVERIFY(phonebook);
    QCOMPARE(phonebook->height(), m_main->height());
    // A fixed border: the user cannot change its size.
    QCOMPARE(phonebook->minimumSize(), phonebook->maximumSize());
    // QRect::right is left + width − 1, so + 1 is the first column right of the main window: the
    // two frames touch.
    QCOMPARE(phonebook->frameGeometry().left(), m_main->frameGeometry().right() + 1);
    QCOMPARE(phonebook->frameGeometry().top(), m_main->frameGeometry().top());
    // The browser fills the whole client area of the phonebook.
    QCOMPARE(phonebook->browser()->geometry(), phonebook->rect());

    // Moving the main window must bring the phonebook along; QTRY waits for the following move.
    m_main->move(m_main->x() + 40, m_main->y() + 30);
    QTRY_COMPARE(phonebook->frameGeometry().left(), m_main->frameGeometry().right() + 1);
    QTRY_COMPARE(phonebook->frameGeometry().top(), m_main->frameGeometry().top());
}

void TestPhonebook::pick_data() {
    QTest::addColumn<QString>("number"); // as stored; the page splits it in its link
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefixKey");
    QTest::addColumn<QString>("numberField");
    QTest::addColumn<QString>("warning"); // "" = none

    // For a mobile number the field keeps only the tail: 0049, 170 and 1234567 give key G170 and
    // field 1234567.
    QTest::newRow("0049 mobile") << "00491701234567"
                                 << "Anna Beispiel"
                                 << "G170"
                                 << "1234567"
                                 << "";
    QTest::newRow("00491520") << "004915209876543"
                              << "Bernd"
                              << "G1520"
                              << "9876543"
                              << "";
    QTest::newRow("0043 mobile") << "00436641234567"
                                 << "Clara"
                                 << "A664"
                                 << "1234567"
                                 << "";
    QTest::newRow("0041 mobile") << "0041791234567"
                                 << "Dora"
                                 << "S79"
                                 << "1234567"
                                 << "";
    // A number with no mobile prefix gets key W and keeps the whole number in the field; the three
    // countries named each add their own warning.
    QTest::newRow("German fixed line") << "0049301234567"
                                       << "Festnetz"
                                       << "W"
                                       << "0049301234567"
                                       << "Dies ist keine Mobilfunkvorwahl für Deutschland.";
    QTest::newRow("Austrian fixed line") << "0043112345678"
                                         << "Wien"
                                         << "W"
                                         << "0043112345678"
                                         << "Dies ist keine Mobilfunkvorwahl für Österreich.";
    QTest::newRow("Swiss fixed line") << "0041311234567"
                                      << "Bern"
                                      << "W"
                                      << "0041311234567"
                                      << "Dies ist keine Mobilfunkvorwahl für die Schweiz.";
    // A country outside the three gets key W with no warning.
    QTest::newRow("other country") << "0033612345678"
                                   << "Paris"
                                   << "W"
                                   << "0033612345678"
                                   << "";
}

void TestPhonebook::pick() {
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, prefixKey);
    QFETCH(QString, numberField);
    QFETCH(QString, warning);

    QVERIFY(number.endsWith(numberField)); // the table itself: the number field is the number's tail
    ScriptedPrompter prompter;
    QPointer<frmPhonebook> phonebook = openPhonebook();
    QVERIFY(phonebook);
    // Privat is checked first, so the pick can be seen to clear it.
    box("chkPrivat")->setChecked(true);
    QVERIFY(PageClick::clickLink(phonebook->browser(), name));
    // A successful pick closes and deletes the phonebook.
    QVERIFY(PageClick::waitUntil([&] { return !phonebook; }));

    QCOMPARE(m_main->recipientName(), name);
    QCOMPARE(m_main->chosenPrefixKey(), prefixKey);
    QCOMPARE(m_main->numberText(), numberField);
    QVERIFY(!box("chkPrivat")->isChecked());
    QVERIFY(!box("chkPublic")->isChecked());
    QVERIFY(!m_main->isPhonebookOpen());
    if (warning.isEmpty()) {
        QVERIFY(prompter.messages().isEmpty());
        // With no warning, focus moves to the SMS text field, and QTRY waits for that.
        QTRY_COMPARE(m_main->focusWidget(), m_main->findChild<QWidget*>(QStringLiteral("txtSMS")));
    } else {
        // Exactly one message, with the warning icon and the program's title.
        QCOMPARE(prompter.messages().size(), 1);
        QCOMPARE(prompter.messages().first().icon, Prompter::Icon::Warning);
        QCOMPARE(prompter.messages().first().title, QStringLiteral("Velmora"));
        QCOMPARE(prompter.messages().first().text, warning);
    }
}

void TestPhonebook::linkReachedOtherwise_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("script") << "script";
    QTest::newRow("keyboard") << "keyboard";
}

// Whatever way the page reaches a link, it arrives as written: "Clara@0043/…" is no address
// of a computer in octal.
void TestPhonebook::linkReachedOtherwise() {
    QFETCH(QString, how);
    ScriptedPrompter prompter;
    QPointer<frmPhonebook> phonebook = openPhonebook();
    QVERIFY(phonebook);
    const QString link =
        QStringLiteral("Array.from(document.links).find(function(a){return a.textContent==='Clara';})");
    // Here location.href is set inside setTimeout, so evalJs returns before the navigation starts,
    // and the link is reached without a click.
    if (how == QLatin1String("script")) {
        PageClick::evalJs(
            phonebook->browser()->page(),
            QStringLiteral("setTimeout(function(){location.href=(%1).getAttribute('href');},0);true")
                .arg(link));
    } else {
        // Here the link is focused by script and Return is sent to the render widget, which
        // follows the focused link.
        QVERIFY(PageClick::evalJs(phonebook->browser()->page(), QStringLiteral("(%1).focus();true").arg(link))
                    .toBool());
        QTest::keyClick(PageClick::renderWidget(phonebook->browser()), Qt::Key_Return);
    }
    QVERIFY(PageClick::waitUntil([&] { return !phonebook; }));
    QCOMPARE(m_main->recipientName(), QStringLiteral("Clara"));
    QCOMPARE(m_main->chosenPrefixKey(), QStringLiteral("A664"));
    QCOMPARE(m_main->numberText(), QStringLiteral("1234567"));
    // Clara's number, 0043 664 1234567, is a mobile one, so no message.
    QVERIFY(prompter.messages().isEmpty());
}

void TestPhonebook::publicBoxUncheckedByPick() {
    ScriptedPrompter prompter;
    // Checking öffentlich disables privat, as the next line checks.
    box("chkPublic")->setChecked(true);
    QVERIFY(!box("chkPrivat")->isEnabled());
    QPointer<frmPhonebook> phonebook = openPhonebook();
    QVERIFY(phonebook);
    QVERIFY(PageClick::clickLink(phonebook->browser(), QStringLiteral("Anna Beispiel")));
    QVERIFY(PageClick::waitUntil([&] { return !phonebook; }));
    // Unchecking "öffentlich" gives "privat" back, as the two boxes are coupled.
    QVERIFY(!box("chkPublic")->isChecked());
    QVERIFY(box("chkPrivat")->isEnabled());
}

void TestPhonebook::malformedLink() {
    ScriptedPrompter prompter;
    QPointer<frmPhonebook> phonebook = openPhonebook();
    QVERIFY(phonebook);
    // A recipient set beforehand makes the error's effect on the fields visible.
    m_main->setRecipient(QStringLiteral("Vorher"), QStringLiteral("G172"), QStringLiteral("5551234"));
    // A link of the page with a name piece and no separator.
    PageClick::evalJs(
        phonebook->browser()->page(),
        QStringLiteral("var a=document.createElement('a');a.id='kaputt';a.href='telefon://Anna';"
                       "a.textContent='kaputt';document.body.prepend(a);true"));
    // #kaputt is the link created above, with the name but no separator.
    QVERIFY(PageClick::click(phonebook->browser(), QStringLiteral("#kaputt")));
    QVERIFY(PageClick::waitUntil([&] { return !prompter.messages().isEmpty(); }));
    QCOMPARE(prompter.messages().size(), 1);
    QCOMPARE(prompter.messages().first().icon, Prompter::Icon::Critical);
    QCOMPARE(prompter.messages().first().title, QStringLiteral("Velmora"));
    QCOMPARE(prompter.messages().first().text,
             QStringLiteral("Es trat ein Fehler beim Auswerten der Telefonnummer auf."));
    // After the error the key is G150 and the number empty; the G172 and 5551234 set before are
    // gone.
    QCOMPARE(m_main->chosenPrefixKey(), QStringLiteral("G150"));
    QVERIFY(m_main->numberText().isEmpty());
    // The same link again, as a later event: whatever the first click set off has happened by the
    // time the second one is answered, and the window is still there to answer it.
    QVERIFY(PageClick::click(phonebook->browser(), QStringLiteral("#kaputt")));
    QVERIFY(PageClick::waitUntil([&] { return prompter.messages().size() > 1; }));
    QCOMPARE(prompter.messages().size(), 2);
    // Unlike a good pick, the error leaves the phonebook open.
    QVERIFY(phonebook);
    QVERIFY(phonebook->isVisible());
    QVERIFY(m_main->isPhonebookOpen());
}

void TestPhonebook::linksOfOtherPagesIgnored_data() {
    QTest::addColumn<QString>("attack");
    // The phonebook led the window (by a redirect, say) to a page of another host, which then
    // hands over a pick without any click.
    QTest::newRow("page of another host hands over a pick") << "foreignPage";
    // A link of the phonebook to another address that merely carries a pick in its query.
    QTest::newRow("address carrying telefon:// in its query") << "queryLink";
}

void TestPhonebook::linksOfOtherPagesIgnored() {
    QFETCH(QString, attack);
    ScriptedPrompter prompter;
    QPointer<frmPhonebook> phonebook = openPhonebook();
    QVERIFY(phonebook);
    // A recipient set beforehand shows whether anything was taken as a pick.
    m_main->setRecipient(QStringLiteral("Vorher"), QStringLiteral("G172"), QStringLiteral("5551234"));
    WebBrowser* web = phonebook->browser();
    // beforeNavigate records each address the page asks for, and navigateComplete each one that
    // finished.
    QSignalSpy asked(web, &WebBrowser::beforeNavigate);
    QSignalSpy ended(web, &WebBrowser::navigateComplete);
    // Tells whether any recorded emission's first argument contains the given part.
    const auto seen = [](const QSignalSpy& spy, const QString& part) {
        for (const QList<QVariant>& args : spy) {
            if (args.first().toString().contains(part))
                return true;
        }
        return false;
    };
    const QString pick = QStringLiteral("telefon://Mallory@0049/1709999999");
    if (attack == QLatin1String("foreignPage")) {
        // The same stand-in under another host name is another origin.
        QString foreign = web->currentUrl();
        QVERIFY(foreign.contains(QLatin1String("//127.0.0.1:")));
        foreign.replace(QLatin1String("//127.0.0.1:"), QLatin1String("//localhost:"));
        PageClick::evalJs(web->page(),
                          QStringLiteral("location.href=%1;true").arg(PageClick::jsString(foreign)));
        // Waits for both the address and a completed navigation on localhost, so the next script
        // runs in the localhost page.
        QVERIFY(PageClick::waitUntil([&] {
            return web->currentUrl().contains(QLatin1String("//localhost:")) &&
                   seen(ended, QStringLiteral("//localhost:"));
        }));
        PageClick::evalJs(web->page(),
                          QStringLiteral("location.href=%1;true").arg(PageClick::jsString(pick)));
        // The window's hook has decided once the browser reports the navigation.
        QVERIFY(PageClick::waitUntil([&] { return seen(asked, QStringLiteral("Mallory")); }));
    } else {
        const QString address = m_provider.url(QStringLiteral("Phonebook")) + QStringLiteral("?ziel=") + pick;
        PageClick::evalJs(web->page(),
                          QStringLiteral("var a=document.createElement('a');a.id='weiter';a.href=%1;"
                                         "a.textContent='weiter';document.body.prepend(a);true")
                              .arg(PageClick::jsString(address)));
        // A real click on the link, as a user would make it.
        QVERIFY(PageClick::click(web, QStringLiteral("#weiter")));
        // Followed as the address it is, not taken as a pick.
        QVERIFY(PageClick::waitUntil([&] { return seen(ended, QStringLiteral("ziel=")); }));
    }
    // Recipient, key and number are still the ones set before, there is no message, and the window
    // is open: neither case was taken as a pick.
    QCOMPARE(m_main->recipientName(), QStringLiteral("Vorher"));
    QCOMPARE(m_main->chosenPrefixKey(), QStringLiteral("G172"));
    QCOMPARE(m_main->numberText(), QStringLiteral("5551234"));
    QVERIFY(prompter.messages().isEmpty());
    QVERIFY(phonebook);
    QVERIFY(m_main->isPhonebookOpen());
}

void TestPhonebook::closeLink() {
    QPointer<frmPhonebook> phonebook = openPhonebook();
    QVERIFY(phonebook);
    QVERIFY(PageClick::click(phonebook->browser(), QStringLiteral("a[href='close://']")));
    QVERIFY(PageClick::waitUntil([&] { return !phonebook; }));
    QVERIFY(!m_main->isPhonebookOpen());
    // Focus returns to the SMS text field of the main window.
    QTRY_COMPARE(m_main->focusWidget(), m_main->findChild<QWidget*>(QStringLiteral("txtSMS")));
}

void TestPhonebook::contextMenuRefused() {
    QPointer<frmPhonebook> phonebook = openPhonebook();
    QVERIFY(phonebook);
    QWebEnginePage* page = phonebook->browser()->page();
    // Counts the page's contextmenu events, so the test can tell when the right click has reached
    // the page.
    PageClick::evalJs(page, QStringLiteral("window.ctx=0;document.addEventListener('contextmenu',"
                                           "function(){window.ctx++;});true"));
    // A right click on the page heading.
    QVERIFY(PageClick::click(phonebook->browser(), QStringLiteral("h2"), Qt::RightButton));
    // The page asks for its menu in the same step in which it counts the event, and answers the
    // script after that: a menu that was to open is open once the count is read.
    QVERIFY(PageClick::waitUntil(
        [&] { return PageClick::evalJs(page, QStringLiteral("window.ctx")).toInt() > 0; }));
    // No top-level QMenu may be visible.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!(qobject_cast<QMenu*>(w) && w->isVisible()));
    QVERIFY(phonebook);
}

void TestPhonebook::closedByBulkModeAndMainWindow() {
    QPointer<frmPhonebook> phonebook = openPhonebook();
    QVERIFY(phonebook);
    // Entering bulk mode closes the phonebook.
    m_main->enterMultiSMS();
    QTRY_VERIFY(!phonebook);
    QVERIFY(!m_main->isPhonebookOpen());
    // Leaving bulk mode lets openPhonebook open the window again.
    m_main->disableMultiSMS();

    phonebook = openPhonebook();
    QVERIFY(phonebook);
    // Closing the main window closes the phonebook with it.
    m_main->close();
    QTRY_VERIFY(!phonebook);
}

void TestPhonebook::toggleButtonClosesIt() {
    QPointer<frmPhonebook> phonebook = openPhonebook();
    QVERIFY(phonebook);
    // A second toggle closes the window that the first toggle opened.
    m_main->togglePhonebook();
    QTRY_VERIFY(!phonebook);
    QVERIFY(!m_main->isPhonebookOpen());

    // Its own close box tells the main window too.
    phonebook = openPhonebook();
    QVERIFY(phonebook);
    // Closed through its own close, not through the main window.
    phonebook->close();
    QTRY_VERIFY(!phonebook);
    QVERIFY(!m_main->isPhonebookOpen());
    phonebook = openPhonebook(); // and it opens again, with the page loaded anew
    QVERIFY(phonebook);
}

int main(int argc, char* argv[]) {
    // The widgets and the web engine need a QApplication; qExec runs each private slot in order,
    // with init and cleanup around each one.
    QApplication app(argc, argv);
    TestPhonebook test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frmphonebook.moc"
