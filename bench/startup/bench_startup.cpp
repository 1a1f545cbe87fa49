// Start-up and memory of the client, measured from outside the process on the X server it
// runs on (run under scripts/with-xvfb):
//   bench_startup [runs] [--client PATH] [--baseline PATH] [--settle SECONDS] [--wrap "CMD ARGS"]
//   [--no-pages | --pages N]
// Each run execs the real client binary from a program folder of its own (oem.inf pointing at
// the provider stand-in) and watches the root window for its windows being mapped:
//  - start-up: exec until the main window is mapped, and the part beyond the splash's
//    mandated pauses (11 steps x 200 ms); memory 3 s later as PSS of the client alone and of
//    its whole process tree, and whether the web engine is mapped into the client;
//  - a page: the news bulletin, which the stand-in offers at every start; the time from its
//    window being mapped (and from exec) to page content on screen, the tree's PSS while it
//    shows, and the tree's PSS and the processes left --settle seconds (30) after it closed.
// With --baseline a second client binary runs in alternate rounds, under the same load.
// Start-up runs: [runs] (7); page runs: 5. --wrap runs the client under a profiler; with a
// wrapper the process measured is the wrapper's, so its figures are for the profile only.

#include "ProcessTree.h"
#include "Spread.h"
#include "XWindowWatch.h"
#include "common/ProviderProcess.h"
#include "core/ToolRegistry.h"
#include "ui/info/InfoHeader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>

namespace {

constexpr int kPauses = 11 * 200;
constexpr int kPageRuns = 5;
constexpr int kNewsWidth = 357;
constexpr int kNewsHeight = 361;
const QString kProduct = QStringLiteral("Velmora Messlauf");

bool isNews(const QRect& r) {
    return r.width() == kNewsWidth && r.height() == kNewsHeight;
}
bool isMain(const QRect& r) {
    return !isNews(r);
}

struct Client {
    QString label;
    QString folder; // program folder: binary, module, oem.inf
    Spread startMs, idleClientMiB, idleTreeMiB, firstPaintMs, newsShownMs, pageTreeMiB, closedTreeMiB,
        closedRatio, leftOver;
    bool engineAtIdle = false;
    int failures = 0;
};

// A program folder with the client and, when it has them, the web module and page host beside it.
bool makeFolder(const QString& binary, const QString& folder, ProviderProcess& provider) {
    QDir().mkpath(folder);
    const QString program = QDir(folder).filePath(QStringLiteral("velmora"));
    if (!QFile::copy(binary, program))
        return false;
    for (const QString& name : {QStringLiteral("velmora-web.so"), QStringLiteral("velmora-webhost")}) {
        const QString file = QFileInfo(binary).dir().filePath(name);
        if (QFileInfo::exists(file))
            QFile::copy(file, QDir(folder).filePath(name));
    }
    if (!provider.writeOemInf(folder))
        return false;
    QFile oem(QDir(folder).filePath(QStringLiteral("oem.inf")));
    if (!oem.open(QIODevice::Append))
        return false;
    oem.write("\r\n[Strings]\r\nProductName=" + kProduct.toUtf8() + "\r\n");
    return true;
}

double mib(qint64 kib) {
    return kib / 1024.0;
}

class Bench {
public:
    Bench(XWindowWatch& watch, const QString& config, int settleS)
        : m_watch(watch), m_config(config), m_settleS(settleS) {}

    void startUp(Client& c) {
        QProcess p;
        const qint64 t0 = start(p, c);
        const XWindowWatch::Mapped main = m_watch.waitForMapped(p.processId(), kProduct, isMain, 60000);
        if (main.atMs < 0) {
            ++c.failures;
            stop(p);
            return;
        }
        c.startMs.add(main.atMs - t0);
        QThread::sleep(3);
        c.idleClientMiB.add(mib(ProcessTree::pssKiB(p.processId())));
        c.idleTreeMiB.add(mib(ProcessTree::treePssKiB(p.processId())));
        c.engineAtIdle = c.engineAtIdle || ProcessTree::maps(p.processId(), "libQt6WebEngineCore");
        stop(p);
    }

