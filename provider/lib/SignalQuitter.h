#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the event loop on SIGTERM and SIGINT, so the store closes in order.
class SignalQuitter : public QObject {
    Q_OBJECT
public:
    explicit SignalQuitter(QObject* parent = nullptr);

private:
    static void onSignal(int);
    static int s_fds[2];
    QSocketNotifier* m_notifier = nullptr;
};
