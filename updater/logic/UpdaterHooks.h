#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// What the updater asks of the world outside its files and the network: the clock,
// ending the running clients, starting a program and telling the user something.
// The program wires the real services; tests wire their own so the logic runs unchanged.
struct UpdaterHooks {
    enum class Icon { NoIcon, Information, Critical };

    std::function<QDateTime()> now;
    // Ends the running processes of the installed client file (this path, not the same name elsewhere).
    std::function<void(const QString& clientPath)> endProcesses;
    std::function<bool(const QString& program, const QString& workingDir)> startProgram;
    std::function<void(Icon icon, const QString& title, const QString& text)> message;

    // The real clock, process list and program start; `message` is left to the caller.
    static UpdaterHooks system();
};
