// 100,000 entries: load from a .msms file, show, recompute the longest values, save; and
// what a keystroke in the main window costs while the bulk window holds them.
#include "BenchPrompter.h"
#include "VelmoraResources.h"
#include "bulk/MultiSmsList.h"
#include "core/Branding.h"
#include "core/Cp1252.h"
#include "core/ToolRegistry.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "ui/bulk/MultiSmsSide.h"
#include "ui/bulk/frmMultiSMS.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <cstdio>

namespace {

constexpr int kEntries = 100000;

QByteArray makeFile() {
    QByteArray bytes;
    bytes.reserve(kEntries * 60);
    for (int i = 0; i < kEntries; ++i) {
        // Every tenth number is national and gets the German prefix on loading.
        const QString number =
            (i % 10 == 0 ? QStringLiteral("0170") : QStringLiteral("0049170")) + QString::number(1000000 + i);
        const QString line = QStringLiteral("Kundin Müller %1;%2;Termin am %3.;Filiale Süd %4;")
                                 .arg(i)
                                 .arg(number)
                                 .arg(1 + i % 28)
                                 .arg(i % 97);
        bytes += Cp1252::encode(line) + "\r\n";
    }
    return bytes;
}

double ms(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

void figure(const char* what, double value, const char* unit = "ms") {
    std::printf("%-48s %10.1f %s\n", what, value, unit);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    initVelmoraResources();
    QTemporaryDir dir;
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, dir.filePath("user.ini"));
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::LocalMachine, dir.filePath("machine.ini"));
    tools::setProgramDirForTests(dir.path());
    BenchPrompter prompter;

    const QString source = dir.filePath("gross.msms");
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly) || f.write(makeFile()) < 0)
            return 1;
    }
    std::printf("bulk list with %d entries (file %lld bytes)\n", kEntries, (long long)QFile(source).size());

    frmMain main;
    main.show();
    main.enterMultiSMS();
    auto* window = static_cast<MultiSmsSide*>(main.bulkSide())->multiSms();
    QApplication::processEvents();

    QElapsedTimer t;
    prompter.paths.enqueue(source);
    t.start();
    window->openDataFile();
    figure("load (open, parse, count, longest, fix-up note)", ms(t));
    if (window->entryCount() != kEntries) {
        std::printf("unexpected entry count %d\n", window->entryCount());
        return 1;
    }

    auto* view = window->findChild<QTreeView*>("lvData");
    t.restart();
    window->repaint();
    view->scrollToBottom();
    view->viewport()->repaint();
    QApplication::processEvents();
    figure("show (paint, scroll to the end, paint)", ms(t));

    t.restart();
    window->recalcMaxSizes();
    figure("longest values (recalcMaxSizes)", ms(t));

    prompter.paths.enqueue(dir.filePath("kopie"));
    window->findChild<QLineEdit*>("txtFilename")->clear();
    t.restart();
    window->saveDataFile();
    figure("save (new file, progress bar)", ms(t));
    const qint64 written = QFile(dir.filePath("kopie.msms")).size();
    std::printf("%-48s %10lld bytes\n", "saved file", (long long)written);

    // Typing in the main window while the bulk window shows the whole list.
    QWidget* text = main.findChild<QWidget*>("txtSMS");
    QWidget* target = text->focusProxy() ? text->focusProxy() : text;
    double worst = 0;
    QElapsedTimer all;
    all.start();
    const int keys = 300;
    for (int i = 0; i < keys; ++i) {
        t.restart();
        QTest::keyClick(target, char('a' + i % 26));
        QApplication::processEvents();
        worst = qMax(worst, ms(t));
    }
    figure("keystroke in txtSMS, average", ms(all) / keys);
    figure("keystroke in txtSMS, slowest", worst);
    return 0;
}
