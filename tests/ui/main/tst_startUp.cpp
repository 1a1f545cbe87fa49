/*
 * Drives the start-up path piece by piece: a MainFixture supplies branding INI text (CRLF line
 * ends) and a scratch directory, the splash is checked for its labels and logo, frmMain::load is
 * checked for the exact sequence of step texts it announces, AppStart is checked for when it skips
 * the first-start wizard, and the password dialog is answered through ScriptedPrompter. A
 * ScriptedPrompter takes one callback per expected dialog; the callback receives the QDialog and
 * returns its result code. The splash tests call Branding::fixProductName after building the
 * fixture and before constructing frmSplash.
 */
#include "common/ChildByName.h"
#include "common/MainFixture.h"
#include "common/ScriptedPrompter.h"
#include "core/VelmoraVersion.h"
#include "ui/account/PasswordPrompt.h"
#include "ui/account/frmLogin.h"
#include "ui/main/AppStart.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Start-up: the splash and its steps, the first-window decision, and the password prompt.
class tst_startUp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initVelmoraResources(); }

    void splashShowsNameVersionAndLogo();
    void brokenLogoKeepsBuiltIn();
    void loadAnnouncesEveryStepInOrder();
    void storedNewsVersionSkipsWizard();
    void freshStoreWantsWizard();
    void passwordPromptAnswers_data();
    void passwordPromptAnswers();
    void storedPasswordNeverPrompts();
};

void tst_startUp::splashShowsNameVersionAndLogo() {
    // The logo is named relative to the fixture directory, so the red image saved into fx.dir
    // under the same name becomes the splash logo; pixel (10,10) lies well inside the 100×30
    // image.
    MainFixture fx(QStringLiteral("[Strings]\r\nProductName=Funkbote\r\n[Images]\r\nLogo=logo.png\r\n"));
    QImage logo(100, 30, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QVERIFY(logo.save(fx.dir.filePath(QStringLiteral("logo.png"))));
    Branding::fixProductName();
    frmSplash splash;
    QCOMPARE(child<QLabel>(&splash, "lblProductName")->text(), QStringLiteral("Funkbote"));
    // The version text is assembled from the three VelmoraVersion parts, so parts 4, 1 and 7 would
    // give "Version 4.1.7".
    QCOMPARE(child<QLabel>(&splash, "lblVersion")->text(), QStringLiteral("Version %1.%2.%3")
                                                               .arg(VelmoraVersion::Major)
                                                               .arg(VelmoraVersion::Minor)
                                                               .arg(VelmoraVersion::Revision));
    QCOMPARE(child<QLabel>(&splash, "lblInfo")->text(), QStringLiteral("Lade ..."));
    QCOMPARE(child<QLabel>(&splash, "imgLogo")->pixmap().toImage().pixelColor(10, 10), QColor(Qt::red));
    // info() changes the shown text; infoText() reads back what info() last set.
    splash.info(QStringLiteral("Lade Theme ..."));
    QCOMPARE(splash.infoText(), QStringLiteral("Lade Theme ..."));
}

void tst_startUp::brokenLogoKeepsBuiltIn() {
    // The configured logo file is never written to fx.dir, and with no [Strings] section the name
    // label falls back to "Velmora"; the splash must still show a non-null pixmap.
    MainFixture fx(QStringLiteral("[Images]\r\nLogo=fehlt.png\r\n"));
    fx.writeFile(QStringLiteral("kaputt.png"), QByteArray("kein Bild"));
    Branding::fixProductName();
    frmSplash splash;
    QVERIFY(!child<QLabel>(&splash, "imgLogo")->pixmap().isNull());
    QCOMPARE(child<QLabel>(&splash, "lblProductName")->text(), QStringLiteral("Velmora"));
}

void tst_startUp::loadAnnouncesEveryStepInOrder() {
    MainFixture fx;
    Branding::fixProductName();
    frmSplash splash;
    QStringList steps;
    // Every infoShown text is appended in emission order, so the comparison below checks both the
    // count and the order of the steps.
    connect(&splash, &frmSplash::infoShown, [&steps](const QString& t) { steps << t; });
    frmMain w;
    w.load(&splash);
    // Loading may finish through the event loop, so isLoaded is polled instead of checked once.
    QTRY_VERIFY(w.isLoaded());
    QCOMPARE(steps, QStringList(
                        {QStringLiteral("Lade Velmora ..."), QStringLiteral("Lade Theme ..."),
                         QStringLiteral("Initialisiere Vorwahlen ..."), QStringLiteral("Lade Signaturen ..."),
                         QStringLiteral("Suche nach Updates ..."), QStringLiteral("Überprüfe Guthaben ..."),
                         QStringLiteral("MRU laden ..."), QStringLiteral("News herunterladen ..."),
                         QStringLiteral("Optionen wiederherstellen ..."),
                         QStringLiteral("Sitzung wiederherstellen ..."), QStringLiteral("Velmora geladen")}));
}

void tst_startUp::storedNewsVersionSkipsWizard() {
    MainFixture fx;
    const QString app = QString::fromLatin1(ToolRegistry::kAppKey);
    // With firstStartHasRun stored as "false" the test still expects the main window without a
    // wizard, so the stored infoVersion alone must decide. The singletons are reset only after
    // these writes.
    ToolRegistry::setValue(app, QStringLiteral("infoVersion"), QStringLiteral("3"));
    ToolRegistry::setValue(app, QStringLiteral("firstStartHasRun"), QStringLiteral("false"));
    MainFixture::resetSingletons();
    AppStart start;
    QSignalSpy shown(&start, &AppStart::mainWindowShown);
    start.run();
    // run() continues through the event loop; mainWindowShown must fire exactly once.
    QTRY_COMPARE(shown.size(), 1);
    QVERIFY(start.mainWindow() && start.mainWindow()->isVisible());
    QVERIFY(!start.splash()->isVisible());
    // A completed run writes "true" back to the store, so the next start also skips the wizard.
    QCOMPARE(ToolRegistry::getValue(app, QStringLiteral("firstStartHasRun")), QStringLiteral("true"));
    start.mainWindow()->close();
}

void tst_startUp::freshStoreWantsWizard() {
    MainFixture fx;
    // On an empty store the decision is "wizard", and deciding writes nothing: the key still reads
    // as an empty QString.
    QVERIFY(AppStart::decideFirstStart());
    QCOMPARE(ToolRegistry::getValue(QString::fromLatin1(ToolRegistry::kAppKey),
                                    QStringLiteral("firstStartHasRun")),
             QString());
    // Setting the flag through mOptionen alone is enough to flip the decision.
    mOptionen::instance().setFirstStartHasRun(true);
    QVERIFY(!AppStart::decideFirstStart());
}

void tst_startUp::passwordPromptAnswers_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected");
    // Both accepting ways return the typed text; cancel, Escape and the close box all return an
    // empty string.
    QTest::newRow("ok") << "ok"
                        << "geheim";
    QTest::newRow("enter") << "enter"
                           << "geheim";
    QTest::newRow("cancel") << "cancel"
                            << "";
    QTest::newRow("escape") << "escape"
                            << "";
    QTest::newRow("close box") << "close"
                               << "";
}

