/*
 * Builds damaged database files from the template database, and gives tests a second SQLite
 * connection to a file: one that holds a lock, one that probes whether a write can start, and
 * readers that report integrity, full content or a single value. Each function opens its own
 * connection and closes it before returning. The two lock classes instead keep theirs until they
 * are destroyed or released. A failed open shows up as a default result such as 0, -1, false,
 * "cannot open" or empty text.
 */
#include "tests/support/DamagedDatabase.h"

#include <odbcinst.h>

#include "tests/support/FileText.h"
#include "tests/support/TestDataSource.h"

namespace {

// Returns the root page that sqlite_master records for table, or 0 when the file cannot be opened
// or no such name exists. SQLite numbers pages from 1, so 0 never names a real page.
long RootPageOf(const std::filesystem::path& database, const char* table) {
    sqlite3* connection = nullptr;
    long page = 0;
    if (sqlite3_open_v2(database.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(connection, "select rootpage from sqlite_master where name = ?", -1,
                               &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, table, -1, SQLITE_STATIC);
            if (sqlite3_step(statement) == SQLITE_ROW) page = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    // Closes even after a failed open, since sqlite3_open_v2 can hand back a connection that still
    // needs closing; closing a null handle does nothing.
    sqlite3_close(connection);
    return page;
}

}  // namespace

void WriteBrokenDatabase(BrokenDatabase kind, const std::filesystem::path& path) {
    const std::string database = ReadFileText(TemplateDatabasePath());
    // The page size, big-endian at offset 16 of the header.
    const std::size_t PageSize = database.size() < 100 ? 4096
                                 : (static_cast<unsigned char>(database[16]) << 8 |
                                    static_cast<unsigned char>(database[17]));
    switch (kind) {
    case BrokenDatabase::ZeroBytes:
        WriteFileText(path, "");
        break;
    case BrokenDatabase::TextFile:
        WriteFileText(path, "Trip notes: bring the stove.\r\n");
        break;
    case BrokenDatabase::BadHeader: {
        std::string bytes = database;
        bytes[16] = 0;   // a page size of 7: no power of two
        bytes[17] = 7;
        WriteFileText(path, bytes);
        break;
    }
    case BrokenDatabase::TruncatedToHalf:
        // Keeps half the file, rounded down to whole pages, so the cut falls on a page boundary. A
        // 10-page file of 4096-byte pages keeps 5 pages (20480 bytes); a 9-page file keeps 4
        // (16384 bytes).
        WriteFileText(path, database.substr(0, database.size() / 2 / PageSize * PageSize));
        break;
    case BrokenDatabase::VersionPageDamaged: {
        std::string bytes = database;
        const long page = RootPageOf(TemplateDatabasePath(), "DBVersion");
        // Page n starts at (n - 1) * PageSize, so root page 3 with 4096-byte pages fills bytes
        // 8192 to 12287 with 0xff. When the table is not found, the template is written unchanged.
        if (page > 0) bytes.replace((page - 1) * PageSize, PageSize, PageSize, '\xff');
        WriteFileText(path, bytes);
        break;
    }
    }
}

void SetDriverBusyTimeout(const std::string& dataSource, int milliseconds) {
    SQLSetConfigMode(ODBC_USER_DSN);
    SQLWritePrivateProfileString(dataSource.c_str(), "Timeout", std::to_string(milliseconds).c_str(),
                                 "odbc.ini");
}

ExclusiveLock::ExclusiveLock(const std::filesystem::path& database) {
    if (sqlite3_open_v2(database.c_str(), &connection_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return;
    // Held() stays false when either the open or the BEGIN EXCLUSIVE fails.
    held_ = sqlite3_exec(connection_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

ExclusiveLock::~ExclusiveLock() {
    if (held_) sqlite3_exec(connection_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(connection_);
}

ReadLock::ReadLock(const std::filesystem::path& database) {
    if (sqlite3_open_v2(database.c_str(), &connection_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return;
    // A plain BEGIN takes no lock by itself; the read inside the transaction takes the shared
    // lock, which then stays until ROLLBACK.
    held_ = sqlite3_exec(connection_, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) ==
            SQLITE_OK;
}

void ReadLock::Release() {
    if (held_) sqlite3_exec(connection_, "ROLLBACK", nullptr, nullptr, nullptr);
    held_ = false;
    if (connection_) sqlite3_close(connection_);
    // Nulling the handle makes a second call do nothing, such as the destructor's call after an
    // explicit Release.
    connection_ = nullptr;
}

bool CanStartWrite(const std::filesystem::path& database) {
    sqlite3* connection = nullptr;
    // BEGIN IMMEDIATE asks for the write lock at once. With no busy timeout set on this
    // connection, it fails straight away while another connection holds a write. A granted lock is
    // rolled back at once, so the probe leaves nothing locked.
    bool can = sqlite3_open_v2(database.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
               sqlite3_exec(connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (can) sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(connection);
    return can;
}

namespace {

// Appends each row as type:value| per column and a newline per row, where type is SQLite's column
// type code. Reading values as blob bytes keeps embedded zeros, and the prefix tells integer 12
// from text 12.
void AppendRows(sqlite3* connection, const std::string& sql, std::string& content) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        content += "<cannot read>";
        return;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(statement, column));
            content += std::to_string(sqlite3_column_type(statement, column)) + ':';
            if (text) content.append(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
            content += '|';
        }
        content += '\n';
    }
    sqlite3_finalize(statement);
}

}  // namespace

std::string IntegrityOf(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        // Only the first row is taken: ok for a sound file, otherwise the first problem found. A
        // failed prepare or step gives the connection's error message instead.
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        else
            verdict = sqlite3_errmsg(db);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return verdict;
}

std::string DatabaseContent(const std::filesystem::path& database) {
    sqlite3* connection = nullptr;
    std::string content;
    if (sqlite3_open_v2(database.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        AppendRows(connection, "select type, name, sql from sqlite_master order by type, name", content);
        std::string tables;
        AppendRows(connection, "select name from sqlite_master where type = 'table' order by name", tables);
        // Each table line reads 3:name| plus a newline, 3 being the text type code. So the name
        // runs from 2 past start up to the bar, and the next line starts 2 past the bar: for
        // 3:trips| at 0 the name is trips and the next search starts at 9.
        for (std::size_t start = 0, end; (end = tables.find('|', start)) != std::string::npos; start = end + 2) {
            const std::string name = tables.substr(start + 2, end - start - 2);
            content += "table " + name + '\n';
            AppendRows(connection, "select * from \"" + name + "\" order by rowid", content);
        }
    }
    sqlite3_close(connection);
    return content;
}

long ValueOnFile(const std::filesystem::path& database, const std::string& sql) {
    sqlite3* connection = nullptr;
    sqlite3_stmt* statement = nullptr;
    long value = -1;
    if (sqlite3_open_v2(database.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return value;
}
