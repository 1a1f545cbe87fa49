#pragma once

#include <QObject>

class SignalNotifier;

// Turns SIGTERM and SIGINT (session end, "kill", Ctrl+C in a terminal) into an orderly close
// of every window, so the main window saves its session as when the user closes it.
class TerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);

    // False when the handlers could not be installed (the default ones then stay).
    bool isInstalled() const;

signals:
    void received(int signalNumber);

private:
    void onReceived(int signalNumber);
    SignalNotifier* m_notifier = nullptr;
};
