/*
 * Watches one QNetworkReply with an overall timer, an optional stall timer and an optional byte
 * cap. Any of these, or cancel(), stores its reason in m_stop and aborts the reply. The reply's
 * finished signal then reaches complete(), which turns the reply and the reason into one
 * FetchResult, emits it and schedules this object's deletion.
 */
#include "net/FetchRequest.h"

#include "core/Cp1252.h"

#include <QNetworkReply>
#include <QNetworkRequest>

QString FetchResult::text() const {
    return Cp1252::decode(body);
}

FetchRequest::FetchRequest(QNetworkReply* reply, const FetchOptions& options, QObject* parent)
    : QObject(parent), m_reply(reply), m_options(options) {
    // With the reply as a child, deleting this request deletes the reply too.
    reply->setParent(this);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { stop(Stop::TimedOut); });
    m_timer.start(options.timeoutMs);
    if (options.stallMs > 0) {
        // Restarted by every sign of life; fires only after a silence of the stall time.
        m_stall.setSingleShot(true);
        connect(&m_stall, &QTimer::timeout, this, [this] { stop(Stop::Stalled); });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] { m_stall.start(); });
        m_stall.start(options.stallMs);
    }
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64) { onProgress(received); });
    connect(reply, &QNetworkReply::finished, this, &FetchRequest::complete);
}

// Gone before its answer (its window closed): the reply is dropped without a word.
FetchRequest::~FetchRequest() {
    // Disconnecting before the abort keeps its finished signal from reaching complete(), so no
    // result is emitted during destruction.
    if (m_reply && !m_reply->isFinished()) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void FetchRequest::cancel() {
    stop(Stop::Cancelled);
}

void FetchRequest::stop(Stop why) {
    // Only the first reason counts: a later timer, cancel or cap after a stop or after completion
    // does nothing.
    if (m_done || m_stop != Stop::None || !m_reply)
        return;
    m_stop = why;
    m_reply->abort(); // finished() follows at once
}

void FetchRequest::onProgress(qint64 received) {
    if (m_options.stallMs > 0)
        m_stall.start();
    // received is cumulative, so with maxBytes 1000 the first progress report past 1000 bytes
    // stops the request.
    if (m_options.maxBytes > 0 && received > m_options.maxBytes)
        stop(Stop::TooLarge);
}

void FetchRequest::complete() {
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    m_stall.stop();
    const FetchResult result = resultOfReply();
    // A handler may free the client (and this with it) or run events that delete what is due.
    const QPointer<FetchRequest> self(this);
    emit finished(result);
    if (self)
        deleteLater();
}

FetchResult FetchRequest::resultOfReply() const {
    FetchResult result;
    QNetworkReply* reply = m_reply;
    if (!reply)
        return result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A stop reason overrides whatever the aborted reply holds: only the status is kept, and no
    // body.
    switch (m_stop) {
    case Stop::Cancelled:
        result.cancelled = true;
        result.error = QStringLiteral("abgebrochen");
        return result;
    case Stop::TooLarge:
        result.error = QStringLiteral("Die Antwort ist zu groß.");
        return result;
    case Stop::Stalled:
        result.stalled = true;
        result.error = QStringLiteral("keine Daten seit %1 s").arg(m_options.stallMs / 1000.0);
        return result;
    case Stop::TimedOut:
        result.error = QStringLiteral("Zeitüberschreitung");
        return result;
    case Stop::None:
        break;
    }
    result.body = reply->readAll();
    // A status of 400 or more gives the status text even when Qt also reports an error; the body
    // read stays in the result.
    if (reply->error() != QNetworkReply::NoError || result.status >= 400) {
        result.error =
            result.status >= 400 ? QStringLiteral("HTTP-Status %1").arg(result.status) : reply->errorString();
        return result;
    }
    result.ok = true;
    return result;
}
