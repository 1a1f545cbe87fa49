/*
 * Turns SIGTERM and SIGINT into a quit of the Qt event loop through a connected socket pair. The
 * signal handler writes one byte into one end, and a socket notifier on the other end reads that
 * byte inside the event loop and calls quit there.
 */
#include "SignalQuitter.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

// Static because the signal handler gets no object and can reach the pair only through here.
int SignalQuitter::s_fds[2] = {-1, -1};

SignalQuitter::SignalQuitter(QObject* parent) : QObject(parent) {
    // When the pair cannot be made, no handler is installed, so the signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(s_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [] {
        char c = 0;
        if (::read(s_fds[1], &c, 1) >= 0)
            QCoreApplication::quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = &SignalQuitter::onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

void SignalQuitter::onSignal(int) {
    const char c = 1;
    if (::write(s_fds[0], &c, 1) < 0) {
        // nothing else is safe inside a signal handler
    }
}
