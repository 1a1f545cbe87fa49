// A bulk run to N recipients (default 200) over HTTPS to velmora-provider on a link with a
// round-trip time of 20 ms, compared with its limit: the same bodies posted one after another
// over one kept-alive TLS connection by a plain blocking client, through the same delay. The
// delay is the kernel's (a network namespace of its own whose loopback holds every packet
// 10 ms, when run as root on a kernel with netem) or else a relay process that holds every
// byte 10 ms each way. One warm-up round, then ROUNDS rounds (default 5) that alternate which
// of the two goes first; prints the median and spread of the per-round ratios, the figure
// N × (round trip + the stand-in's CPU time per request), the CPU time per request of client
// and stand-in, and the TLS handshakes the stand-in counted beside the connections opened.
// Both sides are timed on an open connection: the window keeps its connection from one run to
// the next (a run without a handshake shows 0), the plain client's clock starts after its
// handshake.
// Usage: bench_bulk_rtt [N] [ROUNDS]   (VELMORA_BENCH_DELAY=relay skips the kernel's delay)
#include "BulkRunSetup.h"
#include "CpuTime.h"
#include "DelayRelay.h"
#include "PlainPoster.h"
#include "Spread.h"
#include "StdinLines.h"
#include "VelmoraResources.h"
#include "net/GatewayPoster.h"
#include "ui/bulk/MultiSmsSide.h"
#include "ui/bulk/frmMultiSMSLog.h"
#include "ui/main/SendController.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <functional>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kOneWayMs = 10;
const char* const kInNamespace = "--in-delayed-namespace";
const char* const kDelayedLoopback = "ip link set lo up && tc qdisc add dev lo root netem delay 10ms";

// Whether a namespace of our own can get a delayed loopback: needs root and netem.
bool kernelDelayUsable() {
    if (::geteuid() != 0 || qEnvironmentVariable("VELMORA_BENCH_DELAY") == QLatin1String("relay"))
        return false;
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"),
                                            QString::fromLatin1(kDelayedLoopback)});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

// This program again, inside the delayed namespace; returns only when that cannot be done.
// No X server is reachable from in there: the window is drawn off-screen.
void reenterDelayed(int argc, char* argv[]) {
    const QByteArray script = QByteArray(kDelayedLoopback) + " && exec \"$0\" \"$@\"";
    std::vector<char*> args = {const_cast<char*>("unshare"),
                               const_cast<char*>("-n"),
                               const_cast<char*>("sh"),
                               const_cast<char*>("-c"),
                               const_cast<char*>(script.constData()),
                               argv[0],
                               const_cast<char*>(kInNamespace)};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::execvp("unshare", args.data());
    std::fprintf(stderr, "unshare could not be started; the relay delays instead\n");
}

//   bench_bulk_rtt --relay PORT   listens on 127.0.0.1, announces its port on a line, then
//                                 answers each line "connections" with the number accepted.
int relayMain(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    DelayRelay relay(quint16(QByteArray(argv[2]).toUInt()), kOneWayMs);
    if (!relay.listen())
        return 1;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("%u\n", relay.port());
    onStdinLines(&app, [&relay](const QByteArray& line) {
        if (line == "connections")
            std::printf("%d\n", relay.connections());
    });
    return app.exec();
}

// The relay as a process of its own: its work counts neither to the client nor to the stand-in.
class RelayProcess {
public:
    quint16 start(quint16 target) {
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--relay"), QString::number(target)});
        return m_process.waitForStarted(10000) ? quint16(readNumber()) : 0;
    }
    qint64 processId() const { return m_process.processId(); }
    int connections() {
        m_process.write("connections\n");
        m_process.waitForBytesWritten(1000);
        return readNumber();
    }
    ~RelayProcess() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

private:
    int readNumber() {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        return m_process.readLine().trimmed().toInt();
    }
    QProcess m_process;
};

