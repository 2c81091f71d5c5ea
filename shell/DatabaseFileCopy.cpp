#include "shell/DatabaseFileCopy.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/db/CollationExtension.h"
#include "platform/forms/WFileWriter.h"

namespace fs = std::filesystem;

namespace {

// As long as the ODBC driver waits for another program's lock.
constexpr auto BusyWait = std::chrono::milliseconds(5000);

std::string SystemReason(int error) { return std::generic_category().message(error); }

// The system's own words when SQLite failed because of the system (a full disk), else SQLite's.
std::string ReasonOf(sqlite3* connection, int code) {
    if (connection && sqlite3_system_errno(connection) != 0)
        return SystemReason(sqlite3_system_errno(connection));
    if (connection && sqlite3_errcode(connection) == code) return sqlite3_errmsg(connection);
    return sqlite3_errstr(code);
}

class Connection {
public:
    Connection(const std::string& path, int flags) {
        code_ = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
        if (db_) sqlite3_busy_timeout(db_, static_cast<int>(BusyWait.count()));
    }
    ~Connection() { sqlite3_close_v2(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Opened(std::string& reason) const {
        if (code_ == SQLITE_OK) return true;
        reason = ReasonOf(db_, code_);
        return false;
    }
    // Closes now, so that a failure to write the last pages is seen.
    bool Close(std::string& reason) {
        const int code = sqlite3_close(db_);
        if (code != SQLITE_OK) {
            reason = ReasonOf(db_, code);
            return false;
        }
        db_ = nullptr;
        return true;
    }
    sqlite3* Handle() const { return db_; }
    // The names' order that the driver loads at every connect, so that an index on a name
    // column is read in the order it was written.
    void LoadNameOrder() {
        const std::string extension = CollationExtensionPath();
        if (!db_ || extension.empty()) return;
        sqlite3_enable_load_extension(db_, 1);
        sqlite3_load_extension(db_, extension.c_str(), nullptr, nullptr);
        sqlite3_enable_load_extension(db_, 0);
    }

private:
    sqlite3* db_ = nullptr;
    int code_ = SQLITE_OK;
};

// Copies every page of from into to in one step: from's committed data, under its read lock,
// into to as one transaction of to. A lock that another program holds is waited for.
int Backup(Connection& from, Connection& to, std::string& reason) {
    sqlite3_backup* backup = sqlite3_backup_init(to.Handle(), "main", from.Handle(), "main");
    if (!backup) {
        const int code = sqlite3_errcode(to.Handle());
        reason = ReasonOf(to.Handle(), code);
        return code;
    }
    const auto until = std::chrono::steady_clock::now() + BusyWait;
    int step = sqlite3_backup_step(backup, -1);
    while ((step == SQLITE_BUSY || step == SQLITE_LOCKED) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        step = sqlite3_backup_step(backup, -1);
    }
    const int finish = sqlite3_backup_finish(backup);
    if (step == SQLITE_DONE && finish == SQLITE_OK) return SQLITE_OK;
    const int code = step != SQLITE_DONE ? step : finish;
    // The destination knows of a failed write, the source of a failed read.
    if (sqlite3_system_errno(to.Handle()) != 0) reason = ReasonOf(to.Handle(), code);
    else if (sqlite3_system_errno(from.Handle()) != 0) reason = ReasonOf(from.Handle(), code);
    else reason = sqlite3_errstr(code);
    return code;
}

// Runs one statement; value, when asked for, is the first column of its first row as text
// (empty when it has none).
bool Run(Connection& connection, const char* sql, std::string& reason, std::string* value = nullptr) {
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(connection.Handle(), sql, -1, &statement, nullptr);
    if (code == SQLITE_OK) code = sqlite3_step(statement);
    if (value && code == SQLITE_ROW && sqlite3_column_text(statement, 0))
        *value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return true;
    reason = ReasonOf(connection.Handle(), code);
    return false;
}

// Opens source for reading when it is a regular file; -1 with the system's reason if not.
int OpenRegularFile(const std::string& source, std::string& reason) {
    // Not blocking: a pipe picked by mistake must not hang the program.
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) {
        reason = SystemReason(errno);
        return -1;
    }
    struct stat status {};
    if (::fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
        reason = SystemReason(S_ISDIR(status.st_mode) ? EISDIR : ENOTSUP);
        ::close(in);
        return -1;
    }
    return in;
}

// A file offered as a database, opened as any SQLite program opens it: writable where the system
// allows, so that a write left half done by a program that ended is rolled back first and the
// committed pages of its -wal are read.
Connection OpenDatabaseFile(const std::string& path) {
    return Connection(path, SQLITE_OPEN_READWRITE);
}

// The bytes of the connection's database file, read through SQLite's own handle: a descriptor
// of our own, once closed, would take SQLite's locks on the file with it.
bool ReadFileBytes(Connection& database, std::string& bytes, std::string& reason) {
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(database.Handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK) {
        reason = sqlite3_errstr(SQLITE_IOERR);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    for (sqlite3_int64 offset = 0; offset < size;) {
        const int amount = static_cast<int>(std::min<sqlite3_int64>(1 << 20, size - offset));
        const int code = file->pMethods->xRead(file, bytes.data() + offset, amount, offset);
        if (code != SQLITE_OK) {
            reason = ReasonOf(database.Handle(), code);
            return false;
        }
        offset += amount;
    }
    return true;
}

// The committed pages of a database in write-ahead mode, part in its -wal, as the bytes of a
// database file that stands alone: SQLite copies every page into memory, and the copy is marked
// as a file without a -wal.
bool ReadWalDatabase(Connection& from, std::string& bytes, std::string& reason) {
    Connection memory(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!memory.Opened(reason) || Backup(from, memory, reason) != SQLITE_OK) return false;
    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(memory.Handle(), "main", &size, 0);
    if (!image) {
        reason = sqlite3_errstr(SQLITE_NOMEM);
        return false;
    }
    bytes.assign(reinterpret_cast<const char*>(image), static_cast<std::size_t>(size));
    sqlite3_free(image);
    // The file format's read and write versions: 2 is write-ahead, 1 the rollback journal.
    if (bytes.size() > 19) bytes[18] = bytes[19] = 1;
    return true;
}

// The committed database, as the bytes of a database file. The bytes are read under SQLite's
// shared lock, which no program that writes the file can pass: the copy is the committed
// database, byte for byte. A program in the middle of a write that has reached the file holds
// it longer than the wait, and the copy is refused.
bool ReadDatabase(Connection& from, std::string& bytes, std::string& reason) {
    std::string mode, ignored;
    if (!Run(from, "BEGIN", reason) || !Run(from, "select count(*) from sqlite_master", reason) ||
        !Run(from, "PRAGMA journal_mode", reason, &mode)) {
        Run(from, "ROLLBACK", ignored);
        return false;
    }
    if (mode == "wal") {
        Run(from, "COMMIT", ignored);
        return ReadWalDatabase(from, bytes, reason);
    }
    const bool read = ReadFileBytes(from, bytes, reason);
    Run(from, "COMMIT", ignored);
    return read;
}

// Every page of from written into to by SQLite's backup, as one transaction of to.
bool WriteInto(Connection& from, Connection& to, std::string& reason) {
    std::string mode, ignored;
    // A damaged target (one that claims more pages than its file holds) is still written over.
    Run(to, "PRAGMA writable_schema = ON", ignored);
    const int written = Run(to, "PRAGMA journal_mode", reason, &mode) ? Backup(from, to, reason) : SQLITE_ERROR;
    Run(to, "PRAGMA writable_schema = OFF", ignored);
    if (written != SQLITE_OK) return false;
    // A source in write-ahead mode marks the target so; the target keeps the mode it had.
    std::string now;
    if (mode != "wal" && Run(to, "PRAGMA journal_mode", ignored, &now) && now == "wal")
        Run(to, ("PRAGMA journal_mode = " + mode).c_str(), ignored);
    return true;
}

using Row = std::vector<std::string>;

// The rows of a query, each column as its type and bytes, for a comparison of values.
bool ReadRows(Connection& connection, const std::string& sql, std::vector<Row>& rows, std::string& reason) {
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(connection.Handle(), sql.c_str(), -1, &statement, nullptr);
    while (code == SQLITE_OK && (code = sqlite3_step(statement)) == SQLITE_ROW) {
        Row& row = rows.emplace_back();
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            const int type = sqlite3_column_type(statement, column);
            const void* data = type == SQLITE_BLOB ? sqlite3_column_blob(statement, column)
                                                   : static_cast<const void*>(sqlite3_column_text(statement, column));
            const int size = sqlite3_column_bytes(statement, column);
            row.push_back(std::to_string(type) + ':' +
                          (data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : ""));
        }
        code = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    if (code == SQLITE_DONE) return true;
    reason = ReasonOf(connection.Handle(), code);
    return false;
}

// Whether placed holds what source holds: the same schema, every table's rows alike, and
// SQLite finds it whole.
bool HoldsTheSame(Connection& source, Connection& placed, std::string& reason) {
    std::string verdict;
    if (!Run(placed, "PRAGMA integrity_check", reason, &verdict)) return false;
    if (verdict != "ok") {
        reason = verdict;
        return false;
    }
    const auto alike = [&](const std::string& sql) {
        std::vector<Row> expected, found;
        if (!ReadRows(source, sql, expected, reason) || !ReadRows(placed, sql, found, reason)) return false;
        if (expected != found) reason = "It does not hold what the chosen file holds.";
        return expected == found;
    };
    const std::string schema = "select type, name, tbl_name, sql from sqlite_master order by type, name";
    std::vector<Row> entries;
    if (!alike(schema) || !ReadRows(source, schema, entries, reason)) return false;
    const std::string table = std::to_string(SQLITE_TEXT) + ":table";
    for (const Row& entry : entries) {
        if (entry[0] != table) continue;
        std::string name = entry[1].substr(table.find(':') + 1);
        for (std::size_t at = name.find('"'); at != std::string::npos; at = name.find('"', at + 2))
            name.insert(at, 1, '"');
        if (!alike("select * from \"" + name + "\"")) return false;
    }
    return true;
}

}  // namespace

std::string DatabaseFileCopy::UnreadableFileReason(const std::string& path) {
    std::string reason;
    const int file = OpenRegularFile(path, reason);
    if (file >= 0) ::close(file);
    return reason;
}

bool DatabaseFileCopy::ReplaceFile(const std::string& source, const std::string& target,
                                   std::string& reason) {
    std::string bytes;
    const int in = OpenRegularFile(source, reason);
    if (in < 0) return false;
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(in, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0) bytes.append(buffer, static_cast<std::size_t>(got));
    if (got < 0) reason = SystemReason(errno);
    ::close(in);
    return got == 0 && WFileWriter::WriteWhole(target, bytes, reason);
}

// SQLite reads the committed database under its shared lock, which no program that writes the
// file can pass; a program in the middle of a write that has reached the file holds it longer
// than the wait, and the copy is refused. A database in write-ahead mode keeps committed pages
// beside the file: SQLite reads those too.
bool DatabaseFileCopy::Copy(const std::string& source, const std::string& target, std::string& reason) {
    reason = UnreadableFileReason(source);
    if (!reason.empty()) return false;
    if (WFileWriter::IsDatabaseInUse(target, reason)) return false;
    std::string image;
    {
        Connection from = OpenDatabaseFile(source);
        if (!from.Opened(reason) || !ReadDatabase(from, image, reason)) return false;
    }
    return WFileWriter::WriteWhole(target, image, reason);
}

// SQLite's online backup writes the source's pages into the open target as one transaction of
// the target, under its locks and through its journal: every other connection to the target
// stays coherent, and a program that holds it is waited for, then told, with nothing changed.
DatabaseFileCopy::Placement DatabaseFileCopy::PutInPlace(const std::string& source,
                                                         const std::string& target, std::string& reason) {
    reason = UnreadableFileReason(source);
    if (!reason.empty() || WFileWriter::IsDatabaseInUse(source, reason)) return Placement::NotPlaced;
    std::error_code error;
    const bool existed = fs::exists(fs::symlink_status(target, error));
    {
        Connection from = OpenDatabaseFile(source);
        // Created when missing: the start-up restores a database that is not there.
        Connection to(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (from.Opened(reason) && to.Opened(reason) && WriteInto(from, to, reason)) {
            to.LoadNameOrder();
            return HoldsTheSame(from, to, reason) ? Placement::Placed : Placement::PlacedNotAlike;
        }
    }
    // An empty file made for a database that was not there is no database: it goes again.
    if (!existed) {
        fs::remove(target, error);
        fs::remove(target + "-journal", error);
    }
    return Placement::NotPlaced;
}

bool DatabaseFileCopy::HoldTheSame(const std::string& source, const std::string& database) {
    Connection from = OpenDatabaseFile(source);
    Connection to(database, SQLITE_OPEN_READWRITE);
    std::string reason;
    to.LoadNameOrder();
    return from.Opened(reason) && to.Opened(reason) && HoldsTheSame(from, to, reason);
}

DatabaseFileCopy::Verdict DatabaseFileCopy::Inspect(const std::string& path, long& version,
                                                    std::string& reason) {
    version = -1;
    reason = UnreadableFileReason(path);
    if (!reason.empty() || WFileWriter::IsDatabaseInUse(path, reason)) return Verdict::Unreadable;
    Connection file = OpenDatabaseFile(path);
    if (!file.Opened(reason)) return Verdict::Unreadable;
    file.LoadNameOrder();
    std::string verdict;
    if (!Run(file, "PRAGMA integrity_check", reason, &verdict)) {
        const int code = sqlite3_errcode(file.Handle());
        if (code == SQLITE_NOTADB) return Verdict::NotADatabase;
        return code == SQLITE_CORRUPT ? Verdict::Damaged : Verdict::Unreadable;
    }
    if (verdict != "ok") {
        reason = verdict;
        return Verdict::Damaged;
    }
    std::string read, ignored;
    if (Run(file, "select version from DBVersion", ignored, &read) && !read.empty()) version = std::stol(read);
    return Verdict::Sound;
}
