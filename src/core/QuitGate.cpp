#include "core/QuitGate.h"

#include <QCoreApplication>

namespace {
int g_holds = 0;
bool g_quitRequested = false;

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
