/*
 * Tests the terms dialog that frmAGBs::acceptAGBs shows, with the terms page served by a running
 * provider whose addresses are written into a temporary program folder. Each ScriptedPrompter
 * callback takes over one dialog: it shows the dialog, answers it and returns dialog->result(),
 * and acceptAGBs turns that into true or false. The cases check the dialog's centring, title and
 * loaded page, that only the accept button yields true, and that one acceptance does not carry
 * over to the next call.
 */
#include "VelmoraResources.h"
#include "common/ProviderProcess.h"
#include "common/ScriptedPrompter.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "ui/account/frmAGBs.h"
#include "ui/web/WebBrowser.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

class TestAGBs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void window();
    void answer_data();
    void answer();
    void acceptanceIsNotRemembered();

private:
    ProviderProcess m_provider;
    QTemporaryDir m_programDir;
};

// writeOemInf puts the provider's addresses in the temporary folder. mUrls is reset only after the
// program folder points there, so the terms URL leads to the provider.
void TestAGBs::initTestCase() {
    initVelmoraResources();
    QVERIFY(m_provider.start());
    QVERIFY(m_provider.writeOemInf(m_programDir.path()));
    tools::setProgramDirForTests(m_programDir.path());
    mUrls::resetForTests();
}

void TestAGBs::window() {
    ScriptedPrompter prompter;
    QString pageLoaded;
    // The wizard sits in a corner; the terms are centred on the screen all the same.
    QWidget wizard;
    wizard.setGeometry(20, 20, 300, 200);
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    QPoint centre;
    // The callback connects to page loads, shows the dialog and records its frame centre. It waits
    // up to 15 s for the terms page, then cancels the dialog.
    prompter.queueDialog([&](QDialog* dialog) -> int {
        auto* web = dialog->findChild<WebBrowser*>();
        QObject::connect(web, &WebBrowser::documentComplete, dialog,
                         [&](const QString& url) { pageLoaded = url; });
        dialog->show();
        centre = dialog->frameGeometry().center();
        if (!QTest::qWaitFor([&] { return !pageLoaded.isEmpty(); }, 15000))
            qWarning("terms page not loaded");
        dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        return dialog->result();
    });
    // Cancelling means the terms were not accepted.
    QVERIFY(!frmAGBs::acceptAGBs(&wizard));
    const QPoint screenCentre = wizard.screen()->availableGeometry().center();
    // Within the few pixels a window frame adds; the wizard's centre is hundreds away.
    QVERIFY2((centre - screenCentre).manhattanLength() <= 8,
             qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
    // Exactly one dialog passed through the prompter, it carried the expected title, and the page
    // it loaded is the terms address from mUrls.
    QCOMPARE(prompter.records().size(), 1);
    QCOMPARE(prompter.records().first().title, QStringLiteral("AGBs Velmora"));
    QCOMPARE(pageLoaded, mUrls::instance().AGB());
}

void TestAGBs::answer_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("accepted");
    // Only the accept button yields true. The Return key must decline, so accept is not the
    // default button.
    QTest::newRow("Akzeptieren") << "accept" << true;
    QTest::newRow("Abbrechen") << "cancel" << false;
    QTest::newRow("Enter declines") << "enter" << false;
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("close box") << "close" << false;
}

void TestAGBs::answer() {
    QFETCH(QString, how);
    QFETCH(bool, accepted);
    ScriptedPrompter prompter;
    bool closed = false;
    // how is copied into the callback. closed is captured by reference because the callback runs
    // inside acceptAGBs, before the check below.
    prompter.queueDialog([how, &closed](QDialog* dialog) {
        dialog->show();
        // Key clicks need an exposed window; if it never appears, the callback gives up and
        // returns -1.
        if (!QTest::qWaitForWindowExposed(dialog))
            return -1;
        if (how == QLatin1String("accept"))
            dialog->findChild<QPushButton*>(QStringLiteral("cmdAccept"))->click();
        else if (how == QLatin1String("cancel"))
            dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        else if (how == QLatin1String("enter"))
            QTest::keyClick(dialog, Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        // Every answer ends the dialog; a button that did nothing would leave it open.
        closed = !dialog->isVisible();
        return dialog->result();
    });
    // A null parent means the dialog is shown with no wizard behind it.
    QCOMPARE(frmAGBs::acceptAGBs(nullptr), accepted);
    QVERIFY(closed);
}

// The same frmAGBs object is asked twice. Accepting the first time must not make the second call,
// ended by the close box, return true.
void TestAGBs::acceptanceIsNotRemembered() {
    ScriptedPrompter prompter;
    frmAGBs window;
    prompter.queueDialog([](QDialog* dialog) {
        dialog->findChild<QPushButton*>(QStringLiteral("cmdAccept"))->click();
        return dialog->result();
    });
    QVERIFY(window.acceptAGBs());
    prompter.queueDialog([](QDialog* dialog) {
        dialog->close();
        return dialog->result();
    });
    QVERIFY(!window.acceptAGBs());
}

// A QApplication must exist before any widget or dialog is created.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TestAGBs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frmagbs.moc"
