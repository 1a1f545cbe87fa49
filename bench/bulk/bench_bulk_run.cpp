// A bulk run to N recipients (default 10,000) against velmora-provider on loopback, compared
// with the limit: the same request bodies posted one after another over one kept-alive
// connection by a minimal Qt client. Also the longest stall of the event loop during the
// run and the cost of putting a line in front of a long log.
// Usage: bench_bulk_run [N]   (any Qt platform; offscreen is fine)
#include "BenchPrompter.h"
#include "VelmoraResources.h"
#include "bulk/MultiSmsList.h"
#include "common/ProviderProcess.h"
#include "core/Branding.h"
#include "core/ProxyConfig.h"
#include "core/ToolRegistry.h"
#include "core/cOptionen.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "ui/bulk/MultiSmsSide.h"
#include "ui/bulk/frmMultiSMS.h"
#include "ui/bulk/frmMultiSMSLog.h"
#include "ui/main/frmMain.h"
#include "ui/main/frmSplash.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTimer>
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

// The limit: every body posted in turn over one kept-alive connection.
double postAll(const QString& url, const QList<QByteArray>& bodies, int* failures) {
    QNetworkAccessManager nam;
    nam.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    QEventLoop loop;
    int next = 0;
    *failures = 0;
    std::function<void()> post = [&] {
        if (next == bodies.size()) {
            loop.quit();
            return;
        }
        QNetworkReply* reply = nam.post(request, bodies.at(next++));
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
            if (reply->error() != QNetworkReply::NoError)
                ++*failures;
            reply->readAll();
            reply->deleteLater();
            post();
        });
    };
    QElapsedTimer t;
    t.start();
    QTimer::singleShot(0, &loop, post);
    loop.exec();
    return ms(t);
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
    QApplication app(argc, argv);
    initVelmoraResources();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    if (count <= 0)
        return 2;

    ProviderProcess provider;
    if (!provider.start()) {
        std::fprintf(stderr, "velmora-provider did not start\n");
        return 1;
    }
    QTemporaryDir dir;
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, dir.filePath("user.ini"));
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::LocalMachine, dir.filePath("machine.ini"));
    provider.writeOemInf(dir.path());
    tools::setProgramDirForTests(dir.path());
    mOptionen::resetForTests();
    mUrls::resetForTests();
    Branding::fixProductName();
    mOptionen::instance().setUsername(provider.demoEmail());
    mOptionen::instance().setKennwort(provider.demoPassword());
    // Access type as stored: "" or 0 the system's proxy configuration (the default), 1 direct.
    mOptionen::instance().setProxyAccessType(
        qEnvironmentVariable("VELMORA_BENCH_ACCESS", QStringLiteral("0")));
    provider.setBalance(provider.demoEmail(), 50 * count + 1000);
    BenchPrompter prompter;

    frmMain main;
    main.applyProxySettings();
    main.show();
    main.enterMultiSMS();
    auto* side = static_cast<MultiSmsSide*>(main.bulkSide());
    MultiSmsList& list = side->multiSms()->list();
    for (int i = 0; i < count; ++i)
        list.addEntry(QStringLiteral("Kunde %1").arg(i), QStringLiteral("0049170%1").arg(1000000 + i),
                      QStringLiteral("Montag"), QString());
    side->multiSms()->recalcMaxSizes();
    main.setSmsText(QStringLiteral("Hallo %name%, Ihr Termin ist am %frei1%."));
    std::printf("bulk run to %d recipients against %s, proxy access type %d\n", count,
                qPrintable(provider.baseUrl()), ProxyConfig::httpAccessType());

    // Two rounds, bulk run and limit in turn, so neither profits from going second.
    StallMeter stall;
    QList<QByteArray> bodies;
    double bulkTotal = 0;
    double limitTotal = 0;
    double worstStall = 0;
    int failures = 0;
    bool complete = true;
    for (int round = 1; round <= 2; ++round) {
        provider.clearReceived();
        provider.setBalance(provider.demoEmail(), 50 * count + 1000);
        QElapsedTimer t;
        stall.start();
        t.start();
        main.sendAction();
        const double posted = ms(t);
        // The last reply arrives after the run has posted its last request.
        while (side->progressWindow()->logLineCount() < 3 * count && t.elapsed() < 600000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double bulk = ms(t);
        worstStall = qMax(worstStall, stall.stop());
        const int lines = side->progressWindow()->logLineCount();
        bodies = provider.receivedBodies(QStringLiteral("SendSMS"));
        complete = complete && bodies.size() == count && lines == 3 * count;

        provider.clearReceived();
        provider.setBalance(provider.demoEmail(), 50 * count + 1000);
        stall.start();
        const double limit = postAll(provider.url(QStringLiteral("SendSMS")), bodies, &failures);
        stall.stop();
        bulkTotal += bulk;
        limitTotal += limit;
        std::printf("round %d: %d requests, %d log lines; posted after %.0f ms, last reply after %.0f ms "
                    "(%.2f ms each); limit %.0f ms (%.2f ms each, %d failed); ratio %.2f\n",
                    round, int(bodies.size()), lines, posted, bulk, bulk / count, limit,
                    limit / qMax<qsizetype>(1, bodies.size()), failures, bulk / limit);
    }
    std::printf("%-52s %10.0f ms  (%.2f ms per recipient)\n", "bulk run, mean of both rounds", bulkTotal / 2,
                bulkTotal / 2 / count);
    std::printf("%-52s %10.0f ms  (%.2f ms per request)\n", "limit: same bodies, minimal client, mean",
                limitTotal / 2, limitTotal / 2 / count);
    std::printf("%-52s %10.2f  (target <= 1.30)\n", "ratio bulk / limit", bulkTotal / limitTotal);
    std::printf("%-52s %10.1f ms  (target <= 100)\n", "longest event-loop stall during the runs", worstStall);
    if (qEnvironmentVariableIsEmpty("SKIP_LOG"))
        logGrowth();
    return complete ? 0 : 1;
}
