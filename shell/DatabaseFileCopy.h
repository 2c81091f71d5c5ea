#pragma once
// Copies of the database file read under SQLite's own lock, the check of a file before it takes
// the database's place, and the putting in place, each on a connection of its own. A database is
// only ever written by SQLite, never renamed or copied over: another program may hold it. Another
// program's lock is waited for as long as the driver waits, then the reason is SQLite's
// ("database is locked").

#include <string>

class DatabaseFileCopy {
public:
    // The committed database source, written to target through the file writer: on failure
    // target is as it was.
    static bool Copy(const std::string& source, const std::string& target, std::string& reason);

    // What a file offered as a database holds (PRAGMA integrity_check). Version is DBVersion's
    // version, -1 when absent; reason says what is damaged, or why the file cannot be read.
    enum class Verdict { Sound, Damaged, NotADatabase, Unreadable };
    static Verdict Inspect(const std::string& path, long& version, std::string& reason);

    // Writes the database that source holds into the database target (made when missing)
    // through SQLite's online backup, then reads target back. NotPlaced: target is as it was;
    // PlacedNotAlike: target was written but does not hold what source holds (the reason says
    // what SQLite found).
    enum class Placement { Placed, NotPlaced, PlacedNotAlike };
    static Placement PutInPlace(const std::string& source, const std::string& target, std::string& reason);

    // Whether the database holds what source holds (the schema and every row) and is whole.
    static bool HoldTheSame(const std::string& source, const std::string& database);

    // The bytes of source written whole over target through the file writer; for files that
    // no SQLite program may have open.
    static bool ReplaceFile(const std::string& source, const std::string& target, std::string& reason);

    // The system's reason why path cannot be read as a regular file; empty when it can.
    static std::string UnreadableFileReason(const std::string& path);
};
