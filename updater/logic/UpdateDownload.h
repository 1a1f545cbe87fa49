#pragma once

#include "TrustAnchor.h"
#include "UpdateManifest.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

struct FetchResult;
class FetchRequest;
class HttpClient;

// Fetches the signed manifest and the update file beside it, checks both against the trust
// anchor and writes the file, ready to run, as the download file. Whatever fails, no
// download file is left behind. Runs while the window's events go on; finished() ends it.
class UpdateDownload : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString url;  // the update file; the manifest lies at url + ".manifest"
        QString user; // basic authentication
        QString password;
        QString downloadPath;   // "update.dat" in the program folder
        QString clientFileName; // what the signed manifest must name
        QString announcedText;  // the version text, for the log
        qint32 installedNumber = 0;
        qint32 announcedNumber = 0;
        qint32 highestAcceptedNumber = 0;
        QDateTime nowUtc;
        int timeoutMs = 300000;
        int stallMs = 30000; // no byte for this long ends the request
    };
    // Request: the server failed or the connection broke; Check: authenticity or integrity;
    // OtherFile: a genuine manifest, but for another program; Inconsistent: the version text
    // and the signed version disagree; NoKey: nothing to check against; Expired: the signed
    // information is out of date;
    // Cancelled, Stalled: the user or a silent server ended it; DiskFull, ReadOnly: the
    // program folder could not take the file.
    enum class Failure {
        None,
        Request,
        Check,
        OtherFile,
        Inconsistent,
        NoKey,
        Expired,
        Cancelled,
        Stalled,
        DiskFull,
        ReadOnly
    };

    UpdateDownload(HttpClient& http, const TrustAnchor& anchor, QObject* parent = nullptr)
        : QObject(parent), m_http(http), m_anchor(anchor) {}

    // Starts the run; finished(true) once the download file holds the verified update.
    void start(const Request& request);
    // Ends the request under way; finished(false) follows with Failure::Cancelled.
    void cancel();

    Failure failure() const { return m_failure; }
    // Why it failed, for the log; never names the credentials.
    const QString& reason() const { return m_reason; }
    const UpdateManifest& manifest() const { return m_manifest; }

signals:
    void finished(bool ok);

private:
    enum class Step { Manifest, Signature, File };

    bool fail(Failure failure, const QString& reason);
    bool checkRoom(const Request& request);
    void fetch(Step step);
    void onFetched(Step step, const FetchResult& result);
    bool takeBody(const FetchResult& result, qint64 maxBytes, const char* what, QByteArray* body);
    bool checkManifest(const Request& request, const QByteArray& manifest, const QByteArray& signature);
    bool checkIdentity(const Request& request);
    bool checkVersionBinding(const Request& request, qint32 signedNumber);
    bool writeVerified(const Request& request, const QByteArray& bytes);
    void end(bool ok);

    HttpClient& m_http;
    TrustAnchor m_anchor;
    Request m_request;
    QByteArray m_manifestText;
    QByteArray m_signature;
    QPointer<FetchRequest> m_current;
    UpdateManifest m_manifest;
    Failure m_failure = Failure::None;
    QString m_reason;
};
