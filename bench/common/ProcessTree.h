#pragma once

#include <QList>

// A process and everything it started, read from /proc.
class ProcessTree {
public:
    // pid and all its descendants (children of children included), pid first.
    static QList<qint64> members(qint64 pid);
    // Proportional set size of one process in KiB (/proc/PID/smaps_rollup), -1 when gone.
    static qint64 pssKiB(qint64 pid);
    // The sum over members(pid): what the tree costs the machine, shared pages split fairly.
    static qint64 treePssKiB(qint64 pid);
    // Whether a mapped file of pid has name in its path (e.g. "libQt6WebEngineCore").
    static bool maps(qint64 pid, const char* name);
};
