#pragma once

// Which log lines reach the console. By default only warnings and errors: the web engine's
// start-up dump and Qt's info lines stay off. Debugging (VELMORA_DEBUG=1 or --debug) turns on
// the product's own categories (velmora.*). QT_LOGGING_RULES still overrides both.
class LogSetup {
public:
    static bool debugRequestedByEnvironment();
    static void apply(bool debug);
};
