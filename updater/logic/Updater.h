#pragma once

#include "UpdateLog.h"
#include "UpdaterHooks.h"

#include "core/CUrlStore.h"
#include "net/HttpClient.h"

#include <QObject>
#include <QString>

// The updater's run: compares the installed client with the announced version, and on
// request downloads, verifies and installs the new client, logs it and starts the client.
class Updater : public QObject {
    Q_OBJECT
public:
    // The title of the updater's message boxes.
    static constexpr const char* Title = "VelmoraUpdater";

    struct VersionCheck {
        enum class Outcome { Newer, NotNewer, ClientUnreadable, RequestFailed, Malformed };
        Outcome outcome = Outcome::RequestFailed;
        QString serverText; // as received; trimmed only for the comparison
        qint32 installed = 0;
        qint32 announced = 0;
        bool failed() const { return outcome != Outcome::Newer && outcome != Outcome::NotNewer; }
    };
    enum class Start { Ask, NoUpdate, Quit };
    enum class Result { Updated, NoUpdate, Failed };

    Updater(const QString& programDir, UpdaterHooks hooks, QObject* parent = nullptr);

    const CUrlStore& urls() const { return m_urls; }
    QString clientPath() const;
    QString previousClientPath() const;
    QString downloadPath() const;
    QString logPath() const;

    // Before the window shows: puts a lost client back and checks the version. Quit means a
    // message has told the user why there is nothing to offer.
    Start start();
    VersionCheck checkVersion();
    // "Ja": the whole update run, ending with the client started.
    Result runUpdate();

signals:
    void progressStarted();
    void progressStopped();

private:
    struct Failure {
        QString reason;   // for the log
        QString userText; // empty when the user has been told already
    };
    void log(const QString& message);
    Result fail(const Failure& failure);
    bool installNewer(const VersionCheck& check, Failure* failure);
    void startClient();

    QString m_dir;
    UpdaterHooks m_hooks;
    CUrlStore m_urls;
    HttpClient m_http;
    UpdateLog m_log;
};
