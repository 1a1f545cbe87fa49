/*
 * Carries SIGTERM and SIGINT out of the signal handler through a local socket pair: the handler
 * writes the signal number as one byte to one end, and a socket notifier on the other end reads it
 * in the event loop and emits received(). The pair is process-wide, made once and shared by later
 * notifiers.
 */
#include "platform/base/SignalNotifier.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_fds[2] = {-1, -1};

// Only async-signal-safe work here: hand the number to the event loop.
void onSignal(int number) {
    const unsigned char byte = static_cast<unsigned char>(number);
    // The result is dropped; a failed write only loses that one signal.
    [[maybe_unused]] const ssize_t written = ::write(g_fds[0], &byte, 1);
}
} // namespace

SignalNotifier::SignalNotifier(QObject* parent) : QObject(parent) {
    if (g_fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalNotifier::onReadable);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

SignalNotifier::~SignalNotifier() {
    if (!m_notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void SignalNotifier::onReadable() {
    unsigned char byte = 0;
    if (::read(g_fds[1], &byte, 1) != 1)
        return;
    emit received(byte);
}
