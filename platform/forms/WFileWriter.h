#pragma once
// The one road by which the program writes a file (database copies, the export, PDFs, the
// options file): the bytes go to a new file of a name of its own beside the target (QSaveFile),
// are flushed to the disk and only then take the target's name, so until the file is whole the
// target keeps its old one. The database the program has open, and the files SQLite keeps
// beside it, are never a target: replacing any of them under SQLite corrupts the database.

#include <string>
#include <string_view>

namespace WFileWriter {

// Writes bytes as the whole of path; false with the reason (the system's words) when the file
// could not be written whole or path is refused.
bool WriteWhole(const std::string& path, std::string_view bytes, std::string& reason);

// The database in use: from now on neither it nor a companion of it may be written over.
void ProtectDatabase(const std::string& database);

// Whether path is the protected database or one of its companions ("-journal", "-wal",
// "-shm"); the reason then says so.
bool IsDatabaseInUse(const std::string& path, std::string& reason);

}  // namespace WFileWriter
