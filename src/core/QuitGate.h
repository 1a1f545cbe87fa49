#pragma once

// Keeps the process alive while work that must not be cut off is under way (a request on the
// wire to the gateway): a quit asked for meanwhile happens as soon as the last hold ends.
class QuitGate {
public:
    static void hold();
    static void release();
    // Quits the application's event loop now, or when the last hold ends.
    static void requestQuit();
    static int holds();
    static bool quitRequested();
    // SIGTERM or SIGINT: quit as soon as possible, also when it arrives before the event loop
    // runs or inside a wait of the start-up. Stays set; start-up steps and blocking fetches
    // look at it and stop.
    static void requestTermination();
    static bool terminating();
};
