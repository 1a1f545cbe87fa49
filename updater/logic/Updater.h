#pragma once

#include "UpdateLog.h"
#include "UpdaterHooks.h"

#include "core/CUrlStore.h"
#include "net/HttpClient.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class UpdateDownload;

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
    // How long the download may go without a byte before it is given up (30 s).
    void setStallTime(int ms) { m_stallMs = ms; }
    QString clientPath() const;
    QString previousClientPath() const;
    QString downloadPath() const;
    QString logPath() const;
    // Where the log goes when the program folder takes no writing: the user's data folder.
    static QString fallbackLogPath();

    // Before the window shows: puts a lost client back and checks the version; started()
    // follows. Quit means a message has told the user why there is nothing to offer.
    void start();
    // Asks for the announced version; versionChecked() follows.
    void checkVersion();
    // "Ja": the whole update run, ending with the client started; finished() follows.
    void runUpdate();

public slots:
    // "Abbrechen": ends the download under way; the installed client stays as it is.
    void cancel();

signals:
    void started(Updater::Start start);
    void versionChecked(const Updater::VersionCheck& check);
    void finished(Updater::Result result);
    void progressStarted();
    void progressStopped();

private:
    struct Failure {
        QString reason;   // for the log
        QString userText; // empty when the user has been told already
    };
    // False when neither the log nor its fallback took the line.
    bool log(const QString& message);
    Result fail(const Failure& failure);
    Result succeed(Result result);
    void finish(Result result);
    void askVersion(std::function<void(const VersionCheck&)> then);
    static VersionCheck versionCheckOf(VersionCheck check, const FetchResult& reply);
    Start startFor(const VersionCheck& check);
    void onRunVersion(const VersionCheck& check);
    // False (and why) when the download could not even start.
    bool startDownload(const VersionCheck& check, Failure* failure);
    void onDownloaded(bool downloaded);
    bool install(const UpdateDownload& download, Failure* failure);
    // Null when the program folder can take the update, else why not (before any download).
    bool folderRefuses(Failure* failure) const;
    void startClient();

    QString m_dir;
    UpdaterHooks m_hooks;
    CUrlStore m_urls;
    HttpClient m_http;
    UpdateLog m_log;
    int m_stallMs = 30000;
    QPointer<UpdateDownload> m_download;
    bool m_loggedElsewhere = false;
};
