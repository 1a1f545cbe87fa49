/*
 * Tests the settings window's shop and job pages against a provider process started locally, with
 * the web engine loaded in this process so the tests can script the pages. initTestCase starts the
 * provider, creates an account and points the program directory and URLs at it. It then empties
 * the stored settings and sets the username and password. Each test queues handlers on a fresh
 * ScriptedPrompter, which are handed the dialogs that frmOptionen's static show call opens. The
 * test then checks a flag that the handler sets only after all of its checks passed.
 */
#include "VelmoraResources.h"
#include "common/ChildByName.h"
#include "common/ProviderProcess.h"
#include "common/ScriptedPrompter.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "ui/bulk/mAni2.h"
#include "ui/settings/SettingsWebPage.h"
#include "ui/settings/frmOptionen.h"
#include "ui/web/WebBrowser.h"
#include "ui/web/WebEngineLoader.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace {

// True only when all three of save, cancel and apply are visible, so a false result means at least
// one is hidden, not that all are.
bool buttonsVisible(QWidget* d) {
    return child<QPushButton>(d, "cmdSave")->isVisible() && child<QPushButton>(d, "cmdCancel")->isVisible() &&
           child<QPushButton>(d, "cmdApply")->isVisible();
}

} // namespace

// The shop and job pages of the settings window against the stand-in's real pages.
class tst_settingsWebPages : public QObject {
    Q_OBJECT

