#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (session end, "kill", Ctrl+C in a terminal) into an orderly close
// of every window, so the main window saves its session as when the user closes it.
class TerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

    // False when the handlers could not be installed (the default ones then stay).
    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void onReadable();
    QSocketNotifier* m_notifier = nullptr;
};
