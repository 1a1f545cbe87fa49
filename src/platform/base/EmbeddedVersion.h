#pragma once

#include <QString>

// The program's version as its embedded version record states it. The record is the one
// source: the updater reads it from the client file, a release or update rewrites it in the
// file, and the window, --version, the send request and the update check read it here, so
// what the program shows and compares is what the updater installed.
class EmbeddedVersion {
public:
    static int major();
    static int minor();
    static int build();
    static int revision();
    // "major.minor.revision", as the service's version answer names versions.
    static QString text();
};
