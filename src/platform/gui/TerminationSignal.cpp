#include "platform/gui/TerminationSignal.h"

#include "core/QuitGate.h"
#include "platform/base/SignalNotifier.h"

#include <QApplication>

TerminationSignal::TerminationSignal(QObject* parent)
    : QObject(parent), m_notifier(new SignalNotifier(this)) {
    connect(m_notifier, &SignalNotifier::received, this, &TerminationSignal::onReceived);
}

bool TerminationSignal::isInstalled() const {
    return m_notifier->isInstalled();
}

void TerminationSignal::onReceived(int signalNumber) {
    emit received(signalNumber);
    // Set first: windows closed now must not open others (the wizard's hand-over, the
    // connection window), and no blocking fetch of the start-up may begin.
    QuitGate::requestTermination();
    QApplication::closeAllWindows();
}
