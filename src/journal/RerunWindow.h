#pragma once

#include "journal/JournalRun.h"

// How long after a run the same list with the same text counts as a repeat that must be
// asked about (velmora-send: --resume or --restart; the bulk window: a question). A run that
// never finished counts however old it is. The user sets the hours; 0 keeps only that.
class RerunWindow {
public:
    static constexpr int kDefaultHours = 24;
    static constexpr int kMaxHours = 24 * 90;

    // The user's choice, kept with the other settings.
    static int storedHours();
    static bool store(int hours);

    // Whether a new run of run's list and text is a repeat of it.
    static bool covers(const JournalRun& run, int hours);
};