    ProviderProcess m_provider;
    QTemporaryDir m_programDir;
    // Made anew in init and dropped in cleanup, so handlers queued by one test never reach the
    // dialogs of the next.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    const QString m_password = QStringLiteral("geheim mit blank");
    const QString m_email = QStringLiteral("kasse@example.org");

private slots:
    void initTestCase() {
        // These checks read and click pages through the engine's own objects, which exist only
        // with the engine in this process.
        WebEngineLoader::setPlacement(WebEngineLoader::Placement::InThisProcess);
        initVelmoraResources();
        QVERIFY(m_provider.start());
        QVERIFY(m_provider.createAccount(m_email, m_password, 50));
        QVERIFY(m_provider.writeOemInf(m_programDir.path()));
        tools::setProgramDirForTests(m_programDir.path());
        mUrls::resetForTests();
        // Empties the user-scope ini settings for this organisation and application before the
        // options are reset and the credentials are set.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmora"),
                  QStringLiteral("velmora"))
            .clear();
        mOptionen::resetForTests();
        mOptionen::instance().setUsername(m_email);
        mOptionen::instance().setKennwort(m_password);
    }
    void init() { m_prompter = std::make_unique<ScriptedPrompter>(); }
    void cleanup() { m_prompter.reset(); }

    // colorParameter writes each channel as two uppercase hex digits, red then green then blue,
    // for example 212, 208, 200 gives D4, D0, C8.
    void colourParameter_data() {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("text");
        QTest::newRow("white") << QColor(255, 255, 255) << "FFFFFF";
        QTest::newRow("1 2 3") << QColor(1, 2, 3) << "010203";
        QTest::newRow("classic face") << QColor(212, 208, 200) << "D4D0C8";
    }
    void colourParameter() {
        QFETCH(QColor, colour);
        QFETCH(QString, text);
        QCOMPARE(frmOptionen::colorParameter(colour), text);
    }

    void shopCloseLinkClosesDialog() {
        m_provider.clearReceived();
        bool checked = false;
        m_prompter->queueDialog([&](QDialog* dialog) {
            dialog->show();
            auto* d = static_cast<frmOptionen*>(dialog);
            // The checks sit in a void lambda because a failing QVERIFY or QCOMPARE returns from
            // it; the handler itself must return an int, so the failure stops only the checks and
            // leaves checked false.
            [&] {
                QCOMPARE(d->currentPage(), QStringLiteral("3"));
                QVERIFY(!buttonsVisible(d));
                auto* page = child<SettingsWebPage>(d, "boxBuySMS");
                auto* animation = child<QLabel>(d, "ani");
                // Loading may already be done by this point, so either the animation still plays
                // or the browser is already in view.
                QVERIFY(mAni2::isPlaying(animation) || page->isBrowserInView());
                QTRY_VERIFY_WITH_TIMEOUT(page->isBrowserInView(), 30000);
                QVERIFY(!animation->isVisible());
                QVERIFY(!mAni2::isPlaying(animation));
                QVERIFY(child<WebBrowser>(d, "wBrowser")->geometry().left() >= 0);

                // The stand-in saw the log-in with the encoded password and the colour.
                const QList<QByteArray> targets = m_provider.receivedTargets(QStringLiteral("BuyCredits"));
                QVERIFY(!targets.isEmpty());
                const QByteArray target = targets.first();
                // The space must arrive as %20, not '+', and the password parameter must be
                // followed directly by the colour.
                QVERIFY2(target.contains("passwort=geheim%20mit%20blank&backcolor="), target.constData());
                // The address is percent-encoded as well ("." may come back unescaped by the engine).
                QVERIFY2(target.contains("email=kasse@example"), target.constData());

                // The page's own "close://" link ends the dialog without saving.
                QWebEnginePage* web = child<WebBrowser>(d, "wBrowser")->view()->page();
                web->runJavaScript(QStringLiteral("document.querySelector('a[href=\"close://\"]').click();"));
                QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 15000);
                QCOMPARE(d->result(), int(QDialog::Rejected));
                checked = true;
            }();
            // The close link has already rejected the dialog, so its result, Rejected, is passed
            // back.
            return dialog->result();
        });
        QWidget owner;
        frmOptionen::showBuyCredits(&owner);
        QVERIFY(checked);
        // Once the dialog has ended, no settings window is left open.
        QVERIFY(!frmOptionen::openWindow());
    }

    void jobPageKeepsButtons() {
        bool checked = false;
        m_prompter->queueDialog([&](QDialog* dialog) {
            dialog->show();
            auto* d = static_cast<frmOptionen*>(dialog);
            [&] {
                QCOMPARE(d->currentPage(), QStringLiteral("4"));
                QVERIFY(buttonsVisible(d));
                auto* page = child<SettingsWebPage>(d, "boxTerminversand");
                QTRY_VERIFY_WITH_TIMEOUT(page->isBrowserInView(), 30000);
                const QList<QByteArray> targets = m_provider.receivedTargets(QStringLiteral("EditCronSMS"));
                QVERIFY(!targets.isEmpty());
                QVERIFY2(targets.last().contains("kennwort=geheim%20mit%20blank&backcolor="),
                         targets.last().constData());
                // To the shop and back: the buttons come back, both browsers start out of view.
                d->selectPage(QStringLiteral("3"));
                QVERIFY(!buttonsVisible(d));
                QVERIFY(!page->isBrowserInView());
                d->selectPage(QStringLiteral("4"));
                QVERIFY(buttonsVisible(d));
                QVERIFY(!page->isBrowserInView());
                QTRY_VERIFY_WITH_TIMEOUT(page->isBrowserInView(), 30000);
                checked = true;
            }();
            dialog->reject();
            return dialog->result();
        });
        QWidget owner;
        frmOptionen::showOptionTerminversand(&owner);
        QVERIFY(checked);
    }

    void withoutStoredPasswordThePromptAsks() {
        mOptionen::instance().setKennwort(QString());
        // The password prompt comes first and is cancelled; the page still loads, with an empty password.
        // When it asks, the page panel is up with its animation running.
        bool waitingShown = false;
        // This first handler gets the login prompt, which comes before the settings dialog. It
        // records whether the job page panel is up with its animation playing. It returns 0, the
        // Rejected code, for frmLogin, and -1 for any other dialog.
        m_prompter->queueDialog([&](QDialog* login) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* page = w->findChild<SettingsWebPage*>(QStringLiteral("boxTerminversand")))
                    waitingShown = !page->isHidden() && !page->animation()->isHidden() &&
                                   mAni2::isPlaying(page->animation());
            }
            return login->objectName() == QStringLiteral("frmLogin") ? 0 : -1;
        });
        bool checked = false;
        m_prompter->queueDialog([&](QDialog* dialog) {
            dialog->show();
            [&] {
                auto* page = child<SettingsWebPage>(dialog, "boxTerminversand");
                QTRY_VERIFY_WITH_TIMEOUT(page->isBrowserInView(), 30000);
                const QList<QByteArray> targets = m_provider.receivedTargets(QStringLiteral("EditCronSMS"));
                QVERIFY(!targets.isEmpty());
                // The cancelled prompt leaves the kennwort parameter empty, directly between its
                // ampersand and backcolor.
                QVERIFY2(targets.last().contains("&kennwort=&backcolor="), targets.last().constData());
                checked = true;
            }();
            dialog->reject();
            return dialog->result();
        });
        QWidget owner;
        frmOptionen::showOptionTerminversand(&owner);
        // The password is restored before the checks, so that a failing check cannot leave it
        // cleared for the tests after this one.
        mOptionen::instance().setKennwort(m_password);
        QVERIFY(checked);
        // The first recorded dialog is the login prompt, by its object name, which shows that the
        // prompt came before the settings dialog.
        QCOMPARE(m_prompter->records().first().text, QStringLiteral("frmLogin"));
        QVERIFY(waitingShown);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tst_settingsWebPages test;
    // qExec runs the private slots in declaration order, with init and cleanup around each test,
    // and returns the number of failures.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsWebPages.moc"
