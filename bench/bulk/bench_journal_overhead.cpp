// What the journal of sent messages costs a bulk run: a run to N recipients (default 10,000)
// against velmora-provider on loopback, with the journal and without it, in alternating order.
// One warm-up of each, then ROUNDS pairs (default 30); prints each round, the median and spread
// of both times and of the per-pair overhead (target: under 5 %), the overhead of the fastest
// run of each, the client's CPU time per request (all threads, and the window's thread), the
// journal's own cost outside a run, and the journal's size.
// Usage: bench_journal_overhead [N] [ROUNDS]   (any Qt platform; offscreen is fine)
// Whole runs on a shared host spread by ±20 %: 30 rounds (the default) give a median that holds still.
// ROUNDS 0: the journal alone only, e.g. under a profiler.
#include "BulkRunSetup.h"
#include "CpuTime.h"
#include "Spread.h"
#include "VelmoraResources.h"
#include "core/Cp1252.h"
#include "gateway/GatewayReply.h"
#include "journal/JournalRecorder.h"
#include "ui/main/SendController.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

namespace {

void printSpread(const char* what, const Spread& v, const char* unit) {
    std::printf("%-40s %s\n", what, qPrintable(v.text(unit)));
}

// What the client itself spent since it was made, without the waits: all its threads (the
// journal's batch writer included), and the calling thread alone, the window's, which every
// request waits for. Both in µs per request.
class CpuSpent {
public:
    double processUs(int requests) const { return (CpuTime::process() - m_process) * 1000 / requests; }
    double threadUs(int requests) const { return (CpuTime::thread() - m_thread) * 1000 / requests; }

private:
    double m_process = CpuTime::process();
    double m_thread = CpuTime::thread();
};

struct CpuFigures {
    Spread process;
    Spread mainThread;
};

// The journal alone, as a bulk run drives it (a request's intent, then its outcome; rows
// committed in batches on the writer's thread), against a fresh file: less exposed to the
// host's load than the whole runs. CPU time, not the loop's time: without requests between
// them the loop only waits for the writer. requestUs: a plain run's time per request, 0 if
// unknown.
void journalAlone(const QString& path, int count, double requestUs) {
    JournalRecorder recorder(path);
    GatewayPoster::Result ok;
    ok.written = ok.complete = true;
    ok.status = 200;
    ok.body = Cp1252::encode(QStringLiteral("Ihre SMS ") + GatewayReply::kSentPhrase);
    JournalEntry e;
    e.recipientName = QStringLiteral("Kunde");
    e.recipientNumber = QStringLiteral("00491701000000");
    e.text = QStringLiteral("Hallo Kunde, Ihr Termin ist am Montag.");
    e.runId = QStringLiteral("bench");
    recorder.journal().open(); // once per session, not per request
    const CpuSpent spent;
    for (int i = 0; i < count; ++i) {
        e.entryIndex = i;
        recorder.requestEnded(recorder.recordBulkRequest(e), ok);
    }
    recorder.commit();
    auto print = [&](const char* what, double us) {
        std::printf("%-40s %9.1f us CPU per request", what, us);
        if (requestUs > 0)
            std::printf(" = %.1f %% of a request's time in the median plain run", us / requestUs * 100);
        std::printf("\n");
    };
    print("journal alone, the sending thread", spent.threadUs(count));
    print("journal alone, all threads", spent.processUs(count));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    initVelmoraResources();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int rounds = argc > 2 ? qMax(0, QByteArray(argv[2]).toInt()) : 30;
    if (count <= 0)
        return 2;

    BulkRunSetup setup;
    if (rounds == 0) {
        journalAlone(setup.filePath(QStringLiteral("alone.sqlite")), count, 0);
        return 0;
    }
    if (!setup.start(count, QStringLiteral("1")))
        return 1;
    ProviderProcess& provider = setup.provider();
    const QString journalPath = setup.journalPath();
    std::printf("bulk run to %d recipients against %s, with and without the journal\n", count,
                qPrintable(provider.baseUrl()));

    bool complete = true;
    CpuFigures cpuWith, cpuWithout;
    auto run = [&](bool journal) {
        SendController::setJournalEnabledForTests(journal);
        setup.prepareRun();
        QElapsedTimer t;
        t.start();
        const CpuSpent spent;
        setup.main().sendAction();
        setup.waitForRun(t);
        const double elapsed = t.nsecsElapsed() / 1e6;
        CpuFigures& cpu = journal ? cpuWith : cpuWithout;
        cpu.process.add(spent.processUs(count));
        cpu.mainThread.add(spent.threadUs(count));
        complete = complete && provider.receivedBodies(QStringLiteral("SendSMS")).size() == count;
        return elapsed;
    };

    run(true);
    run(false);
    cpuWith = cpuWithout = CpuFigures(); // warm-ups are not counted
    Spread with, without, overhead;
    for (int round = 1; round <= rounds; ++round) {
        const bool journalFirst = round % 2;
        const double first = run(journalFirst);
        const double second = run(!journalFirst);
        const double w = journalFirst ? first : second;
        const double wo = journalFirst ? second : first;
        with.add(w);
        without.add(wo);
        overhead.add((w - wo) / wo * 100);
        std::printf("round %d (%s first): with journal %.0f ms, without %.0f ms, overhead %+.1f %%\n", round,
                    journalFirst ? "journal" : "plain", w, wo, (w - wo) / wo * 100);
    }
    printSpread("run with journal", with, "ms");
    printSpread("run without journal", without, "ms");
    printSpread("overhead per pair (target < 5 %)", overhead, "% ");
    // The host's other work only ever adds time: the fastest run of each is the least disturbed.
    std::printf("%-40s %9.1f %%   (fastest runs: %.0f ms with, %.0f ms without)\n",
                "overhead of the fastest runs", (with.min() - without.min()) / without.min() * 100,
                with.min(), without.min());
    printSpread("client CPU per request with journal", cpuWith.process, "us");
    printSpread("client CPU per request without", cpuWithout.process, "us");
    printSpread("  its window's thread, with journal", cpuWith.mainThread, "us");
    printSpread("  its window's thread, without", cpuWithout.mainThread, "us");
    journalAlone(setup.filePath(QStringLiteral("alone.sqlite")), count, without.median() * 1000 / count);
    std::printf("%-40s %9.1f MiB for %d journalled requests (file and WAL)\n", "journal size",
                (QFileInfo(journalPath).size() + QFileInfo(journalPath + QStringLiteral("-wal")).size()) /
                    1048576.0,
                count * (rounds + 1));
    return complete ? 0 : 1;
}
