#pragma once

#include <QList>
#include <QString>

// The running processes of the current user, by image name (the file name of the program
// a process runs), and ending them.
class ProcessList {
public:
    struct Entry {
        qint64 pid = 0;
        QString imageName;
    };

    // Every process of this user except the calling one.
    static QList<Entry> ownProcesses();
    // Processes of this user whose image name equals the name, ignoring case.
    static QList<qint64> findByImageName(const QString& imageName);
    // Asks each such process to end, gives them up to waitMs to go and kills the rest.
    // Returns how many were found.
    static int endByImageName(const QString& imageName, int waitMs = 3000);

    // Processes of this user that run this very program file, or ran the file under this path
    // before it was replaced; a program of the same name elsewhere is not one of them.
    static QList<qint64> findByExecutable(const QString& path);
    // Ends those as endByImageName() does; returns how many were found.
    static int endByExecutable(const QString& path, int waitMs = 3000);
};
