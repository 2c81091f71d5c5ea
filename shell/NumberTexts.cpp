/*
 * Finds texts stored in the number columns of the program's tables and rewrites those that parse
 * as numbers. HoldsNumberTexts passes AnyStoredRowMeets a condition for each number column, and an
 * empty condition for every other column. LookForNumberTexts runs that search on a worker thread
 * and posts the mend callback to the window only when a text is found. StoreNumberTextsAsNumbers
 * walks every name in TableNames through MendTable, and a failure in one table or row does not
 * stop the rest.
 */
#include "shell/NumberTexts.h"


#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/DialectTranslator.h"
#include "platform/db/WQuery.h"
#include "platform/db/WTransaction.h"
#include "platform/forms/GuiCall.h"
#include "platform/forms/UserNumber.h"
#include "platform/forms/WThread.h"
#include "shell/FormatText.h"
#include "shell/StoredRowSearch.h"
#include "shell/TableNames.h"

namespace {

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// SQLite's rules for a declared type of integer, and of real or numeric, affinity.
bool IsIntegerColumn(const std::string& declared) { return Upper(declared).find("INT") != std::string::npos; }

bool IsNumberColumn(const std::string& declared) {
    const std::string type = Upper(declared);
    const bool real = type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ||
                      type.find("DOUB") != std::string::npos || type.find("NUM") != std::string::npos ||
                      type.find("DEC") != std::string::npos;
    // The integer test comes first, so a declared type such as "FLOATING POINT" counts as an
    // integer column because it contains "INT".
    return IsIntegerColumn(type) || (!DeclaredAsText(type) && real);
}

// The number a text reads as, as the column holds numbers: a whole one in an integer column as
// an integer; nothing when the text is no number.
std::optional<WDataValue> NumberOf(const std::string& text, bool integer) {
    const std::optional<double> number = ParseUserNumber(text);
    if (!number) return std::nullopt;
    // A whole number stays an integer only within the range of long long; the bound 9.2e18 is just
    // under its maximum. In an integer column "2.0" becomes 2 and "2.5" becomes the real 2.5.
    if (integer && *number == std::floor(*number) && std::fabs(*number) < 9.2e18)
        return WDataValue(static_cast<long long>(*number));
    return WDataValue(*number);
}

// One look through the table's number columns (its integer key never holds a text), and an
// update of each text found that reads as a number.
bool MendTable(WTransaction* transaction, const char* table) {
    const DialectTranslator::Table* schema = transaction->Translator().FindTable(table);
    if (!schema) return false;
    std::vector<const DialectTranslator::Column*> columns;
    std::string list, condition;
    for (const DialectTranslator::Column& column : schema->columns) {
        // The primary key column is skipped, since it never holds a text.
        if (!IsNumberColumn(column.declaredType) || column.name == schema->primaryKey) continue;
        columns.push_back(&column);
        list += ", " + column.name;
        // For columns a and b the condition reads "typeof( a ) = 'text' or typeof( b ) = 'text'",
        // so only rows with at least one text are fetched.
        condition += FormatText("%stypeof( %s ) = 'text'", condition.empty() ? "" : " or ", column.name.c_str());
    }
    // A table without number columns has nothing to mend and counts as success.
    if (columns.empty()) return true;
    WQuery rows(transaction);
    // rowid is column 0, so number column c is read at c + 1.
    rows.SetSQL(FormatText("select rowid%s from %s where %s", list.c_str(), table, condition.c_str()));
    if (!rows.Open()) return false;
    bool mended = true;
    WQuery update(transaction);
    for (long row = 0; row < rows.GetNumRows(); ++row) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const WDataValue& value = rows.GetValue(row, static_cast<int>(c) + 1);
            if (!value.IsText()) continue;
            const std::optional<WDataValue> number =
                NumberOf(value.AsText(), IsIntegerColumn(columns[c]->declaredType));
            if (!number) continue;
            const std::string sql = FormatText("update %s set %s = ? where rowid = ?", table, columns[c]->name.c_str());
            // Execute is called before the && so that every cell is still tried after an earlier
            // failure.
            mended = update.Execute(sql, {*number, rows.GetValue(row, 0)}) && mended;
        }
    }
    return mended;
}

}  // namespace

bool HoldsNumberTexts(const std::string& databasePath) {
    return AnyStoredRowMeets(databasePath, [](const char* declared, const char* name) {
        return IsNumberColumn(declared) ? FormatText("typeof( %s ) = 'text'", name) : std::string();
    });
}

void LookForNumberTexts(WThread& search, const std::string& databasePath, QObject* window,
                        std::function<void()> mend) {
    const bool started = search.Start([databasePath, window, mend] {
        // The callback is posted only when something was found; nothing is posted otherwise.
        if (HoldsNumberTexts(databasePath)) GuiPost(window, mend);
    });
    // When the worker cannot start, mend runs at once on this thread without a search.
    if (!started) mend();
}

bool StoreNumberTextsAsNumbers(WTransaction* transaction) {
    if (!transaction || !transaction->IsConnected()) return false;
    bool mended = true;
    for (const char* table : TableNames) mended = MendTable(transaction, table) && mended;
    return mended;
}
