#include "shell/NumberTexts.h"

#include <sqlext.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/db/WQuery.h"
#include "platform/forms/UserNumber.h"
#include "shell/FormatText.h"
#include "shell/TableNames.h"

namespace {

bool IsIntegerType(int type) { return type == SQL_INTEGER || type == SQL_SMALLINT || type == SQL_BIGINT; }

bool IsNumberType(int type) {
    return IsIntegerType(type) || type == SQL_DOUBLE || type == SQL_FLOAT || type == SQL_REAL ||
           type == SQL_NUMERIC || type == SQL_DECIMAL;
}

// The number a text reads as, as the column holds numbers: a whole one in an integer column as
// an integer; nothing when the text is no number.
std::optional<WDataValue> NumberOf(const std::string& text, bool integer) {
    const std::optional<double> number = ParseUserNumber(text);
    if (!number) return std::nullopt;
    if (integer && *number == static_cast<double>(static_cast<long long>(*number)) && *number < 9.2e18 &&
        *number > -9.2e18)
        return WDataValue(static_cast<long long>(*number));
    return WDataValue(*number);
}

bool MendTable(WTransaction* transaction, const char* table) {
    WQuery columns(transaction);
    columns.SetSQL(FormatText("select * from %s where 1 = 0", table));
    if (!columns.Open()) return false;
    std::vector<std::string> names;
    std::vector<bool> integers;
    std::string condition;
    for (int column = 0; column < columns.GetNumColumns(); ++column) {
        if (!IsNumberType(columns.GetColumnType(column))) continue;
        names.push_back(columns.GetColumnName(column));
        integers.push_back(IsIntegerType(columns.GetColumnType(column)));
        condition += FormatText("%stypeof( %s ) = 'text'", condition.empty() ? "" : " or ", names.back().c_str());
    }
    if (names.empty()) return true;
    std::string list;
    for (const std::string& name : names) list += ", " + name;
    WQuery rows(transaction);
    rows.SetSQL(FormatText("select rowid%s from %s where %s", list.c_str(), table, condition.c_str()));
    if (!rows.Open()) return false;
    bool mended = true;
    WQuery update(transaction);
    for (long row = 0; row < rows.GetNumRows(); ++row) {
        for (std::size_t c = 0; c < names.size(); ++c) {
            const WDataValue& value = rows.GetValue(row, static_cast<int>(c) + 1);
            if (!value.IsText()) continue;
            const std::optional<WDataValue> number = NumberOf(value.AsText(), integers[c]);
            if (!number) continue;
            mended = update.Execute(FormatText("update %s set %s = ? where rowid = ?", table, names[c].c_str()),
                                    {*number, rows.GetValue(row, 0)}) &&
                     mended;
        }
    }
    return mended;
}

}  // namespace

bool StoreNumberTextsAsNumbers(WTransaction* transaction) {
    bool mended = true;
    for (const char* table : TableNames) mended = MendTable(transaction, table) && mended;
    return mended;
}
