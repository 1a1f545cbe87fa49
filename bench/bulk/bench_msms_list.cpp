// 100,000 entries: load from a .msms file, show, recompute the longest values, save; and
// what a keystroke in the main window costs while the bulk window holds them.
//   bench_msms_list [rounds]   (5 or more)
// Each figure: median with min and max over the rounds, and the cold first round beside it;
// memory as PSS of the process (it starts no others).
#include "BenchPrompter.h"
#include "ProcessTree.h"
#include "Spread.h"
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
#include <memory>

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

double mib(qint64 kib) {
    return kib / 1024.0;
}

// One figure over the measured rounds, and its cold first value beside it.
struct Figure {
    const char* what;
    const char* unit;
    Spread rounds;
    double cold = -1;
};

enum Measure { Load, Show, Longest, Save, KeyAverage, KeySlowest, PssBefore, PssLoaded, MeasureCount };

// One round on a fresh main window: load, show, recompute, save, type; figures into values.
bool round(int r, const QString& source, const QTemporaryDir& dir, BenchPrompter& prompter, double* values) {
    const qint64 self = QCoreApplication::applicationPid();
    auto main = std::make_unique<frmMain>();
    main->show();
    main->enterMultiSMS();
    auto* window = static_cast<MultiSmsSide*>(main->bulkSide())->multiSms();
    QApplication::processEvents();
    values[PssBefore] = mib(ProcessTree::treePssKiB(self));

    QElapsedTimer t;
    prompter.paths.enqueue(source);
    t.start();
    window->openDataFile();
    values[Load] = ms(t);
    if (window->entryCount() != kEntries) {
        std::printf("unexpected entry count %d\n", window->entryCount());
        return false;
    }

    auto* view = window->findChild<QTreeView*>("lvData");
    t.restart();
    window->repaint();
    view->scrollToBottom();
    view->viewport()->repaint();
    QApplication::processEvents();
    values[Show] = ms(t);
    values[PssLoaded] = mib(ProcessTree::treePssKiB(self));

    t.restart();
    window->recalcMaxSizes();
    values[Longest] = ms(t);

    const QString copy = dir.filePath(QStringLiteral("kopie%1").arg(r));
    prompter.paths.enqueue(copy);
    window->findChild<QLineEdit*>("txtFilename")->clear();
    t.restart();
    window->saveDataFile();
    values[Save] = ms(t);
    if (QFile(copy + QStringLiteral(".msms")).size() <= 0) {
        std::printf("the copy was not written\n");
        return false;
    }

    // Typing in the main window while the bulk window shows the whole list.
    QWidget* text = main->findChild<QWidget*>("txtSMS");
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
    values[KeyAverage] = ms(all) / keys;
    values[KeySlowest] = worst;
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(5, QByteArray(argv[1]).toInt()) : 5;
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
    std::printf("bulk list with %d entries (file %lld bytes); %d measured rounds after one cold round, "
                "each on a fresh main window\n",
                kEntries, (long long)QFile(source).size(), rounds);

    Figure figures[MeasureCount] = {
        {"load (open, parse, count, longest, fix-up note)", "ms", {}},
        {"show (paint, scroll to the end, paint)", "ms", {}},
        {"longest values (recalcMaxSizes)", "ms", {}},
        {"save (new file, progress bar)", "ms", {}},
        {"keystroke in txtSMS, average of 300", "ms", {}},
        {"keystroke in txtSMS, slowest of 300", "ms", {}},
        {"PSS of the process, bulk window empty", "MiB", {}},
        {"PSS of the process, list loaded and shown", "MiB", {}},
    };
    for (int r = 0; r <= rounds; ++r) {
        double values[MeasureCount] = {};
        if (!round(r, source, dir, prompter, values))
            return 1;
        for (int m = 0; m < MeasureCount; ++m) {
            if (r == 0)
                figures[m].cold = values[m];
            else
                figures[m].rounds.add(values[m]);
        }
    }
    std::printf("%-48s %-34s %s\n", "", "median [min..max] (rounds)", "cold round");
    for (const Figure& f : figures)
        std::printf("%-48s %-34s %.1f %s\n", f.what, qPrintable(f.rounds.text(f.unit)), f.cold, f.unit);
    return 0;
}
