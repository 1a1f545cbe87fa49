// velmora-send --csv to N recipients (default 10,000) against velmora-provider on loopback,
// compared with the physical limit: the same request bodies written one after another over one
// kept-alive connection by a plain blocking socket. One warm-up round, then ROUNDS rounds
// (default 5) that alternate which of the two goes first; prints each round, the median and
// spread of the per-round ratios, and the CPU time per request of the sender and of the
// stand-in on either side. Each run of velmora-send starts with a journal of its own, as a
// first run does; its time includes the program's start.
// Usage: bench_send_csv [N] [ROUNDS]
#include "CpuTime.h"
#include "PlainPoster.h"
#include "Spread.h"
#include "common/ProviderProcess.h"
#include "core/ToolRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

#include <sys/resource.h>

namespace {

// CPU time of the children this process has waited for, in milliseconds.
double childrenCpuMs() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

bool writeList(const QString& path, int count) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "Name;Handy;Freitext 1\n";
    for (int i = 0; i < count; ++i)
        text += "Kunde " + QByteArray::number(i) + ";0170 " + QByteArray::number(1000000 + i) + ";Montag\n";
    return f.write(text) == text.size();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int rounds = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 5;
    if (count <= 0)
        return 2;

    ProviderProcess provider;
    QTemporaryDir dir;
    if (!dir.isValid() || !provider.start({QStringLiteral("--quiet")}))
        return 1;
    const QString program = dir.filePath(QStringLiteral("velmora-send"));
    const QString list = dir.filePath(QStringLiteral("kunden.csv"));
    if (!QFile::copy(QStringLiteral(VELMORA_BIN_DIR "/velmora-send"), program) ||
        !QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner) ||
        !provider.writeOemInf(dir.path()) || !writeList(list, count))
        return 1;
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser,
                                          dir.filePath(QStringLiteral("config/Velmora/velmora.ini")));
    ToolRegistry::setValue(QString::fromLatin1(ToolRegistry::kAppKey), QStringLiteral("eMail"),
                           provider.demoEmail());
    std::printf("velmora-send --csv to %d recipients against %s\n", count, qPrintable(provider.baseUrl()));

    const QByteArray path = QUrl(provider.url(QStringLiteral("SendSMS"))).path().toLatin1();
    const qint64 standInPid = provider.processId();
    const auto perRequest = [count](double cpuMs) { return cpuMs * 1000 / count; };
    Spread sendTimes, limitTimes, ratios, sendCpu, sendStandIn, limitCpu, limitStandIn;
    QList<QByteArray> bodies;
    bool complete = true;
    int run = 0;

    auto prepare = [&] {
        provider.clearReceived();
        provider.setBalance(provider.demoEmail(), 50 * count + 1000);
    };
    auto runSend = [&] {
        prepare();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data%1").arg(++run)));
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("VELMORA_PASSWORD"), provider.demoPassword());
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QProcess::nullDevice());
        const double cpu = childrenCpuMs();
        const double standIn = CpuTime::ofProcess(standInPid);
        QElapsedTimer t;
        t.start();
        p.start(program, {QStringLiteral("--csv"), list, QStringLiteral("--text"),
                          QStringLiteral("Hallo %name%, Ihr Termin ist am %frei1%.")});
        // Blocks in the kernel until the sender ends; nothing else runs here meanwhile.
        const bool ended = p.waitForFinished(600000);
        const double elapsed = t.nsecsElapsed() / 1e6;
        sendCpu.add(perRequest(childrenCpuMs() - cpu));
        sendStandIn.add(perRequest(CpuTime::ofProcess(standInPid) - standIn));
        bodies = provider.receivedBodies(QStringLiteral("SendSMS"));
        complete = complete && ended && p.exitCode() == 0 && bodies.size() == count;
        return elapsed;
    };
    int failures = 0;
    auto runLimit = [&] {
        prepare();
        const double cpu = CpuTime::process();
        const double standIn = CpuTime::ofProcess(standInPid);
        const double limit = PlainPoster::postAll(provider.port(), path, bodies, &failures);
        limitCpu.add(perRequest(CpuTime::process() - cpu));
        limitStandIn.add(perRequest(CpuTime::ofProcess(standInPid) - standIn));
        return limit;
    };

    runSend();
    runLimit();
    sendCpu = sendStandIn = limitCpu = limitStandIn = Spread(); // warm-up not counted
    for (int round = 1; round <= rounds; ++round) {
        const bool sendFirst = round % 2;
        const double first = sendFirst ? runSend() : runLimit();
        const double second = sendFirst ? runLimit() : runSend();
        const double send = sendFirst ? first : second;
        const double limit = sendFirst ? second : first;
        sendTimes.add(send);
        limitTimes.add(limit);
        ratios.add(send / limit);
        std::printf("round %d (%s first): velmora-send %.0f ms, %d requests; limit %.0f ms, %d failed; "
                    "ratio %.2f\n",
                    round, sendFirst ? "send" : "limit", send, int(bodies.size()), limit, failures,
                    send / limit);
    }
    std::printf("%-48s %s\n", "velmora-send --csv", qPrintable(sendTimes.text("ms", 0)));
    std::printf("%-48s %s\n", "limit: plain socket, one connection", qPrintable(limitTimes.text("ms", 0)));
    std::printf("%-48s %s  (target <= 1.15)\n", "ratio velmora-send / limit", qPrintable(ratios.text("", 2)));
    std::printf("%-48s %s\n", "  CPU per request: velmora-send", qPrintable(sendCpu.text("us")));
    std::printf("%-48s %s\n", "  CPU per request: stand-in, for velmora-send",
                qPrintable(sendStandIn.text("us")));
    std::printf("%-48s %s\n", "  CPU per request: plain client", qPrintable(limitCpu.text("us")));
    std::printf("%-48s %s\n", "  CPU per request: stand-in, for the limit",
                qPrintable(limitStandIn.text("us")));
    if (!complete)
        std::printf("not every run sent all %d messages\n", count);
    return complete ? 0 : 1;
}
