#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT (session end, "kill", Ctrl+C in a terminal) as a signal of the event loop,
// so a program can end in order instead of in the middle of a request.
class SignalNotifier : public QObject {
    Q_OBJECT
public:
    explicit SignalNotifier(QObject* parent = nullptr);
    ~SignalNotifier() override;

    // False when the handlers could not be installed (the default ones then stay).
    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void onReadable();
    QSocketNotifier* m_notifier = nullptr;
};