void tst_startUp::passwordPromptAnswers() {
    QFETCH(QString, how);
    QFETCH(QString, expected);
    ScriptedPrompter prompter;
    // A first prompt answered with OK must not leak into the second.
    prompter.queueDialog([](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(QStringLiteral("alt"));
        return int(QDialog::Accepted);
    });
    QCOMPARE(frmLogin::askForPassword(QStringLiteral("a@b.example")), QStringLiteral("alt"));
    QString email;
    QString startText;
    prompter.queueDialog([&](QDialog* d) {
        auto* pw = d->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
        auto* mail = d->findChild<QLineEdit*>(QStringLiteral("txtEmail"));
        email = mail->text();
        startText = pw->text();
        // QVERIFY and QCOMPARE return from the function they are in, and the surrounding callback
        // must return an int, so the checks run inside an immediately called void lambda.
        [&] {
            QVERIFY(!mail->isEnabled());
            QCOMPARE(pw->echoMode(), QLineEdit::Password);
            QCOMPARE(d->windowTitle(), QStringLiteral("Kennwort eingeben"));
        }();
        pw->setText(QStringLiteral("geheim"));
        // The dialog is shown so that the clicks and key presses reach its widgets.
        d->show();
        if (how == QLatin1String("ok"))
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(pw, Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(pw, Qt::Key_Escape);
        else
            d->close();
        // The callback returns whatever result the dialog itself ended with, so askForPassword
        // sees the outcome of the real button, key or close.
        return d->result();
    });
    QCOMPARE(frmLogin::askForPassword(QStringLiteral("a@b.example")), expected);
    QCOMPARE(email, QStringLiteral("a@b.example"));
    QCOMPARE(startText, QString());
}

void tst_startUp::storedPasswordNeverPrompts() {
    MainFixture fx;
    ScriptedPrompter prompter;
    // With a stored password the value is returned as-is and no dialog is recorded.
    mOptionen::instance().setUsername(QStringLiteral("x@y.example"));
    mOptionen::instance().setKennwort(QStringLiteral("gespeichert"));
    QCOMPARE(PasswordPrompt::passwordOrAsk(), QStringLiteral("gespeichert"));
    QVERIFY(prompter.records().isEmpty());
    // After the password is emptied, exactly one prompt is recorded; no callback is queued for it,
    // and the answer is empty.
    mOptionen::instance().setKennwort(QString());
    QCOMPARE(PasswordPrompt::passwordOrAsk(), QString());
    QCOMPARE(prompter.records().size(), 1);
    // The empty answer is not written back as the stored password.
    QCOMPARE(mOptionen::instance().kennwort(), QString());
}

QTEST_MAIN(tst_startUp)
#include "tst_startUp.moc"
