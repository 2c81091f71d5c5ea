#include "shell/ZeroCharacters.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <cctype>
#include <string>

#include "platform/db/WQuery.h"
#include "shell/FormatText.h"
#include "shell/TableNames.h"

namespace {

bool IsTextType(int type) { return type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_LONGVARCHAR; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : 0;
}

// The bytes of SQLite's hex() of a text, all of them, less its zero characters.
std::string WithoutZeros(const std::string& hex) {
    std::string text;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const char byte = static_cast<char>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1]));
        if (byte != '\0') text += byte;
    }
    return text;
}

bool MendColumn(WTransaction* transaction, const std::string& table, const std::string& column) {
    WQuery rows(transaction);
    rows.SetSQL(FormatText("select rowid, hex( %s ) from %s where instr( %s, char( 0 ) ) > 0", column.c_str(),
                           table.c_str(), column.c_str()));
    if (!rows.Open()) return false;
    bool mended = true;
    WQuery update(transaction);
    const std::string sql = FormatText("update %s set %s = ? where rowid = ?", table.c_str(), column.c_str());
    for (long row = 0; row < rows.GetNumRows(); ++row)
        mended = update.Execute(sql, {WithoutZeros(rows.GetValue(row, 1).AsText()), rows.GetValue(row, 0)}) && mended;
    return mended;
}

// SQLite's rule for a column of text affinity, which the driver also reads as text.
bool DeclaredAsText(const char* declared) {
    std::string type = declared ? declared : "";
    for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
           type.find("TEXT") != std::string::npos;
}

// "instr( a, char( 0 ) ) > 0 or ..." for the text columns of table; empty when it has none.
std::string ZeroCondition(sqlite3* db, const char* table) {
    sqlite3_stmt* columns = nullptr;
    std::string condition;
    if (sqlite3_prepare_v2(db, FormatText("select * from %s limit 0", table).c_str(), -1, &columns, nullptr) == SQLITE_OK)
        for (int i = 0; i < sqlite3_column_count(columns); ++i)
            if (DeclaredAsText(sqlite3_column_decltype(columns, i)))
                condition += FormatText("%sinstr( %s, char( 0 ) ) > 0", condition.empty() ? "" : " or ",
                                        sqlite3_column_name(columns, i));
    sqlite3_finalize(columns);
    return condition;
}

bool TableHoldsZeroCharacters(sqlite3* db, const char* table) {
    const std::string condition = ZeroCondition(db, table);
    if (condition.empty()) return false;
    sqlite3_stmt* rows = nullptr;
    const std::string sql = FormatText("select 1 from %s where %s limit 1", table, condition.c_str());
    const bool found = sqlite3_prepare_v2(db, sql.c_str(), -1, &rows, nullptr) == SQLITE_OK &&
                       sqlite3_step(rows) == SQLITE_ROW;
    sqlite3_finalize(rows);
    return found;
}

}  // namespace

bool HoldsZeroCharacters(const std::string& databasePath) {
    sqlite3* db = nullptr;
    bool found = false;
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);   // as long as the driver waits for another program
        for (const char* table : TableNames)
            if (!found) found = TableHoldsZeroCharacters(db, table);
    }
    sqlite3_close(db);
    return found;
}

bool DropZeroCharacters(WTransaction* transaction) {
    bool mended = true;
    for (const char* table : TableNames) {
        WQuery columns(transaction);
        columns.SetSQL(FormatText("select * from %s where 1 = 0", table));
        if (!columns.Open()) {
            mended = false;
            continue;
        }
        for (int column = 0; column < columns.GetNumColumns(); ++column)
            if (IsTextType(columns.GetColumnType(column)))
                mended = MendColumn(transaction, table, columns.GetColumnName(column)) && mended;
    }
    return mended;
}