    void page(Client& c) {
        QProcess p;
        const qint64 t0 = start(p, c);
        const XWindowWatch::Mapped news = m_watch.waitForMapped(p.processId(), kProduct, isNews, 60000);
        const qint64 painted =
            news.atMs < 0
                ? -1
                : m_watch.waitForContent(
                      news.window,
                      QRect(0, InfoHeader::kHeight, kNewsWidth, kNewsHeight - InfoHeader::kHeight), 20000);
        const XWindowWatch::Mapped main = m_watch.waitForMapped(p.processId(), kProduct, isMain, 60000);
        if (painted < 0 || main.atMs < 0) {
            ++c.failures;
            stop(p);
            return;
        }
        c.firstPaintMs.add(painted - news.atMs);
        c.newsShownMs.add(painted - t0);
        QThread::sleep(3);
        c.pageTreeMiB.add(mib(ProcessTree::treePssKiB(p.processId())));
        m_watch.requestClose(news.window);
        QThread::sleep(m_settleS);
        const qint64 closed = ProcessTree::treePssKiB(p.processId());
        c.closedTreeMiB.add(mib(closed));
        if (c.idleTreeMiB.count())
            c.closedRatio.add(mib(closed) / c.idleTreeMiB.median());
        c.leftOver.add(ProcessTree::members(p.processId()).size() - 1);
        if (qEnvironmentVariableIsSet("BENCH_BREAKDOWN"))
            printBreakdown(p.processId());
        stop(p);
    }

private:
    qint64 start(QProcess& p, const Client& c) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config);
        env.insert(QStringLiteral("HOME"), QFileInfo(m_config).dir().filePath(QStringLiteral("home")));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QProcess::nullDevice());
        // BENCH_CLIENT_LOG=1 lets the client's messages through, for a run that goes wrong.
        if (!qEnvironmentVariableIsSet("BENCH_CLIENT_LOG"))
            p.setStandardErrorFile(QProcess::nullDevice());
        else
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 t0 = m_watch.clock().elapsed();
        const QString program = QDir(c.folder).filePath(QStringLiteral("velmora"));
        if (m_wrapper.isEmpty())
            p.start(program, {});
        else
            p.start(m_wrapper.first(), m_wrapper.mid(1) << program);
        p.waitForStarted(10000);
        return t0;
    }

    // Each process of the tree with its PSS, for finding what stays after a page.
    static void printBreakdown(qint64 pid) {
        for (qint64 m : ProcessTree::members(pid)) {
            QFile comm(QStringLiteral("/proc/%1/cmdline").arg(m));
            comm.open(QIODevice::ReadOnly);
            std::printf("    pid %lld PSS %.1f MiB: %s\n", static_cast<long long>(m),
                        mib(ProcessTree::pssKiB(m)), comm.readAll().replace('\0', ' ').left(110).constData());
        }
    }

    void stop(QProcess& p) {
        // A profiler may not pass the request on; the client, its first child, gets it directly.
        const QList<qint64> tree = ProcessTree::members(p.processId());
        if (!m_wrapper.isEmpty() && tree.size() > 1)
            ::kill(pid_t(tree.at(1)), SIGTERM);
        p.terminate();
        if (!p.waitForFinished(15000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }

public:
    // A profiler's command line the client runs under (e.g. "perf record -g -o FILE --").
    QStringList m_wrapper;

private:
    XWindowWatch& m_watch;
    QString m_config;
    int m_settleS;
};

void row(const char* what, const QList<Client>& clients, Spread Client::*field, const char* unit,
         int decimals = 1) {
    std::printf("  %-44s", what);
    for (const Client& c : clients)
        std::printf(" | %-36s", qPrintable((c.*field).text(unit, decimals)));
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 7;
    int settle = 30;
    QString client = QStringLiteral(VELMORA_BIN_DIR "/velmora");
    QString baseline;
    QStringList wrapper;
    int pageRuns = kPageRuns;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--client") && i + 1 < args.size())
            client = args.at(++i);
        else if (args.at(i) == QLatin1String("--baseline") && i + 1 < args.size())
            baseline = args.at(++i);
        else if (args.at(i) == QLatin1String("--no-pages"))
            pageRuns = 0;
        else if (args.at(i) == QLatin1String("--pages") && i + 1 < args.size())
            pageRuns = qMax(0, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--wrap") && i + 1 < args.size())
            wrapper = args.at(++i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        else if (args.at(i) == QLatin1String("--settle") && i + 1 < args.size())
            settle = args.at(++i).toInt();
        else
            runs = qMax(1, args.at(i).toInt());
    }
    XWindowWatch watch;
    if (!watch.isOpen()) {
        std::fprintf(stderr, "bench_startup: needs an X server (run it under scripts/with-xvfb)\n");
        return 1;
    }
    ProviderProcess provider;
    if (!provider.start()) {
        std::fprintf(stderr, "velmora-provider did not start\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config"));
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser,
                                          config + QStringLiteral("/Velmora/velmora.ini"));
    const QString appKey = QString::fromLatin1(ToolRegistry::kAppKey);
    ToolRegistry::setValue(appKey, QStringLiteral("eMail"), provider.demoEmail());
    ToolRegistry::setFlag(appKey, QStringLiteral("firstStartHasRun"), true);

    QList<Client> clients;
    const auto addClient = [&](const QString& label) {
        Client c;
        c.label = label;
        c.folder = dir.filePath(label);
        clients.append(c);
    };
    addClient(QStringLiteral("client"));
    if (!baseline.isEmpty())
        addClient(QStringLiteral("baseline"));
    for (Client& c : clients) {
        if (!makeFolder(c.label == QLatin1String("client") ? client : baseline, c.folder, provider)) {
            std::fprintf(stderr, "bench_startup: cannot set up %s\n", qPrintable(c.folder));
            return 1;
        }
    }

    Bench bench(watch, config, settle);
    bench.m_wrapper = wrapper;
    std::printf("bench_startup: %d start-up runs, %d page runs, alternating over %lld client(s); "
                "mandated pauses %d ms\n",
                runs, pageRuns, static_cast<long long>(clients.size()), kPauses);
    std::fflush(stdout);
    provider.setInfoNumber(0);
    // One unmeasured start each warms the file cache.
    for (Client& c : clients) {
        Client warm = c;
        bench.startUp(warm);
    }
    for (int i = 0; i < runs; ++i) {
        for (Client& c : clients)
            bench.startUp(c);
    }
    provider.setInfoNumber(-1);
    for (int i = 0; i < pageRuns; ++i) {
        for (Client& c : clients)
            bench.page(c);
    }

    std::printf("  %-44s", "");
    for (const Client& c : clients)
        std::printf(" | %-36s", qPrintable(c.label + QStringLiteral(": ") +
                                           QFileInfo(c.label == QLatin1String("client") ? client : baseline)
                                               .absoluteFilePath()
                                               .right(30)));
    std::printf("\n");
    row("exec -> main window mapped", clients, &Client::startMs, "ms", 0);
    std::printf("  %-44s", "work beyond the mandated pauses (median)");
    for (const Client& c : clients)
        std::printf(" | %-36s",
                    qPrintable(QStringLiteral("%1 ms").arg(c.startMs.median() - kPauses, 0, 'f', 0)));
    std::printf("\n");
    row("idle PSS, client process", clients, &Client::idleClientMiB, "MiB");
    row("idle PSS, process tree", clients, &Client::idleTreeMiB, "MiB");
    std::printf("  %-44s", "web engine mapped while idle");
    for (const Client& c : clients)
        std::printf(" | %-36s", c.engineAtIdle ? "yes" : "no");
    std::printf("\n");
    // The news window maps once its page has loaded, so its first paint follows the map closely;
    // the engine's start and the page's load show in the time from exec.
    row("news window mapped -> page content shown", clients, &Client::firstPaintMs, "ms", 0);
    row("exec -> news page content shown", clients, &Client::newsShownMs, "ms", 0);
    row("PSS tree, news page shown", clients, &Client::pageTreeMiB, "MiB");
    row(qPrintable(QStringLiteral("PSS tree, %1 s after the page closed").arg(settle)), clients,
        &Client::closedTreeMiB, "MiB");
    row("  ... as a multiple of idle (target <= 1.3)", clients, &Client::closedRatio, "x", 2);
    row("processes left below the client", clients, &Client::leftOver, "", 0);
    for (const Client& c : clients) {
        if (c.failures)
            std::printf("  %s: %d run(s) saw no window in time\n", qPrintable(c.label), c.failures);
    }
    return 0;
}
