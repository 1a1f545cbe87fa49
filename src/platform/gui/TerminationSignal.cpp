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
    QApplication::closeAllWindows();
    // A request already on the wire to the gateway may end first (bounded by its time-out).
    QuitGate::requestQuit();
}
