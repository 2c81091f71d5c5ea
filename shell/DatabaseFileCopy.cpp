#include "shell/DatabaseFileCopy.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "platform/db/CollationExtension.h"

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

void RemoveWithJournal(const std::string& path) {
    std::error_code error;
    fs::remove(path, error);
    fs::remove(path + "-journal", error);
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

bool WriteAll(int out, const char* data, ssize_t size, std::string& reason) {
    for (ssize_t done = 0; done < size;) {
        const ssize_t put = ::write(out, data + done, static_cast<std::size_t>(size - done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            reason = SystemReason(errno);
            return false;
        }
        done += put;
    }
    return true;
}

// Writes what read hands out (into the buffer; 0 at the end, -1 with its reason on failure)
// into a new file target, flushed to the disk; on failure the reason.
bool WriteNewFile(const std::string& target, const std::function<ssize_t(char*, std::size_t)>& read,
                  std::string& reason) {
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        reason = SystemReason(errno);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t got = read(buffer, sizeof buffer);
        if (got == 0) break;
        ok = got > 0 && WriteAll(out, buffer, got, reason);
        if (!ok) break;
    }
    if (ok && ::fsync(out) != 0) {
        reason = SystemReason(errno);
        ok = false;
    }
    if (::close(out) != 0 && ok) {
        reason = SystemReason(errno);
        ok = false;
    }
    return ok;
}

bool CopyBytes(const std::string& source, const std::string& target, std::string& reason) {
    const int in = OpenRegularFile(source, reason);
    if (in < 0) return false;
    const bool copied = WriteNewFile(target, [&](char* buffer, std::size_t size) {
        for (;;) {
            const ssize_t got = ::read(in, buffer, size);
            if (got >= 0 || errno != EINTR) {
                if (got < 0) reason = SystemReason(errno);
                return got;
            }
        }
    }, reason);
    ::close(in);
    return copied;
}

// The bytes of the connection's database file, read through SQLite's own handle: a descriptor
// of our own, once closed, would take SQLite's locks on the file with it.
bool CopyDatabaseBytes(Connection& database, const std::string& target, std::string& reason) {
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(database.Handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK) {
        reason = sqlite3_errstr(SQLITE_IOERR);
        return false;
    }
    sqlite3_int64 offset = 0;
    return WriteNewFile(target, [&](char* buffer, std::size_t capacity) -> ssize_t {
        const auto amount = static_cast<int>(std::min<sqlite3_int64>(capacity, size - offset));
        if (amount == 0) return 0;
        const int code = file->pMethods->xRead(file, buffer, amount, offset);
        if (code != SQLITE_OK) {
            reason = ReasonOf(database.Handle(), code);
            return -1;
        }
        offset += amount;
        return amount;
    }, reason);
}

// The partial file takes the target's name in one step; a read-only target is replaced too.
bool RenameIntoPlace(const std::string& partial, const std::string& target, std::string& reason) {
    std::error_code error;
    if (fs::exists(target, error))
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                        error);
    fs::rename(partial, target, error);
    if (!error) return true;
    reason = error.message();
    return false;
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
    const std::string partial = target + ".partial";
    if (CopyBytes(source, partial, reason) && RenameIntoPlace(partial, target, reason)) return true;
    RemoveWithJournal(partial);
    return false;
}

// The bytes are copied under SQLite's shared lock, which no program that writes the file can
// pass: the copy is the committed database, byte for byte. A program in the middle of a write
// that has reached the file holds it longer than the wait, and the copy is refused. A database
// in write-ahead mode keeps committed pages beside the file: SQLite copies its pages itself.
bool DatabaseFileCopy::Copy(const std::string& source, const std::string& target, std::string& reason) {
    reason = UnreadableFileReason(source);
    if (!reason.empty()) return false;
    const std::string partial = target + ".partial";
    RemoveWithJournal(partial);
    bool copied = false;
    {
        // Writable, so that a write left half done by a program that ended is rolled back first.
        Connection from(source, SQLITE_OPEN_READWRITE);
        std::string mode;
        if (from.Opened(reason) && Run(from, "BEGIN", reason) &&
            Run(from, "select count(*) from sqlite_master", reason) &&
            Run(from, "PRAGMA journal_mode", reason, &mode)) {
            if (mode == "wal") {
                Run(from, "COMMIT", reason);
                Connection to(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
                copied = to.Opened(reason) && Backup(from, to, reason) == SQLITE_OK && to.Close(reason);
            } else {
                copied = CopyDatabaseBytes(from, partial, reason);
                Run(from, "COMMIT", reason);
            }
        }
    }
    if (copied && RenameIntoPlace(partial, target, reason)) return true;
    RemoveWithJournal(partial);
    return false;
}

DatabaseFileCopy::Verdict DatabaseFileCopy::Inspect(const std::string& path, long& version,
                                                    std::string& reason) {
    version = -1;
    reason = UnreadableFileReason(path);
    if (!reason.empty()) return Verdict::Unreadable;
    Connection file(path, SQLITE_OPEN_READONLY);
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
