// The preview of a 100,000-entry bulk run: time until the window's first screen is painted,
// the longest step of the totals (how long the window is busy at a time), the time until the
// totals are complete, and the memory the open preview adds. Reference: the bulk list's own
// table view over the same entries, which does no per-row work.
#include "VelmoraResources.h"
#include "bulk/BulkPreview.h"
#include "bulk/MultiSmsList.h"
#include "gateway/SendOptions.h"
#include "ui/bulk/frmBulkPreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTreeView>
#include <algorithm>
#include <cstdio>

namespace {

// The same entries feed the preview, the reference list view and the stepped totals.
constexpr int kEntries = 100000;

QList<MultiSmsEntry> makeEntries() {
    QList<MultiSmsEntry> entries;
    entries.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        MultiSmsEntry e;
        e.id = i + 1;
        e.name = QStringLiteral("Kundin Müller %1").arg(i);
        // Every 50th entry has no number, every 70th a broken one.
        e.number = i % 50 == 7   ? QString()
                   : i % 70 == 3 ? QStringLiteral("0170-abc")
                                 : QStringLiteral("0049170%1").arg(1000000 + i);
        // Day runs 1..28 and hour 8..17; i = 30 gives "Termin am 3. um 8 Uhr".
        e.frei1 = QStringLiteral("Termin am %1. um %2 Uhr").arg(1 + i % 28).arg(8 + i % 10);
        // i % 9 * 20 steps by 20 characters; i = 13 gives 4 * 20 = 80 characters.
        e.frei2 = QString(i % 9 * 20, u'x'); // up to 160 more characters: one to three SMS
        entries.append(e);
    }
    return entries;
}

double ms(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

// The Pss line holds a kB figure, e.g. "Pss:  20480 kB" gives 20480 / 1024 = 20 MiB. Without the
// file or the line the result is 0, so added memory then reads as 0.
double pssMiB() {
    QFile f(QStringLiteral("/proc/self/smaps_rollup"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

struct Spread {
    double median = 0, min = 0, max = 0;
};

// v is taken by value, so sorting leaves the caller's list as it was. An even count averages the
// middle two: {1, 3, 4, 8} gives 3.5. An empty list gives all zeros.
Spread spread(QList<double> v) {
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    if (n == 0)
        return {};
    return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.first(), v.last()};
}

void print(const char* what, const QList<double>& values, const char* unit = "ms") {
    const Spread s = spread(values);
    std::printf("%-44s median %8.1f  min %8.1f  max %8.1f %s\n", what, s.median, s.min, s.max, unit);
}

// Notes when a widget has been painted.
class PaintWatch : public QObject {
public:
    bool painted = false;
    // Returning false lets the paint go on; the flag is never reset, so each measurement uses a
    // fresh PaintWatch.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Creates, shows and paints a window; returns the milliseconds until its table was painted.
template <class Make> double firstScreen(Make make, std::unique_ptr<QWidget>* keep) {
    // The clock starts before make(), so building the window counts towards its first screen.
    QElapsedTimer t;
    t.start();
    std::unique_ptr<QWidget> w = make();
    auto* view = w->findChild<QAbstractItemView*>();
    PaintWatch watch;
    // The filter sits on the viewport, since the table's rows are painted there.
    view->viewport()->installEventFilter(&watch);
    w->show();
    // At most 10 s: a window that never paints ends the wait at about 10000 ms.
    while (!watch.painted && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double elapsed = ms(t);
    view->viewport()->removeEventFilter(&watch);
    *keep = std::move(w);
    return elapsed;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    initVelmoraResources();
    // A first argument that is not a number reads as 0 and is raised to 1 round.
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 9;
    const QList<MultiSmsEntry> entries = makeEntries();
    const QString tmpl = QStringLiteral("Hallo %name%, Ihr Termin: %frei1%. Grüße aus der Praxis %frei2%");
    SendOptions options;
    options.isAntwortEnabled = true;
    MultiSmsList list;
    list.addEntries(entries);
    std::printf("bulk preview of %d entries, %d rounds after one warm-up, platform %s\n", kEntries, rounds,
                qPrintable(QApplication::platformName()));

    const double pssBefore = pssMiB();
    QList<double> previewFirst, listFirst, totalsDone, longestStep, pssAdded;
    // Round 0 is the warm-up, so the loop runs rounds + 1 times.
    for (int round = 0; round <= rounds; ++round) {
        std::unique_ptr<QWidget> kept;
        double preview = 0, reference = 0;
        auto makePreview = [&] {
            return std::make_unique<frmBulkPreview>(entries, tmpl, options, 5000000, nullptr);
        };
        auto makeList = [&] {
            auto w = std::make_unique<QWidget>();
            auto* view = new QTreeView(w.get());
            view->setUniformRowHeights(true);
            view->setRootIsDecorated(false);
            view->setModel(&list);
            view->resize(900, 480);
            w->resize(900, 520);
            return w;
        };
        // Alternate which window goes first.
        if (round % 2) {
            preview = firstScreen(makePreview, &kept);
            auto* p = static_cast<frmBulkPreview*>(kept.get());
            QElapsedTimer t;
            t.start();
            // This wait has no time limit: it ends only when the preview reports its totals
            // complete.
            while (!p->totalsComplete())
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (round > 0)
                totalsDone << ms(t) + preview;
            if (round > 0)
                pssAdded << pssMiB() - pssBefore;
            kept.reset();
            reference = firstScreen(makeList, &kept);
            kept.reset();
        } else {
            reference = firstScreen(makeList, &kept);
            kept.reset();
            preview = firstScreen(makePreview, &kept);
            auto* p = static_cast<frmBulkPreview*>(kept.get());
            QElapsedTimer t;
            t.start();
            while (!p->totalsComplete())
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (round > 0) {
                totalsDone << ms(t) + preview;
                pssAdded << pssMiB() - pssBefore;
            }
            kept.reset();
        }
        // One step of the totals, as the window runs it between events.
        BulkPreview steps(entries, tmpl, options);
        double worst = 0;
        while (true) {
            QElapsedTimer t;
            t.start();
            const bool done = steps.computeTotals(frmBulkPreview::kRowsPerStep);
            worst = qMax(worst, ms(t));
            if (done)
                break;
        }
        // The warm-up round still runs every measurement, but none of its figures are kept.
        if (round == 0)
            continue; // warm-up
        previewFirst << preview;
        listFirst << reference;
        longestStep << worst;
    }
    print("preview: first screen painted", previewFirst);
    print("reference: bulk list view, first screen", listFirst);
    print("preview: totals complete (from opening)", totalsDone);
    std::printf("%-44s %d rows\n", "rows per totals step", frmBulkPreview::kRowsPerStep);
    print("longest totals step (window busy at once)", longestStep);
    print("PSS added while the preview is open", pssAdded, "MiB");
    std::printf("%-44s %8.1f MiB\n", "PSS of the process before", pssBefore);
    return 0;
}
