/*
 * Opens the database read-only on a connection of its own and, for each table in TableNames, asks
 * the caller's ColumnCondition for a condition on every column, joins the non-empty ones with "or"
 * and runs a one-row probe. TableCondition learns the columns from a "limit 0" statement, which
 * prepares without reading any row. TableHasRowMeeting skips a table whose conditions all come
 * back empty. Once one table answers a row, the rest are not queried.
 */
#include "shell/StoredRowSearch.h"

#include <sqlite3.h>

#include <cctype>

#include "shell/FormatText.h"
#include "shell/TableNames.h"

namespace {

// "a or b or ..." of the conditions of the table's columns; empty when none is looked at.
std::string TableCondition(sqlite3* db, const char* table, const ColumnCondition& condition) {
    sqlite3_stmt* columns = nullptr;
    std::string where;
    // A failed prepare leaves columns null; sqlite3_finalize accepts null, so the finalize below
    // runs either way and the answer is an empty condition.
    if (sqlite3_prepare_v2(db, FormatText("select * from %s limit 0", table).c_str(), -1, &columns, nullptr) == SQLITE_OK)
        for (int i = 0; i < sqlite3_column_count(columns); ++i) {
            const char* declared = sqlite3_column_decltype(columns, i);
            const std::string one = condition(declared ? declared : "", sqlite3_column_name(columns, i));
            if (!one.empty()) where += (where.empty() ? "" : " or ") + one;
        }
    sqlite3_finalize(columns);
    return where;
}

bool TableHasRowMeeting(sqlite3* db, const char* table, const ColumnCondition& condition) {
    const std::string where = TableCondition(db, table, condition);
    if (where.empty()) return false;
    sqlite3_stmt* rows = nullptr;
    const std::string sql = FormatText("select 1 from %s where %s limit 1", table, where.c_str());
    // A failed prepare or step counts the same as a table with no matching row.
    const bool found = sqlite3_prepare_v2(db, sql.c_str(), -1, &rows, nullptr) == SQLITE_OK &&
                       sqlite3_step(rows) == SQLITE_ROW;
    sqlite3_finalize(rows);
    return found;
}

}  // namespace

bool DeclaredAsText(const std::string& declaredType) {
    std::string type = declaredType;
    for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
           type.find("TEXT") != std::string::npos;
}

bool AnyStoredRowMeets(const std::string& databasePath, const ColumnCondition& condition) {
    sqlite3* db = nullptr;
    bool found = false;
    // The close sits outside the if because SQLite may hand back a handle even when the open
    // fails, and that handle must still be closed.
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);   // as long as the driver waits for another program
        // Once found is true, the remaining tables are passed over without a query.
        for (const char* table : TableNames)
            if (!found) found = TableHasRowMeeting(db, table, condition);
    }
    sqlite3_close(db);
    return found;
}
