/*
 * Finds and removes zero characters stored inside text values of the database. HoldsZeroCharacters
 * only looks, and works from the database path alone; DropZeroCharacters mends through a
 * connection it is given. DropZeroCharacters learns the database's text encoding once and walks
 * each table named in TableNames. For each table it takes the column types from an empty result
 * and mends every text column in turn. Each affected value is read through hex(), decoded, and
 * written back as UTF-8 without its zeros.
 */
#include "shell/ZeroCharacters.h"

#include <sql.h>
#include <sqlext.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/db/WQuery.h"
#include "shell/FormatText.h"
#include "shell/StoredRowSearch.h"
#include "shell/TableNames.h"

namespace {

// Only these three ODBC types count as text here; a column of any other type is left unmended.
bool IsTextType(int type) { return type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_LONGVARCHAR; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Any character that is not a hex digit counts as 0.
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : 0;
}

enum class TextEncoding { Utf8, Utf16le, Utf16be };

// The database's own text encoding, in which SQLite's hex() shows a text: "41", "4100" or "0041"
// for the letter A.
TextEncoding EncodingOf(WTransaction* transaction) {
    WQuery probe(transaction);
    probe.SetSQL("select hex( 'A' )");
    const std::string hex = probe.Open() ? probe.GetValue(0, 0).AsText() : std::string();
    // A probe that fails, or any other answer, is taken as UTF-8.
    return hex == "4100" ? TextEncoding::Utf16le : hex == "0041" ? TextEncoding::Utf16be : TextEncoding::Utf8;
}

std::string BytesOfHex(const std::string& hex) {
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    // Each pair of digits becomes one byte, so "41004200" gives 0x41 0x00 0x42 0x00; an odd last
    // digit is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1]));
    return bytes;
}

// Uses one to four bytes by range: U+00E9 is 0xE9, so 0xE9 >> 6 = 3 gives 0xC3, and 0xE9 & 0x3F =
// 0x29 gives 0xA9.
void AppendUtf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 as UTF-8, without its zero characters; half a pair becomes U+FFFD, as SQLite reads it.
std::string Utf8WithoutZerosOfUtf16(const std::string& bytes, bool littleEndian) {
    std::vector<char16_t> units;
    units.reserve(bytes.size() / 2);
    // An odd last byte makes no unit and is dropped.
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const auto first = static_cast<unsigned char>(bytes[at]), second = static_cast<unsigned char>(bytes[at + 1]);
        units.push_back(static_cast<char16_t>(littleEndian ? first | second << 8 : first << 8 | second));
    }
    std::string text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit == 0) continue;
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // A high and a low half join into one character: D83D DE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600.
            AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00));
        } else {
            AppendUtf8(text, unit >= 0xD800 && unit <= 0xDFFF ? char32_t{0xFFFD} : char32_t{unit});
        }
    }
    return text;
}

// A text as SQLite's hex() gives it in the database's own encoding, as UTF-8 without its zero
// characters: every other character stays as it was. (SQLite's replace() cannot do it: it takes
// a pattern that begins with a zero for an empty one.)
std::string WithoutZeros(const std::string& hex, TextEncoding encoding) {
    std::string bytes = BytesOfHex(hex);
    if (encoding != TextEncoding::Utf8) return Utf8WithoutZerosOfUtf16(bytes, encoding == TextEncoding::Utf16le);
    // In UTF-8 a zero byte is only ever the zero character itself, so erasing zero bytes leaves
    // every other character whole.
    std::erase(bytes, '\0');
    return bytes;
}

// Only texts: a blob's zero bytes are its data.
bool MendColumn(WTransaction* transaction, const std::string& table, const std::string& column, TextEncoding encoding) {
    WQuery rows(transaction);
    // typeof() keeps blobs out, and instr() picks only the rows that hold a zero; the rowid lets
    // each row be updated alone.
    rows.SetSQL(FormatText("select rowid, hex( %s ) from %s where typeof( %s ) = 'text' and instr( %s, char( 0 ) ) > 0",
                           column.c_str(), table.c_str(), column.c_str(), column.c_str()));
    if (!rows.Open()) return false;
    bool mended = true;
    WQuery update(transaction);
    const std::string sql = FormatText("update %s set %s = ? where rowid = ?", table.c_str(), column.c_str());
    // Each row is updated even after one fails, because the update comes before && mended; the
    // answer is false if any update failed.
    for (long row = 0; row < rows.GetNumRows(); ++row)
        mended = update.Execute(sql, {WithoutZeros(rows.GetValue(row, 1).AsText(), encoding), rows.GetValue(row, 0)}) && mended;
    return mended;
}

}  // namespace

bool HoldsZeroCharacters(const std::string& databasePath) {
    return AnyStoredRowMeets(databasePath, [](const char* declared, const char* name) {
        // Columns not declared as text get an empty string in place of a condition.
        return DeclaredAsText(declared) ? FormatText("instr( %s, char( 0 ) ) > 0", name) : std::string();
    });
}

bool DropZeroCharacters(WTransaction* transaction) {
    const TextEncoding encoding = EncodingOf(transaction);
    bool mended = true;
    for (const char* table : TableNames) {
        WQuery columns(transaction);
        // "where 1 = 0" returns no rows, yet the result still gives each column's name and type.
        columns.SetSQL(FormatText("select * from %s where 1 = 0", table));
        // A table that cannot be read makes the answer false, but the remaining tables are still
        // mended.
        if (!columns.Open()) {
            mended = false;
            continue;
        }
        for (int column = 0; column < columns.GetNumColumns(); ++column)
            if (IsTextType(columns.GetColumnType(column)))
                mended = MendColumn(transaction, table, columns.GetColumnName(column), encoding) && mended;
    }
    return mended;
}
