#include "exchange/TableDataWriter.h"

#include <sql.h>

#include <cmath>
#include <optional>

#include "exchange/TableDataReader.h"
#include "platform/db/WDataValue.h"
#include "platform/forms/UserNumber.h"
#include "shell/DataFile.h"

// Text, dates and times (the driver reports dates as 91 and timestamps as 93) and any other type
// travel as text.
bool IsIntegerType(int type) {
    return type == SQL_INTEGER || type == SQL_SMALLINT || type == -5 /* BIGINT */ || type == -6 /* TINYINT */ ||
           type == -7 /* BIT */;
}

bool IsRealType(int type) {
    return type == SQL_NUMERIC || type == SQL_DECIMAL || type == SQL_FLOAT || type == SQL_REAL || type == SQL_DOUBLE;
}

namespace {

bool IsBinaryType(int type) { return type == -2 || type == -3 || type == -4; }

constexpr int LongTextType = -1;

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

bool IsWhole(double d) { return d == std::floor(d) && std::fabs(d) < 9.2e18; }

// A real to its last bit, as every list shows it; a number another program stored as text as the
// number it reads as by the editors' rules. A text that reads as no number is no number: NULL.
void WriteReal(DataFile& file, const WDataValue& value) {
    std::optional<double> number;
    if (value.IsText()) number = ParseUserNumber(value.AsText());
    else number = value.AsDouble();
    if (number) file.WriteTagValue(TagDouble, "%s", PlainDecimal(*number).c_str());
    else file.WriteTagValue(TagNull, "%s", "");
}

// A NULL date, number or name is marked as NULL; a NULL note or credit is an empty text, so
// that an import's credit can take its place.
void WriteValue(DataFile& file, int type, const WDataValue& value) {
    if (type == LongTextType) {
        file.SetScramble(true);
        file.WriteTagValue(TagLongStr, "%s", value.AsText().c_str());
        file.SetScramble(false);
    } else if (value.IsNull()) {
        file.WriteTagValue(TagNull, "%s", "");
    } else if (IsIntegerType(type) && (value.IsLong() || (value.IsDouble() && IsWhole(value.AsDouble())))) {
        // All 64 bits: an id beyond 32 would come back as another row's.
        file.WriteTagValue(TagInt, "%lld", static_cast<long long>(value.AsLong()));
    } else if (IsIntegerType(type)) {
        WriteReal(file, value);   // a fraction or a text that another program left there
    } else if (IsRealType(type)) {
        WriteReal(file, value);
    } else if (IsBinaryType(type)) {
        const WDataValue::Bytes bytes = value.AsBytes();
        file.WriteBinary(TagBinary, bytes.data(), bytes.size());
    } else {
        // A line break would end the line, so such a text goes scrambled.
        const std::string text = value.AsText();
        file.SetScramble(HasLineBreak(text));
        file.WriteTagValue(TagStr, "%s", text.c_str());
        file.SetScramble(false);
    }
}

}  // namespace

bool StartTableDataFile(DataFile& file, const std::string& path, int loadVersion) {
    if (!file.OpenWrite(path, TableDataTags, false)) return false;
    file.SetScramble(false);
    file.WriteTag(TagHeader);
    file.WriteInt(TagLoadVersion, loadVersion);
    return true;
}

void WriteTableStart(DataFile& file, const std::string& table, const std::vector<std::string>& columns) {
    file.WriteTagValue(TagTable, "%s", table.c_str());
    std::string list;
    for (std::size_t column = 0; column < columns.size(); ++column) list += (column ? ", " : "") + columns[column];
    file.WriteTagValue(TagRowsStart, "%s", list.c_str());
}

void WriteTableRow(DataFile& file, const std::vector<int>& types, const std::vector<WDataValue>& values) {
    file.WriteTag(TagRowStart);
    for (std::size_t column = 0; column < values.size() && column < types.size(); ++column)
        WriteValue(file, types[column], values[column]);
    file.WriteTag(TagRowEnd);
}

void WriteTableEnd(DataFile& file) { file.WriteTag(TagRowsEnd); }

bool FinishTableDataFile(DataFile& file) {
    file.WriteTag(TagEnd);
    return file.Close();
}
