// The client as main() builds it, with a script in place of the user: it composes and sends as
// the first argument says ("parts", "second", "bulk"; "single" sends one message and, as main()
// does, holds the single-instance claim until its last window closes; "bulkfile PATH" sends the list in PATH,
// "continue PATH yes|no" opens it again to continue an interrupted run, resending the
// messages of unclear fate or not), answers prompts through the scripted seam, and closes its main window
// when a line "close" arrives on standard input ("closeall": every window, as a user closing what is left).
// The test ends it with a close or a signal while a request waits, and reads its exit status.
#include "VelmoraResources.h"
#include "bulk/MultiSmsList.h"
#include "common/ScriptedPrompter.h"
#include "controls/ToolbarButton.h"
#include "platform/base/SingleInstance.h"
#include "platform/gui/TerminationSignal.h"
#include "ui/bulk/MultiSmsSide.h"
#include "ui/bulk/frmMultiSMS.h"
#include "ui/main/AppStart.h"
#include "ui/main/frmMain.h"
#include "ui/web/WebBrowser.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

// Answers the question about messages of unclear fate as told, and says it was asked.
class DriverPrompter : public ScriptedPrompter {
public:
    bool resendUnknown = false;

    QMessageBox::StandardButton message(QWidget* parent, Icon icon, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override {
        if (text.startsWith(MultiSmsSide::resendUnknownQuestion({}).left(30))) {
            std::puts("asked about unknown");
            std::fflush(stdout);
            return resendUnknown ? QMessageBox::Yes : QMessageBox::No;
        }
        if (text.startsWith(QStringLiteral("Achtung!"))) {
            std::printf("confirmation: %s\n", qPrintable(text.simplified()));
            std::fflush(stdout);
        }
        return ScriptedPrompter::message(parent, icon, title, text, buttons, defaultButton);
    }
};

void compose(frmMain* w, const QString& text) {
    auto* prefix = w->findChild<QComboBox*>(QStringLiteral("cmbVorwahl"));
    prefix->setCurrentIndex(prefix->findData(QStringLiteral("G170")));
    emit prefix->activated(prefix->currentIndex());
    w->findChild<QLineEdit*>(QStringLiteral("txtNummer"))->setText(QStringLiteral("1234567"));
    w->setSmsText(text);
}

void press(frmMain* w) {
    QTest::mouseClick(w->findChild<ToolbarButton*>(QStringLiteral("tbSend")), Qt::LeftButton);
}

void openList(frmMain* w, const QString& path, ScriptedPrompter& prompter) {
    w->enterMultiSMS();
    prompter.queuePath(path);
    static_cast<MultiSmsSide*>(w->bulkSide())->multiSms()->openDataFile();
}

void runScript(frmMain* w, const QStringList& args, DriverPrompter& prompter) {
    const QString script = args.value(1);
    if (script == QLatin1String("parts")) {
        QString text;
        for (int i = 0; i < 400; ++i)
            text += QChar(u'a' + i % 26);
        compose(w, text);
        press(w);
    } else if (script == QLatin1String("single")) {
        compose(w, QStringLiteral("Einzige Nachricht"));
        press(w);
    } else if (script == QLatin1String("second")) {
        compose(w, QStringLiteral("Erste Nachricht"));
        press(w);
        compose(w, QStringLiteral("Zweite Nachricht"));
        press(w);
    } else if (script == QLatin1String("bulk")) {
        w->enterMultiSMS();
        auto* side = static_cast<MultiSmsSide*>(w->bulkSide());
        for (int i = 0; i < 5; ++i)
            side->multiSms()->list().addEntry(QStringLiteral("Kunde %1").arg(i),
                                              QStringLiteral("004917000%1").arg(i), QString(), QString());
        side->multiSms()->recalcMaxSizes();
        w->setSmsText(QStringLiteral("Hallo %name%"));
        prompter.queueButton(QMessageBox::Yes);
        prompter.queueDialog([](QDialog* d) { return d->result(); }); // the password prompt, left empty
        press(w);
    } else if (script == QLatin1String("bulkfile")) {
        openList(w, args.value(2), prompter);
        w->setSmsText(QStringLiteral("Hallo %name%"));
        prompter.queueButton(QMessageBox::Yes);
        prompter.queueDialog([](QDialog* d) { return d->result(); }); // the password prompt, left empty
        press(w);
    } else if (script == QLatin1String("continue")) {
        prompter.resendUnknown = args.value(3) == QLatin1String("yes");
        prompter.queueButton(QMessageBox::Yes); // continue the run
        openList(w, args.value(2), prompter);
        prompter.queueButton(QMessageBox::Yes);                       // the send action's confirmation
        prompter.queueDialog([](QDialog* d) { return d->result(); }); // the password prompt, left empty
    }
    std::puts("sent");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    initVelmoraResources();
    TerminationSignal termination;
    DriverPrompter prompter;
    const QStringList args = app.arguments();
    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    if (args.value(1) == QLatin1String("single")) {
        if (instance.claim() != SingleInstance::Claim::First)
            return 1;
        QObject::connect(&app, &QGuiApplication::lastWindowClosed, &instance, &SingleInstance::release);
    }

    AppStart start;
    QPointer<frmMain> main;
    QObject::connect(&start, &AppStart::mainWindowShown, &app, [&](frmMain* w) {
        main = w;
        QMetaObject::invokeMethod(
            w, [&, w] { runScript(w, args, prompter); }, Qt::QueuedConnection);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[64] = {};
        if (::read(STDIN_FILENO, line, sizeof line - 1) <= 0) {
            input.setEnabled(false);
            return;
        }
        if (QByteArray(line).startsWith("closeall"))
            QApplication::closeAllWindows();
        else if (QByteArray(line).startsWith("close") && main)
            main->close();
    });
    start.run();
    return app.exec();
}
