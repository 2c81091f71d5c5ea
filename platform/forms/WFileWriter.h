#pragma once
// The one road by which the program writes a file (database copies, the export, PDFs, the
// options file): the bytes go to a new file of a name of its own beside the target (QSaveFile),
// are flushed to the disk and only then take the target's name, so until the file is whole the
// target keeps its old one. The database the program has open, and the files SQLite keeps
// beside it, are never a target: replacing any of them under SQLite corrupts the database.

#include <memory>
#include <string>
#include <string_view>

class QSaveFile;

namespace WFileWriter {

// A file written piece by piece: nothing is in the target's place until Commit, and a file
// that goes without a Commit leaves the target as it was.
class WholeFile {
public:
    explicit WholeFile(const std::string& path);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // False with the reason when the file cannot be begun (a refused target, no folder).
    bool Open(std::string& reason);
    // False once a write has failed; the failure is told by Commit.
    bool Write(std::string_view bytes);
    // Flushes, syncs and renames the whole file into place; false with the reason when it
    // could not be written whole, the target then as it was.
    bool Commit(std::string& reason);

private:
    void Fail();

    std::string path_;
    std::unique_ptr<QSaveFile> file_;
    bool failed_ = false;
    std::string reason_;
    std::string sibling_;   // the short name written first, for a long target name
};

// Writes bytes as the whole of path; false with the reason (the system's words) when the file
// could not be written whole or path is refused.
bool WriteWhole(const std::string& path, std::string_view bytes, std::string& reason);

// The database in use: from now on neither it nor a companion of it may be written over.
void ProtectDatabase(const std::string& database);

// Whether path is the protected database or one of its companions ("-journal", "-wal",
// "-shm"); the reason then says so.
bool IsDatabaseInUse(const std::string& path, std::string& reason);

}  // namespace WFileWriter
