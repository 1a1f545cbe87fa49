#include "core/QuitGate.h"

#include <QCoreApplication>

namespace {
int g_holds = 0;
bool g_quitRequested = false;
bool g_terminating = false;

void quitNow() {
    g_quitRequested = false;
    QCoreApplication::quit();
}
} // namespace

void QuitGate::hold() {
    ++g_holds;
}

void QuitGate::release() {
    if (g_holds > 0)
        --g_holds;
    if (g_holds == 0 && g_quitRequested)
        quitNow();
}

void QuitGate::requestQuit() {
    g_quitRequested = true;
    if (g_holds == 0)
        quitNow();
}

int QuitGate::holds() {
    return g_holds;
}

bool QuitGate::quitRequested() {
    return g_quitRequested;
}

void QuitGate::requestTermination() {
    g_terminating = true;
    requestQuit();
    // quit() is lost before the application's event loop runs; exit() also ends the waits of
    // the start-up (a blocking fetch, a modal window) that run their own loops.
    if (g_holds == 0)
        QCoreApplication::exit(0);
}

bool QuitGate::terminating() {
    return g_terminating;
}
