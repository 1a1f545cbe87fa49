#pragma once

#include "bulk/MultiSmsEntry.h"

#include <QList>
#include <QStringList>

class QWidget;
class frmMain;

// What the main window needs from bulk sending. The bulk window's module implements it and
// frmMain::createBulkSide() (frmMainPlugins.cpp) hands one out; without it the " MultiSMS"
// button switches the window's fields only.
class BulkSide {
public:
    virtual ~BulkSide() = default;

    // The bulk list window, created on first use; frmMain docks it at its right edge,
    // hides it with itself and moves it along.
    virtual QWidget* bulkWindow() = 0;

    // The longest values of the list and its entry count, for the bulk counters.
    virtual int maxNameSize() const = 0;
    virtual int maxFrei1Size() const = 0;
    virtual int maxFrei2Size() const = 0;
    virtual int entryCount() const = 0;

    // The bulk run, after the send action's balance check and confirmation. Posts every
    // request through frmMain::sender() and returns when the last one has been posted.
    virtual void sendMultiSMS() = 0;

    // The gateway's messages of one reply while in bulk mode (newest first into the log).
    virtual void showReplyMessages(const QStringList& messages) = 0;

    // While a bulk run is going on, no other send action may start (it would share the
    // run's password, job and phonebook flags, and a second run would send everything
    // twice): tells the user and returns true.
    virtual bool refuseWhileRunning() { return false; }

    // The main window closes: a run going on ends now, saying so; nothing more is sent.
    virtual void windowClosing() {}

    // A list file named on the command line: loaded into the bulk window.
    virtual void openDataFile(const QString& path) = 0;

    // A new list of these entries in the bulk window; false when the user keeps the list there.
    virtual bool openEntries(const QList<MultiSmsEntry>& entries) = 0;

    // At start-up: the user hears of every bulk run that was cut short and may continue it.
    virtual void noticeInterruptedRuns() {}
};
