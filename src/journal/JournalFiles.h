#pragma once

#include <QString>

// The journal holds whom the user wrote what: its folder is the user's alone (0700) and every
// file of it (database, -wal, -shm, intent logs) is readable by the user only (0600).
namespace JournalFiles {

// Creates the folder when missing and closes it to others; false when it cannot be made.
// Files and folders of another user are left as they are.
bool preparePrivateFolder(const QString& folder);
// Creates the database file empty with mode 0600 before SQLite opens it, so that SQLite's -wal
// and -shm, which take the database file's mode, are born private too; a file left by an
// earlier version, and its -wal and -shm, are closed to others. False when it cannot be made.
bool preparePrivateDatabase(const QString& path);

} // namespace JournalFiles
