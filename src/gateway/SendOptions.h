#pragma once

#include <QString>

// The options that shape a send request and its cost, taken once from the options record so
// the rules can be applied to any set of values.
struct SendOptions {
    QString username;
    bool isAbsenderkennung = false;
    QString absenderkennung;
    bool isAntwortEnabled = false;
    bool isStatusberichtEnabled = false;
    bool isControlEmail = false;
    bool isLongSmsEnabled = false;

    // The gateway's long-SMS service is used only with a sender ID.
    bool longSmsApplies() const { return isAbsenderkennung && isLongSmsEnabled; }

    // Snapshot of any record with the options' getters (cOptionen).
    template <class Options> static SendOptions from(const Options& o) {
        SendOptions s;
        s.username = o.Username();
        s.isAbsenderkennung = o.isAbsenderkennung();
        s.absenderkennung = o.Absenderkennung();
        s.isAntwortEnabled = o.isAntwortEnabled();
        s.isStatusberichtEnabled = o.isStatusberichtEnabled();
        s.isControlEmail = o.isControlEmail();
        s.isLongSmsEnabled = o.isLongSmsEnabled();
        return s;
    }
};
