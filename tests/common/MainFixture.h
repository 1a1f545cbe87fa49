#pragma once

#include "VelmoraResources.h"
#include "common/ProviderProcess.h"
#include "core/Branding.h"
#include "core/ToolRegistry.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "journal/SendJournal.h"
#include "ui/main/frmMain.h"
#include "ui/main/frmSplash.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A fresh program folder (with oem.inf when given), settings file and journal for one case (or, made
// in initTestCase, for all cases of a test), the options, branding and endpoint table rebuilt from
// them, and no splash pauses.
class MainFixture {
public:
    // The stand-in every window of this test binary talks to; started on first use.
    static ProviderProcess& provider() {
        static ProviderProcess p;
        if (!p.isRunning() && !p.start())
            qFatal("velmora-provider did not start");
        return p;
    }

    // oem.inf points every endpoint at the stand-in; extraOem adds further sections.
    explicit MainFixture(const QString& extraOem = QString()) {
        frmSplash::setPauseMs(0);
        ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser,
                                              dir.filePath(QStringLiteral("user.ini")));
        ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::LocalMachine,
                                              dir.filePath(QStringLiteral("machine.ini")));
        m_ready = dir.isValid() && provider().writeOemInf(dir.path());
        if (!extraOem.isEmpty()) {
            QFile f(dir.filePath(QStringLiteral("oem.inf")));
            if (f.open(QIODevice::Append))
                f.write(QByteArray("\r\n") + extraOem.toUtf8());
        }
        tools::setProgramDirForTests(dir.path());
        // A journal of the case's own: an earlier run's rows would bring questions of their own.
        SendJournal::setDefaultPathForTests(dir.filePath(QStringLiteral("journal.sqlite")));
        resetSingletons();
    }

    // False when the folder or its oem.inf could not be made.
    bool isReady() const { return m_ready; }

    // Logs the options in as the stand-in's demo account (password stored or not).
    void logIn(bool storePassword = true) {
        cOptionen& o = mOptionen::instance();
        o.setUsername(provider().demoEmail());
        o.setKennwort(storePassword ? provider().demoPassword() : QString());
        o.setFirstStartHasRun(true);
        o.save();
    }

    // A case of its own for a send test: the stand-in without faults or earlier requests, the demo
    // account logged in with the given balance. Null when the stand-in refused the balance.
    static std::unique_ptr<MainFixture> loggedIn(int balance) {
        provider().clearFaults();
        provider().clearReceived();
        if (!provider().setBalance(provider().demoEmail(), balance))
            return nullptr;
        auto fx = std::make_unique<MainFixture>();
        if (!fx->isReady())
            return nullptr;
        fx->logIn();
        return fx;
    }

    ~MainFixture() {
        tools::setProgramDirForTests(QString());
        SendJournal::setDefaultPathForTests(QString());
        ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, QString());
        ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::LocalMachine, QString());
        resetSingletons();
    }

    static void resetSingletons() {
        mOptionen::resetForTests();
        mUrls::resetForTests();
        Branding::resetForTests();
    }

    bool writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    bool writeFile(const QString& name, const QString& text) { return writeFile(name, text.toUtf8()); }

    // A loaded, shown main window.
    std::unique_ptr<frmMain> openMain() {
        Branding::fixProductName();
        auto w = std::make_unique<frmMain>();
        QSignalSpy loaded(w.get(), &frmMain::loaded);
        w->load(nullptr);
        if (!w->isLoaded() && !loaded.wait(30000))
            qWarning("main window not loaded");
        w->show();
        return w;
    }

    QTemporaryDir dir;

private:
    bool m_ready = false;
};
