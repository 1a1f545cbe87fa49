// Start-up figures of the client, each from a fresh process:
//   bench_startup [runs]
// prints, for the splash pause set to 0 ms and to the real 200 ms, the time from process
// start to the main window shown (median and range over the runs), the work beyond the
// pauses, the resident memory of the idle main window, and whether a web engine process
// was running before any web page was shown.
// Runs on the display it finds, or offscreen when there is none.

#include "VelmoraResources.h"
#include "common/ProviderProcess.h"
#include "core/ToolRegistry.h"
#include "core/tools.h"
#include "ui/main/AppStart.h"
#include "ui/main/frmSplash.h"
#include "ui/web/WebBrowser.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kReportedSteps = 11;

qint64 residentKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Processes of the web engine started by this process.
int webEngineChildren() {
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    int count = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        const int close = s.lastIndexOf(')');
        const QByteArray name = s.mid(s.indexOf('(') + 1, close - s.indexOf('(') - 1);
        const QList<QByteArray> rest = s.mid(close + 2).split(' ');
        if (rest.size() > 1 && rest.at(1) == self && name.startsWith("QtWebEngine"))
            ++count;
    }
    return count;
}

// One start-up in this process; prints "SHOWN <ms since main()> <rss KiB> <web engines>".
int child(int argc, char** argv, int pauseMs, const QString& programDir, const QString& settings) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    WebBrowser::prepareApplication();
    QApplication app(argc, argv);
    initVelmoraResources();
    tools::setProgramDirForTests(programDir);
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, settings);
    frmSplash::setPauseMs(pauseMs);

    std::printf("STEP %lld application ready\n", static_cast<long long>(sinceMain.elapsed()));
    AppStart start;
    QObject::connect(&start, &AppStart::mainWindowShown, [&](frmMain* w) {
        // Shown means painted once on the screen.
        while (!w->windowHandle() || !w->windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 shownMs = sinceMain.elapsed();
        std::printf("SHOWN %lld\n", static_cast<long long>(shownMs));
        std::fflush(stdout);
        // Idle for a while, then the figures of the idle window.
        QTimer::singleShot(1500, [w] {
            std::printf("IDLE %lld %d\n", static_cast<long long>(residentKiB()), webEngineChildren());
            std::fflush(stdout);
            w->close();
            QCoreApplication::quit();
        });
    });
    // Each load step as the splash announces it, for the profile of one run.
    struct StepWatch : QObject {
        QElapsedTimer* clock = nullptr;
        QObject* watched = nullptr;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show && o->objectName() == QLatin1String("frmSplash") && o != watched) {
                watched = o;
                QObject::connect(static_cast<frmSplash*>(o), &frmSplash::infoShown, o,
                                 [this](const QString& t) {
                                     std::printf("STEP %lld %s\n", static_cast<long long>(clock->elapsed()),
                                                 qPrintable(t));
                                 });
            }
            return false;
        }
    } watch;
    watch.clock = &sinceMain;
    app.installEventFilter(&watch);
    start.run();
    return app.exec();
}

struct Run {
    qint64 shownMs = -1; // from process start, measured by the parent
    qint64 rssKiB = -1;
    int webEngines = -1;
};

Run runChild(const QString& self, int pauseMs, const QString& programDir, const QString& settings) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(self, {QStringLiteral("--child"), QString::number(pauseMs), programDir, settings});
    Run r;
    QByteArray out;
    while (p.state() != QProcess::NotRunning || p.bytesAvailable()) {
        p.waitForReadyRead(100);
        out += p.readAll();
        if (r.shownMs < 0 && out.contains("SHOWN "))
            r.shownMs = t.elapsed();
        if (out.contains("IDLE ") && out.endsWith('\n'))
            break;
        if (t.elapsed() > 60000)
            break;
    }
    p.waitForFinished(10000);
    for (const QByteArray& line : out.split('\n')) {
        if ((line.startsWith("STEP ") || line.startsWith("SHOWN ")) &&
            qEnvironmentVariableIsSet("BENCH_STEPS"))
            std::printf("    %s\n", line.constData());
        const QList<QByteArray> f = line.split(' ');
        if (f.first() == "IDLE" && f.size() >= 3) {
            r.rssKiB = f.at(1).toLongLong();
            r.webEngines = f.at(2).toInt();
        }
    }
    return r;
}

void report(const char* label, int pauseMs, QList<Run> runs) {
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.shownMs < b.shownMs; });
    const Run& median = runs.at(runs.size() / 2);
    const qint64 pauses = qint64(kReportedSteps) * pauseMs;
    qint64 maxRss = 0;
    int engines = 0;
    for (const Run& r : runs) {
        maxRss = qMax(maxRss, r.rssKiB);
        engines = qMax(engines, r.webEngines);
    }
    std::printf("%-24s start to window shown: median %5lld ms (min %lld, max %lld) | pauses %lld ms | "
                "work beyond pauses %lld ms\n",
                label, static_cast<long long>(median.shownMs), static_cast<long long>(runs.first().shownMs),
                static_cast<long long>(runs.last().shownMs), static_cast<long long>(pauses),
                static_cast<long long>(median.shownMs - pauses));
    std::printf("%-24s idle resident memory: %.1f MiB (largest of %lld runs) | web engine processes: %d\n",
                "", maxRss / 1024.0, static_cast<long long>(runs.size()), engines);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv, QByteArray(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]),
                     QString::fromLocal8Bit(argv[4]));

    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 5;

    ProviderProcess provider;
    if (!provider.start()) {
        std::fprintf(stderr, "velmora-provider did not start\n");
        return 1;
    }
    QTemporaryDir dir;
    provider.writeOemInf(dir.path());
    const QString settings = dir.filePath(QStringLiteral("user.ini"));
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, settings);
    ToolRegistry::setValue(QString::fromLatin1(ToolRegistry::kAppKey), QStringLiteral("eMail"),
                           provider.demoEmail());
    ToolRegistry::setFlag(QString::fromLatin1(ToolRegistry::kAppKey), QStringLiteral("firstStartHasRun"),
                          true);
    provider.setInfoNumber(0);

    std::printf("bench_startup: %d runs per case, platform %s\n", runs,
                qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? "xcb"
                                                               : qgetenv("QT_QPA_PLATFORM").constData());
    const QString self = QCoreApplication::applicationFilePath();
    for (int pause : {0, 200}) {
        QList<Run> results;
        for (int i = 0; i < runs; ++i)
            results << runChild(self, pause, dir.path(), settings);
        report(pause == 0 ? "splash pauses 0 ms" : "splash pauses 200 ms", pause, results);
    }
    return 0;
}
