#pragma once

#include "net/FetchResult.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkReply;

// One GET on its way. It reports exactly once through finished() and then deletes itself; a
// request whose client (and so whose window) goes first ends silently, so no handler runs for a
// window that is gone.
class FetchRequest : public QObject {
    Q_OBJECT
public:
    // Takes the reply over; timeoutMs and stallMs are already capped by the client.
    FetchRequest(QNetworkReply* reply, const FetchOptions& options, QObject* parent);
    ~FetchRequest() override;

    // Ends the request; finished() still comes, with cancelled set.
    void cancel();
    bool isFinished() const { return m_done; }

signals:
    void finished(const FetchResult& result);

private:
    enum class Stop { None, Cancelled, TimedOut, Stalled, TooLarge };

    void stop(Stop why);
    void onProgress(qint64 received);
    void complete();
    FetchResult resultOfReply() const;

    QPointer<QNetworkReply> m_reply;
    FetchOptions m_options;
    QTimer m_timer;
    QTimer m_stall;
    Stop m_stop = Stop::None;
    bool m_done = false;
};