double ms(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

// A certificate authority made for this run, trusted by this process alone.
bool makeCertificates(const QTemporaryDir& dir) {
    QProcess make;
    make.start(QStringLiteral("bash"),
               {QStringLiteral(VELMORA_SOURCE_DIR "/tests/common/make-test-certs.sh"), dir.path()});
    if (!make.waitForFinished(60000) || make.exitCode() != 0)
        return false;
    QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
    trust.addCaCertificates(dir.filePath(QStringLiteral("ca.pem")));
    QSslConfiguration::setDefaultConfiguration(trust);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc > 2 && qstrcmp(argv[1], "--relay") == 0)
        return relayMain(argc, argv);
    const bool inNamespace = argc > 1 && qstrcmp(argv[1], kInNamespace) == 0;
    if (inNamespace) {
        --argc;
        ++argv;
    } else if (kernelDelayUsable()) {
        reenterDelayed(argc, argv);
    }
    QApplication app(argc, argv);
    initVelmoraResources();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    const int rounds = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 5;
    if (count <= 0)
        return 2;

    QTemporaryDir certs;
    if (!certs.isValid() || !makeCertificates(certs)) {
        std::fprintf(stderr, "the test certificates could not be made\n");
        return 1;
    }
    BulkRunSetup setup;
    if (!setup.startProvider({QStringLiteral("--tls-cert"), certs.filePath(QStringLiteral("good-cert.pem")),
                              QStringLiteral("--tls-key"), certs.filePath(QStringLiteral("good-key.pem"))}))
        return 1;
    ProviderProcess& provider = setup.provider();
    quint16 port = quint16(QUrl(provider.tlsBaseUrl()).port());
    RelayProcess relay;
    if (!inNamespace && (port = relay.start(port)) == 0) {
        std::fprintf(stderr, "the delaying relay did not start\n");
        return 1;
    }
    setup.setSendBase(QStringLiteral("https://127.0.0.1:%1").arg(port));
    if (!setup.start(count, qEnvironmentVariable("VELMORA_BENCH_ACCESS", QStringLiteral("0"))))
        return 1;
    std::printf("bulk run to %d recipients over HTTPS, round trip %d ms by %s\n", count, 2 * kOneWayMs,
                inNamespace ? "netem on the loopback of a network namespace of its own"
                            : "a relay process holding each byte 10 ms each way (netem not usable: needs "
                              "root and the kernel's netem; or VELMORA_BENCH_DELAY=relay)");

    const QByteArray path = QUrl(provider.url(QStringLiteral("SendSMS"))).path().toLatin1();
    const qint64 standInPid = provider.processId();
    GatewayPoster& poster = setup.main().sender().iNet();
    const auto perRequest = [count](double cpuMs) { return cpuMs * 1000 / count; };
    Spread ratios, bulkTimes, limitTimes, bulkClientUs, bulkStandInUs, limitClientUs, limitStandInUs;
    Spread bulkHandshakes, bulkConnections, limitHandshakes, relayConnections, relayUs;
    QList<QByteArray> bodies;
    bool complete = true;
    int handshakes = 0;
    int connections = 0; // as the clients opened them

    // One side of a round: its time, CPU per request of both ends, handshakes and connections.
    const auto measure = [&](const std::function<void()>& run, Spread* times, Spread* clientUs,
                             Spread* standInUs, Spread* handshakesOf, int clientConnections) {
        setup.prepareRun();
        const int handshakesBefore = provider.tlsHandshakes();
        const int relayedBefore = inNamespace ? 0 : relay.connections();
        const double client = CpuTime::process();
        const double standIn = CpuTime::ofProcess(standInPid);
        const double relayed = inNamespace ? 0 : CpuTime::ofProcess(relay.processId());
        QElapsedTimer t;
        t.start();
        run();
        const double took = ms(t);
        times->add(took);
        clientUs->add(perRequest(CpuTime::process() - client));
        standInUs->add(perRequest(CpuTime::ofProcess(standInPid) - standIn));
        const int made = provider.tlsHandshakes() - handshakesBefore;
        handshakesOf->add(made);
        handshakes += made;
        if (!inNamespace) {
            relayUs.add(perRequest(CpuTime::ofProcess(relay.processId()) - relayed));
            relayConnections.add(relay.connections() - relayedBefore);
        }
        connections += clientConnections;
        return took;
    };
    const auto runBulk = [&] {
        const int opened = poster.connectionsOpened();
        QElapsedTimer started;
        const double took = measure(
            [&] {
                started.start();
                setup.main().sendAction();
                setup.waitForRun(started);
            },
            &bulkTimes, &bulkClientUs, &bulkStandInUs, &bulkHandshakes, 0);
        bulkConnections.add(poster.connectionsOpened() - opened);
        connections += poster.connectionsOpened() - opened;
        bodies = provider.receivedBodies(QStringLiteral("SendSMS"));
        complete = complete && bodies.size() == count;
        return took;
    };
    int failures = 0;
    const auto runLimit = [&] {
        const double took = measure([&] { PlainPoster::postAllTls(port, path, bodies, &failures); },
                                    &limitTimes, &limitClientUs, &limitStandInUs, &limitHandshakes, 1);
        complete = complete && failures == 0;
        return took;
    };

    // Warm-up: both once, not counted (the limit needs the bodies of a bulk run).
    runBulk();
    runLimit();
    bulkTimes = limitTimes = bulkClientUs = bulkStandInUs = limitClientUs = limitStandInUs = Spread();
    bulkHandshakes = bulkConnections = limitHandshakes = relayConnections = relayUs = Spread();
    for (int round = 1; round <= rounds; ++round) {
        double bulk = 0;
        double limit = 0;
        if (round % 2) {
            bulk = runBulk();
            limit = runLimit();
        } else {
            limit = runLimit();
            bulk = runBulk();
        }
        ratios.add(bulk / limit);
        std::printf("round %d (%s first): bulk %.0f ms, %d requests; limit %.0f ms, %d failed; ratio %.3f\n",
                    round, round % 2 ? "bulk" : "limit", bulk, int(bodies.size()), limit, failures,
                    bulk / limit);
    }

    const double rtt = 2 * kOneWayMs;
    const double theory = count * (rtt + limitStandInUs.median() / 1000);
    std::printf("%-52s %s\n", "bulk run", qPrintable(bulkTimes.text("ms", 0)));
    std::printf("%-52s %s\n", "limit: plain TLS client, one connection",
                qPrintable(limitTimes.text("ms", 0)));
    std::printf("%-52s %10.0f ms  (plain median / this: %.3f)\n",
                "N x (round trip + stand-in CPU per request)", theory, limitTimes.median() / theory);
    std::printf("%-52s %.3f  [%.3f .. %.3f]  (target <= 1.02)\n", "ratio bulk / limit, median [min .. max]",
                ratios.median(), ratios.min(), ratios.max());
    std::printf("%-52s %.3f\n", "ratio bulk median / N x (round trip + stand-in)",
                bulkTimes.median() / theory);
    std::printf("%-52s %s\n", "  CPU per request, bulk run: client", qPrintable(bulkClientUs.text("us")));
    std::printf("%-52s %s\n", "  CPU per request, bulk run: stand-in", qPrintable(bulkStandInUs.text("us")));
    std::printf("%-52s %s\n", "  CPU per request, limit: plain client", qPrintable(limitClientUs.text("us")));
    std::printf("%-52s %s\n", "  CPU per request, limit: stand-in", qPrintable(limitStandInUs.text("us")));
    if (!inNamespace)
        std::printf("%-52s %s\n", "  CPU per request, relay (either side)", qPrintable(relayUs.text("us")));
    std::printf("%-52s %s\n", "TLS handshakes per bulk run (stand-in)",
                qPrintable(bulkHandshakes.text("", 0)));
    std::printf("%-52s %s\n", "  connections per bulk run (client)", qPrintable(bulkConnections.text("", 0)));
    std::printf("%-52s %s\n", "TLS handshakes per limit round (stand-in)",
                qPrintable(limitHandshakes.text("", 0)));
    if (!inNamespace)
        std::printf("%-52s %s\n", "  connections per side of a round (relay)",
                    qPrintable(relayConnections.text("", 0)));
    std::printf("%-52s %d handshakes, %d connections: %s\n", "all rounds incl. warm-up", handshakes,
                connections, handshakes == connections ? "one per connection" : "NOT one per connection");
    return complete && handshakes == connections ? 0 : 1;
}
