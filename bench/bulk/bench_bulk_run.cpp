// A bulk run to N recipients (default 10,000) against velmora-provider on loopback, compared
// with the physical limit: the same request bodies written one after another over one
// kept-alive connection by a plain blocking socket. One warm-up round, then ROUNDS rounds
// (default 5) that alternate which of the two goes first; prints the median and spread of the
// per-round ratios, the rate in messages per second, the longest event-loop stall beside the
// same measure of an idle loop and of a control process that only ticks a 5 ms timer during
// the same runs (the host's own pauses), the memory of the process tree as PSS,
// the CPU time per request of the client and of the stand-in on either side, and the cost of
// putting a line in front of a long log. Both sides wait the way a program waits: blocked until
// something happens, never spinning.
// Usage: bench_bulk_run [N] [ROUNDS]   (any Qt platform; offscreen is fine)
#include "BulkRunSetup.h"
#include "CpuTime.h"
#include "PlainPoster.h"
#include "ProcessTree.h"
#include "Spread.h"
#include "StdinLines.h"
#include "VelmoraResources.h"
#include "core/ProxyConfig.h"
#include "ui/bulk/MultiSmsSide.h"
#include "ui/bulk/frmMultiSMSLog.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>

namespace {

double ms(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

// Longest gap between ticks of a 5 ms timer: how long the window could not react.
class StallMeter : public QObject {
public:
    StallMeter() {
        m_timer.setInterval(5);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const double gap = m_clock.nsecsElapsed() / 1e6;
            m_worst = qMax(m_worst, gap);
            m_clock.restart();
        });
    }
    void start() {
        m_worst = 0;
        m_clock.start();
        m_timer.start();
    }
    double stop() {
        m_timer.stop();
        return m_worst;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_worst = 0;
};

// The control: a process of its own that only ticks the same 5 ms timer, measured the same
// way while the runs go on. Its longest gap is what the host's pauses alone cost; the run's
// stall means something only where it stands above it.
//   bench_bulk_run --tick-control   reads "reset" and "report" lines; answers each report
//                                   with the longest gap since the last reset.
int tickControl(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    StallMeter meter;
    meter.start();
    onStdinLines(&app, [&meter](const QByteArray& line) {
        if (line == "report")
            std::printf("%.3f\n", meter.stop());
        std::fflush(stdout);
        meter.start();
    });
    return app.exec();
}

// Talks to the control process.
class TickControl {
public:
    bool start() {
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--tick-control")});
        return m_process.waitForStarted(10000);
    }
    void reset() {
        m_process.write("reset\n");
        m_process.waitForBytesWritten(1000);
    }
    double report() {
        m_process.write("report\n");
        m_process.waitForBytesWritten(1000);
        while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) {
        }
        return m_process.readLine().trimmed().toDouble();
    }
    qint64 processId() const { return m_process.processId(); }
    ~TickControl() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

private:
    QProcess m_process;
};

