#pragma once
// Another program on a database file, as any SQLite tool would be: Debian's python3 running
// tests/support/second_writer.py, which holds its lock from the constructor until LetGo (or the
// object goes), then rolls back.

#include <sys/types.h>

#include <filesystem>

class SecondWriter {
public:
    enum class Hold {
        SpilledWrite,   // an uncommitted write so large that its pages reached the file
        Exclusive,      // BEGIN EXCLUSIVE, nothing written
        Read,           // a read transaction
        Reserved,       // an uncommitted write still in the program's cache
        Wal,            // write-ahead mode with a committed trip "Wal row" not yet written back
        KilledWriter,   // a spilled write whose program ended at once, leaving its hot journal
    };
    // Answers once the lock is held (Holding() says whether it came to that).
    SecondWriter(const std::filesystem::path& database, Hold hold);
    ~SecondWriter() { LetGo(); }
    SecondWriter(const SecondWriter&) = delete;
    SecondWriter& operator=(const SecondWriter&) = delete;

    bool Holding() const { return holding_; }
    // Rolls back, lets go of the file and waits for the program to end.
    void LetGo();

private:
    pid_t pid_ = -1;
    int toWriter_ = -1;
    bool holding_ = false;
};
