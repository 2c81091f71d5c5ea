#include "shell/ZeroCharacters.h"

#include <sql.h>
#include <sqlext.h>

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

}  // namespace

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