// Proportional set size of this process and the stand-in, in MiB.
double pssMiB(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// The log takes one reply (three lines) at a time, shown at once: the cost must not grow
// with the lines already in it.
void logGrowth() {
    frmMultiSMSLog log;
    log.startRun(0);
    const int replies = 10000;
    QElapsedTimer t;
    double first = 0;
    double last = 0;
    for (int i = 0; i < replies; ++i) {
        if (i == 0 || i == replies - 1000)
            t.restart();
        for (int line = 0; line < 3; ++line)
            log.prependMessage(
                QStringLiteral("Die SMS an 0049170%1 wurde erfolgreich an das Gateway übermittelt.").arg(i));
        log.refreshNow();
        if (i % 100 == 0)
            log.repaint();
        if (i == 999)
            first = ms(t);
        if (i == replies - 1)
            last = ms(t);
    }
    std::printf("%-52s %10.3f ms\n", "log: a reply of 3 lines in front, lines 1-3000", first / 1000);
    std::printf("%-52s %10.3f ms\n", "log: a reply of 3 lines in front, lines 27001-30000", last / 1000);
    log.finishRun();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && qstrcmp(argv[1], "--tick-control") == 0)
        return tickControl(argc, argv);
    QApplication app(argc, argv);
    initVelmoraResources();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    if (count <= 0)
        return 2;

    BulkRunSetup setup;
    // Access type as stored: "" or 0 the system's proxy configuration (the default), 1 direct.
    if (!setup.start(count, qEnvironmentVariable("VELMORA_BENCH_ACCESS", QStringLiteral("0"))))
        return 1;
    ProviderProcess& provider = setup.provider();
    MultiSmsSide* side = &setup.side();
    std::printf("bulk run to %d recipients against %s, proxy access type %d\n", count,
                qPrintable(provider.baseUrl()), ProxyConfig::httpAccessType());

    const int rounds = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 5;
    const QByteArray path = QUrl(provider.url(QStringLiteral("SendSMS"))).path().toLatin1();
    StallMeter stall;
    TickControl control;
    if (!control.start()) {
        std::fprintf(stderr, "the control process did not start\n");
        return 1;
    }
    Spread runStalls, controlStalls;
    // CPU µs per request: the client (all its threads) and the stand-in, in the run and in the limit.
    Spread bulkClientUs, bulkStandInUs, limitClientUs, limitStandInUs;
    const qint64 standInPid = provider.processId();
    const auto perRequest = [count](double cpuMs) { return cpuMs * 1000 / count; };
    QList<QByteArray> bodies;
    QList<double> ratios, bulkTimes, limitTimes;
    double worstStall = 0;
    bool complete = true;

    auto runBulk = [&](int* lines) {
        setup.prepareRun();
        QElapsedTimer t;
        control.reset();
        stall.start();
        const double client = CpuTime::process();
        const double standIn = CpuTime::ofProcess(standInPid);
        t.start();
        setup.main().sendAction();
        setup.waitForRun(t);
        const double bulk = ms(t);
        bulkClientUs.add(perRequest(CpuTime::process() - client));
        bulkStandInUs.add(perRequest(CpuTime::ofProcess(standInPid) - standIn));
        const double runStall = stall.stop();
        worstStall = qMax(worstStall, runStall);
        runStalls.add(runStall);
        controlStalls.add(control.report());
        *lines = side->progressWindow()->logLineCount();
        bodies = provider.receivedBodies(QStringLiteral("SendSMS"));
        complete = complete && bodies.size() == count && *lines == 3 * count;
        return bulk;
    };
    auto runLimit = [&](int* failures) {
        setup.prepareRun();
        const double client = CpuTime::process();
        const double standIn = CpuTime::ofProcess(standInPid);
        const double limit = PlainPoster::postAll(provider.port(), path, bodies, failures);
        limitClientUs.add(perRequest(CpuTime::process() - client));
        limitStandInUs.add(perRequest(CpuTime::ofProcess(standInPid) - standIn));
        return limit;
    };

    // Warm-up: both once, not counted (the limit needs the bodies of a bulk run).
    int lines = 0;
    int failures = 0;
    runBulk(&lines);
    runLimit(&failures);
    bulkClientUs = bulkStandInUs = limitClientUs = limitStandInUs = Spread(); // warm-up not counted
    for (int round = 1; round <= rounds; ++round) {
        double bulk = 0;
        double limit = 0;
        if (round % 2) {
            bulk = runBulk(&lines);
            limit = runLimit(&failures);
        } else {
            limit = runLimit(&failures);
            bulk = runBulk(&lines);
        }
        bulkTimes << bulk;
        limitTimes << limit;
        ratios << bulk / limit;
        std::printf("round %d (%s first): bulk %.0f ms, %d requests, %d log lines; limit %.0f ms, %d failed; "
                    "ratio %.2f\n",
                    round, round % 2 ? "bulk" : "limit", bulk, int(bodies.size()), lines, limit, failures,
                    bulk / limit);
    }
    // The same stall measure while the loop has nothing to do: the host's own pauses.
    stall.start();
    QEventLoop idle;
    QTimer::singleShot(int(median(bulkTimes)), &idle, &QEventLoop::quit);
    idle.exec();
    const double idleStall = stall.stop();

    const double bulkMedian = median(bulkTimes);
    std::printf("%-52s %10.0f ms  (%.0f messages/s)\n", "bulk run, median", bulkMedian,
                count / (bulkMedian / 1000));
    std::printf("%-52s %10.0f ms  (%.0f messages/s)\n", "limit: plain socket, one connection, median",
                median(limitTimes), count / (median(limitTimes) / 1000));
    std::printf("%-52s %10.2f  [%.2f .. %.2f]  (target <= 1.15)\n", "ratio bulk / limit, median [min .. max]",
                median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    std::printf("%-52s %s\n", "  CPU per request, bulk run: client", qPrintable(bulkClientUs.text("us")));
    std::printf("%-52s %s\n", "  CPU per request, bulk run: stand-in", qPrintable(bulkStandInUs.text("us")));
    std::printf("%-52s %s\n", "  CPU per request, limit: plain client", qPrintable(limitClientUs.text("us")));
    std::printf("%-52s %s\n", "  CPU per request, limit: stand-in", qPrintable(limitStandInUs.text("us")));
    std::printf("%-52s %10.1f ms  (idle loop afterwards, same time: %.1f ms)\n",
                "longest event-loop stall during runs", worstStall, idleStall);
    std::printf("%-52s %s\n", "  per run incl. warm-up, median [min..max]", qPrintable(runStalls.text("ms")));
    std::printf("%-52s %s\n", "  control: a process only ticking 5 ms, same runs",
                qPrintable(controlStalls.text("ms")));
    const qint64 self = QCoreApplication::applicationPid();
    std::printf("%-52s %10.1f MiB  (client %.1f + stand-in %.1f + control %.1f)\n",
                "PSS of the process tree after the runs", ProcessTree::treePssKiB(self) / 1024.0,
                pssMiB(self), pssMiB(provider.processId()), pssMiB(control.processId()));
    if (qEnvironmentVariableIsEmpty("SKIP_LOG"))
        logGrowth();
    return complete ? 0 : 1;
}
