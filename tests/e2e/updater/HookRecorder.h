#pragma once

#include "logic/UpdaterHooks.h"

#include <QList>
#include <QStringList>

// Hooks for the updater's run that keep a fixed clock, record the programs it starts and
// the messages it shows, and end processes for real.
struct HookRecorder {
    struct Message {
        UpdaterHooks::Icon icon;
        QString title;
        QString text;
    };

    QDateTime clock = QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15));
    QStringList started;
    QStringList endedPaths; // the client files whose processes were ended
    QList<Message> messages;
    // Runs right after the real process ending, while the old client is still in place.
    std::function<void()> afterEnd;

    UpdaterHooks hooks();
};
