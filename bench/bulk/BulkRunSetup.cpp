#include "BulkRunSetup.h"

#include "bulk/MultiSmsList.h"
#include "core/Branding.h"
#include "core/ToolRegistry.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "journal/SendJournal.h"
#include "ui/bulk/MultiSmsSide.h"
#include "ui/bulk/frmMultiSMS.h"
#include "ui/bulk/frmMultiSMSLog.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstdio>

BulkRunSetup::BulkRunSetup() = default;
BulkRunSetup::~BulkRunSetup() = default;

bool BulkRunSetup::startProvider(const QStringList& args) {
    if (m_provider.start(args))
        return true;
    std::fprintf(stderr, "velmora-provider did not start\n");
    return false;
}

bool BulkRunSetup::start(int count, const QString& accessType) {
    m_count = count;
    if (!m_provider.isRunning() && !startProvider())
        return false;
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, m_dir.filePath("user.ini"));
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::LocalMachine, m_dir.filePath("machine.ini"));
    SendJournal::setDefaultPathForTests(journalPath());
    if (!writeOemInf()) {
        std::fprintf(stderr, "oem.inf could not be written\n");
        return false;
    }
    tools::setProgramDirForTests(m_dir.path());
    mOptionen::resetForTests();
    mUrls::resetForTests();
    Branding::fixProductName();
    mOptionen::instance().setUsername(m_provider.demoEmail());
    mOptionen::instance().setKennwort(m_provider.demoPassword());
    mOptionen::instance().setProxyAccessType(accessType);
    prepareRun();

    m_main = std::make_unique<frmMain>();
    m_main->applyProxySettings();
    m_main->show();
    m_main->enterMultiSMS();
    m_side = static_cast<MultiSmsSide*>(m_main->bulkSide());
    MultiSmsList& list = m_side->multiSms()->list();
    for (int i = 0; i < count; ++i)
        list.addEntry(QStringLiteral("Kunde %1").arg(i), QStringLiteral("0049170%1").arg(1000000 + i),
                      QStringLiteral("Montag"), QString());
    m_side->multiSms()->recalcMaxSizes();
    m_main->setSmsText(QStringLiteral("Hallo %name%, Ihr Termin ist am %frei1%."));
    return true;
}

bool BulkRunSetup::writeOemInf() {
    if (!m_provider.writeOemInf(m_dir.path()))
        return false;
    if (m_sendBase.isEmpty())
        return true;
    QFile f(filePath(QStringLiteral("oem.inf")));
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QList<QByteArray> lines = f.readAll().split('\n');
    for (QByteArray& line : lines) {
        if (line.startsWith("SendSMS="))
            line.replace(m_provider.baseUrl().toUtf8(), m_sendBase.toUtf8());
    }
    const QByteArray text = lines.join('\n');
    return f.resize(0) && f.seek(0) && f.write(text) == text.size();
}

void BulkRunSetup::prepareRun() {
    m_provider.clearReceived();
    m_provider.setBalance(m_provider.demoEmail(), 50 * m_count + 1000);
}

void BulkRunSetup::waitForRun(const QElapsedTimer& started) {
    // The last reply arrives after the run has posted its last request. The loop sleeps until
    // something happens, as the program's own loop does: a loop that spins takes a core the
    // run and the journal's writer would otherwise have. The status is looked at once the
    // change has been handled, so the run's closing lines are in. A slow look now and then
    // catches the end should no status change follow the last line.
    frmMultiSMSLog* log = m_side->progressWindow();
    const auto done = [this, log, &started] {
        return log->logLineCount() >= 3 * m_count || started.elapsed() >= 600000;
    };
    if (done())
        return;
    QEventLoop loop;
    QTimer look;
    look.start(200);
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    QObject::connect(log, &frmMultiSMSLog::statusChanged, &loop, check, Qt::QueuedConnection);
    QObject::connect(&look, &QTimer::timeout, &loop, check);
    loop.exec();
}
