#pragma once
// Copies of the database file taken under SQLite's own lock, and the check of a file before it
// takes the database's place, each on a connection of its own. Another program's lock is waited
// for as long as the driver waits, then the reason is SQLite's ("database is locked").

#include <string>

class DatabaseFileCopy {
public:
    // The committed database source, written to target under a temporary name and renamed into
    // place only when whole; on failure target is as it was.
    static bool Copy(const std::string& source, const std::string& target, std::string& reason);

    // What a file offered as a database holds (PRAGMA integrity_check). Version is DBVersion's
    // version, -1 when absent; reason says what is damaged, or why the file cannot be read.
    enum class Verdict { Sound, Damaged, NotADatabase, Unreadable };
    static Verdict Inspect(const std::string& path, long& version, std::string& reason);

    // Copies the bytes of source over target through a temporary file beside it, so that target
    // is never lost before the copy is whole; for files that need not be databases.
    static bool ReplaceFile(const std::string& source, const std::string& target, std::string& reason);

    // The system's reason why path cannot be read as a regular file; empty when it can.
    static std::string UnreadableFileReason(const std::string& path);
};
