#pragma once

#include <QtGlobal>

// CPU time spent so far, in milliseconds: what a side of a run cost the machine, without its waits.
class CpuTime {
public:
    static double process(); // all threads of this process
    static double thread();  // the calling thread alone
    // Another process (user and system time from /proc/PID/stat); -1 when it is gone.
    static double ofProcess(qint64 pid);
};
