/*
 * Runs statements through ODBC on a transaction's connection. Run checks that the transaction is
 * connected. Prepare then translates the text with the transaction's DialectTranslator and
 * prepares a handle, wrapping a statement that returns rows so that each value comes back with its
 * storage class. Run binds each '?' marker of the translated text to the parameter the translation
 * names, executes, and, for Open, lets Fetch copy every row into memory. The prepared handle is
 * kept and attached to the transaction, so running the same text again on the same transaction
 * only rebinds. Every failure is recorded by FailWith or directly in lastError_ and lastFailure_.
 */
#include "platform/db/WQuery.h"

#include <sql.h>
#include <sqlext.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/db/DialectTranslator.h"
#include "platform/db/OdbcDiagnostics.h"
#include "platform/db/WDbObserver.h"
#include "platform/db/WTransaction.h"

namespace {

// One shared NULL that lives for the whole program, so a reference returned for an out-of-range
// read never dangles.
const WDataValue& NullValue() {
    static const WDataValue null;
    return null;
}

// Compares byte by byte after std::tolower, so "Name" matches "NAME"; names of different lengths
// never match.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// What a bound parameter points at; it must outlive the execution.
struct BoundValue {
    std::int64_t integer = 0;
    double real = 0;
    std::string text;
    WDataValue::Bytes bytes;
    // The driver reads the length through this pointer when the statement executes, not when it is
    // bound, so the indicator must live in the BoundValue.
    SQLLEN indicator = 0;
    // A one-byte target for empty text, empty bytes and NULL, so the driver never gets the data
    // pointer of an empty buffer.
    char empty = 0;
};

// The number is the marker's position in the translated text, not the statement's own parameter
// number. Integers and doubles are bound without an indicator because they are never NULL. An
// empty text or byte string is bound with size 1 and indicator 0, so it arrives as '' or a
// zero-length blob rather than as NULL.
bool Bind(SQLHSTMT stmt, SQLUSMALLINT number, const WDataValue& value, BoundValue& bound) {
    SQLRETURN rc;
    if (value.IsLong()) {
        bound.integer = value.AsLong();
        rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &bound.integer, 0,
                              nullptr);
    } else if (value.IsDouble()) {
        bound.real = value.AsDouble();
        rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &bound.real, 0,
                              nullptr);
    } else if (value.IsText()) {
        // The value is copied into bound so that its storage stays valid until the execute that
        // reads it.
        bound.text = value.AsText();
        bound.indicator = static_cast<SQLLEN>(bound.text.size());
        rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR,
                              bound.text.empty() ? 1 : bound.text.size(), 0,
                              bound.text.empty() ? &bound.empty : bound.text.data(),
                              static_cast<SQLLEN>(bound.text.size()), &bound.indicator);
    } else if (value.IsBytes()) {
        bound.bytes = value.AsBytes();
        bound.indicator = static_cast<SQLLEN>(bound.bytes.size());
        rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                              bound.bytes.empty() ? 1 : bound.bytes.size(), 0,
                              bound.bytes.empty() ? static_cast<void*>(&bound.empty) : bound.bytes.data(),
                              static_cast<SQLLEN>(bound.bytes.size()), &bound.indicator);
    } else {
        bound.indicator = SQL_NULL_DATA;
        rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, &bound.empty, 0,
                              &bound.indicator);
    }
    return SQL_SUCCEEDED(rc);
}

bool IsNumberType(int type) {
    return type == SQL_INTEGER || type == SQL_SMALLINT || type == SQL_TINYINT || type == SQL_BIGINT ||
           type == SQL_BIT || type == SQL_DOUBLE || type == SQL_FLOAT || type == SQL_REAL || type == SQL_NUMERIC ||
           type == SQL_DECIMAL;
}

bool IsBinaryType(int type) {
    return type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY;
}

// Reads a long value piece by piece: the driver's reported size of a long column means nothing.
bool ReadPieces(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, std::string& out, bool& isNull) {
    // For character data the driver ends each piece with a NUL, so a full piece carries 8191
    // bytes; binary data has no terminator. For a 20000-character text the pieces are 8191, 8191
    // and 3618 bytes. The last piece returns SQL_SUCCESS with an indicator of 3618, so exactly
    // 3618 bytes are appended.
    char buffer[8192];
    const std::size_t terminator = cType == SQL_C_CHAR ? 1 : 0;
    out.clear();
    isNull = false;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt, column, cType, buffer, sizeof buffer, &indicator);
        // SQL_NO_DATA after earlier pieces means the whole value has been read.
        if (rc == SQL_NO_DATA) return true;
        if (!SQL_SUCCEEDED(rc)) return false;
        if (indicator == SQL_NULL_DATA) {
            isNull = true;
            return true;
        }
        // The indicator counts the bytes left before this call. When fewer bytes are left than the
        // buffer holds, the indicator is the exact number the buffer received.
        std::size_t got = sizeof buffer - terminator;
        if (indicator != SQL_NO_TOTAL && static_cast<std::size_t>(indicator) < got)
            got = static_cast<std::size_t>(indicator);
        out.append(buffer, got);
        if (rc == SQL_SUCCESS) return true;
        // SQL_SUCCESS_WITH_INFO: more to come only when the piece filled the buffer.
        if (indicator != SQL_NO_TOTAL && static_cast<std::size_t>(indicator) <= sizeof buffer - terminator)
            return true;
    }
}

// A number column's value as the row holds it. The driver renders every value as SQLite's text
// (a real always with '.' or an exponent) but types an expression's column by its first row and
// keeps a prepared statement's types from its first run: read as an integer, a later 1.5 would be
// cut to 1. The text tells what this row holds: an integer, a real, or a text that SQLite kept.
WDataValue NumberFromText(std::string text) {
    // "42" gives the integer 42. For "1e3" the integer parse stops at 'e', so it reads as the real
    // 1000. "9223372036854775808" overflows the integer parse and reads as a real. "abc" and the
    // empty text stay text.
    const char* first = text.data();
    const char* last = first + text.size();
    std::int64_t integer = 0;
    if (auto [end, ec] = std::from_chars(first, last, integer); ec == std::errc() && end == last && !text.empty())
        return WDataValue(static_cast<long long>(integer));
    double real = 0;
    if (auto [end, ec] = std::from_chars(first, last, real); ec == std::errc() && end == last && !text.empty())
        return WDataValue(real);
    return WDataValue(std::move(text));
}

// Date and time columns, like every other type that is neither a number nor binary, come back as
// text.
bool ReadValue(SQLHSTMT stmt, SQLUSMALLINT column, int type, WDataValue& value) {
    std::string data;
    bool isNull = false;
    const bool binary = IsBinaryType(type);
    if (!ReadPieces(stmt, column, binary ? SQL_C_BINARY : SQL_C_CHAR, data, isNull)) return false;
    if (isNull) value = WDataValue();
    else if (binary) value = WDataValue(WDataValue::Bytes(data.begin(), data.end()));
    else if (IsNumberType(type)) value = NumberFromText(std::move(data));
    else value = WDataValue(std::move(data));
    return true;
}

// The driver hands a real over as SQLite's 15-digit text (1/3 as 0.333333333333333), which does
// not read back as the double stored. A query's rows are therefore read through a wrapper that
// asks SQLite itself for a value with its storage class as the first character: "i" and the
// integer, "r" and the 17 digits that give back the same double, "t" and the text, "b" and the
// bytes in hex. The statement itself runs unchanged inside the wrapper, its order kept.
bool ReturnsRows(const std::string& sql) {
    // Only the first word counts, after leading spaces and opening parentheses, so "(SELECT ...)"
    // returns rows while INSERT and UPDATE do not.
    std::size_t i = 0;
    while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '(')) ++i;
    std::string word;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[i++])));
    return word == "select" || word == "with" || word == "values";
}

// Doubles any inner quote, so a"b becomes "a""b".
std::string QuotedName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

bool IsDateType(int type) {
    return type == SQL_TYPE_DATE || type == SQL_TYPE_TIME || type == SQL_TYPE_TIMESTAMP || type == SQL_DATE ||
           type == SQL_TIME || type == SQL_TIMESTAMP;
}

// SQLite's rule for a declared type of text affinity. The driver names an expression's type, and
// that of a column declared without one, "varchar": such a column may hold anything.
bool DeclaredAsText(std::string declared, int type) {
    // The check is case-sensitive here, so only the driver's lower-case "varchar" is excluded;
    // "VARCHAR(10)" still contains CHAR and counts as text. A column whose declared type has none
    // of the three words counts as text only when ODBC reports a date or time type.
    if (declared.empty() || declared == "varchar") return false;
    for (char& c : declared) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return declared.find("CHAR") != std::string::npos || declared.find("CLOB") != std::string::npos ||
           declared.find("TEXT") != std::string::npos || IsDateType(type);
}

// Bytes, and a table's text and date columns, come over as they are; a number column, an
// untyped one or an expression with its storage class.
bool IsTagged(const WQuery::Column& column) { return !IsBinaryType(column.type) && !column.tableText; }

std::string ExactValuesSql(const std::string& sql, const std::vector<WQuery::Column>& columns) {
    std::string list, select;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string c = "c" + std::to_string(i + 1);
        list += (i ? "," : "") + c;
        select += i ? ", " : "";
        if (!IsTagged(columns[i]))
            select += c;
        else
            select += "CASE typeof(" + c + ") WHEN 'integer' THEN 'i'||" + c + " WHEN 'real' THEN 'r'||printf('%!.17g'," +
                      c + ") WHEN 'text' THEN 't'||" + c + " WHEN 'blob' THEN 'b'||hex(" + c + ") END";
        select += " AS " + QuotedName(columns[i].name);
    }
    return "WITH kvo_rows(" + list + ") AS (" + sql + "\n) SELECT " + select + " FROM kvo_rows";
}

// Any text that does not parse as a whole reads as an infinity, negative when it starts with '-'.
double ExactReal(const std::string& text) {
    double real = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), real);
    if (ec == std::errc() && end == text.data() + text.size()) return real;
    // SQLite writes an infinity as "Inf"; a real is never NaN (SQLite stores NULL).
    return !text.empty() && text.front() == '-' ? -HUGE_VAL : HUGE_VAL;
}

// Each byte comes from two hex digits, so "0AFF" gives the bytes 0x0A and 0xFF. An odd trailing
// digit is dropped by the division.
WDataValue::Bytes FromHex(std::string_view hex) {
    WDataValue::Bytes bytes(hex.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, bytes[i], 16);
    return bytes;
}

// Because of the tag an empty text arrives as "t" and stays an empty text, distinct from NULL. Any
// tag other than i, r or b reads the rest as text.
bool ReadTaggedValue(SQLHSTMT stmt, SQLUSMALLINT column, WDataValue& value) {
    std::string data;
    bool isNull = false;
    if (!ReadPieces(stmt, column, SQL_C_CHAR, data, isNull)) return false;
    if (isNull || data.empty()) value = WDataValue();
    else if (data[0] == 'i') value = NumberFromText(data.substr(1));
    else if (data[0] == 'r') value = WDataValue(ExactReal(data.substr(1)));
    else if (data[0] == 'b') value = WDataValue(FromHex(std::string_view(data).substr(1)));
    else value = WDataValue(data.substr(1));
    return true;
}

}  // namespace

// Frees the kept handle and detaches this query from the transaction that holds it.
WQuery::~WQuery() { ReleaseStatement(); }

// On an unknown name the current transaction stays in place.
bool WQuery::SetTransaction(const std::string& registeredName) {
    WTransaction* found = WTransaction::Find(registeredName);
    if (!found) return false;
    transaction_ = found;
    return true;
}

void WQuery::SetSQL(std::string sql) { sql_ = std::move(sql); }

// Numbers below 1 are ignored. Setting parameter 3 on an empty list grows the list to three
// entries and leaves 1 and 2 NULL.
void WQuery::SetParameter(int number, WDataValue value) {
    if (number < 1) return;
    if (parameters_.size() < static_cast<std::size_t>(number)) parameters_.resize(static_cast<std::size_t>(number));
    parameters_[static_cast<std::size_t>(number) - 1] = std::move(value);
}

const WDataValue& WQuery::GetParameter(int number) const {
    if (number < 1 || static_cast<std::size_t>(number) > parameters_.size()) return NullValue();
    return parameters_[static_cast<std::size_t>(number) - 1];
}

// Close runs first, so a failed Open leaves no rows from the previous run and IsOpen answers
// false.
bool WQuery::Open() {
    Close();
    open_ = Run(sql_, parameters_, true);
    return open_;
}

void WQuery::Close() {
    rows_.clear();
    columns_.clear();
    open_ = false;
}

bool WQuery::Refresh() { return Open(); }

// Passes fetch as false, so rows_ and columns_ stay as they were. The one kept handle is shared
// with Open, so a different text here is prepared anew, and so is Open's text on its next run.
bool WQuery::Execute(const std::string& sql, const std::vector<WDataValue>& parameters) {
    return Run(sql, parameters, false);
}

std::string WQuery::GetColumnName(int column) const {
    if (column < 0 || column >= GetNumColumns()) return {};
    return columns_[static_cast<std::size_t>(column)].name;
}

int WQuery::GetColumnType(int column) const {
    if (column < 0 || column >= GetNumColumns()) return 0;
    return columns_[static_cast<std::size_t>(column)].type;
}

// With duplicate names the first column wins.
int WQuery::FindColumn(const std::string& name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (SameName(columns_[i].name, name)) return static_cast<int>(i);
    return -1;
}

const WDataValue& WQuery::GetValue(long row, int column) const {
    if (row < 0 || row >= GetNumRows() || column < 0 || column >= GetNumColumns()) return NullValue();
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

const WDataValue& WQuery::GetValue(long row, const std::string& column) const {
    return GetValue(row, FindColumn(column));
}

// Clearing the cached text, order and columns stops Prepare from reusing a freed handle. Detach
// goes to the transaction the handle was prepared on, which SetTransaction may since have
// replaced.
void WQuery::ReleaseStatement() {
    if (stmt_) SQLFreeHandle(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(stmt_));
    stmt_ = nullptr;
    preparedSql_.clear();
    preparedOrder_.clear();
    preparedColumns_.clear();
    exactValues_ = false;
    if (attachedTo_) attachedTo_->Detach(this);
    attachedTo_ = nullptr;
}

// Unlike ReleaseStatement, this does not call Detach, and it also drops the fetched rows through
// Close.
void WQuery::DropForDisconnect() {
    if (stmt_) SQLFreeHandle(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(stmt_));
    stmt_ = nullptr;
    preparedSql_.clear();
    preparedOrder_.clear();
    preparedColumns_.clear();
    exactValues_ = false;
    attachedTo_ = nullptr;
    Close();
}

// A failure of the file or its lock reaches the transaction only when this query reports file
// failures and has a transaction.
void WQuery::FailWith(short handleType, void* handle) {
    lastError_ = OdbcDiagnostics(handleType, handle);
    lastFailure_ = DescribeOdbcFailure(handleType, handle);
    if (reportsFileFailures_ && transaction_ && IsFileFailure(lastFailure_)) transaction_->NoteFileFailure(lastFailure_);
}

// A handle is reused only when it exists, belongs to the current transaction and was prepared from
// the same untranslated text. A translation error is recorded as a Refused failure before any
// handle is allocated. For a statement that returns rows, the plain statement's columns are
// described first, because the wrapper's own columns would describe only its CASE text. The
// wrapper is then prepared on a second handle and replaces the plain one only when it prepares.
bool WQuery::Prepare(const std::string& sql) {
    // Binding again replaces the parameters; the cursor was closed after the last run.
    if (stmt_ && attachedTo_ == transaction_ && preparedSql_ == sql) return true;
    ReleaseStatement();
    const DialectTranslator::Translation translation = transaction_->Translator().Translate(sql);
    if (!translation.ok) {
        lastError_ = translation.error;
        lastFailure_ = {WDbFailureKind::Refused, translation.error};
        return false;
    }
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    const auto dbc = static_cast<SQLHDBC>(transaction_->NativeHandle());
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt))) {
        FailWith(SQL_HANDLE_DBC, dbc);
        return false;
    }
    if (!SQL_SUCCEEDED(SQLPrepare(stmt, (SQLCHAR*)translation.sql.c_str(), SQL_NTS))) {
        FailWith(SQL_HANDLE_STMT, stmt);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return false;
    }
    preparedColumns_.clear();
    exactValues_ = false;
    if (ReturnsRows(translation.sql)) {
        preparedColumns_ = DescribeColumns(stmt);
        SQLHSTMT exact = SQL_NULL_HSTMT;
        const std::string wrapped = ExactValuesSql(translation.sql, preparedColumns_);
        // A statement the wrapper cannot hold runs as it stands.
        if (!preparedColumns_.empty() && SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &exact))) {
            if (SQL_SUCCEEDED(SQLPrepare(exact, (SQLCHAR*)wrapped.c_str(), SQL_NTS))) {
                SQLFreeHandle(SQL_HANDLE_STMT, stmt);
                stmt = exact;
                exactValues_ = true;
            } else {
                SQLFreeHandle(SQL_HANDLE_STMT, exact);
            }
        }
    }
    stmt_ = stmt;
    preparedSql_ = sql;
    preparedOrder_ = translation.parameterOrder;
    attachedTo_ = transaction_;
    // Attach registers this query with the transaction, and ReleaseStatement undoes it through
    // attachedTo_.
    transaction_->Attach(this);
    return true;
}

// Error state and rowsAffected_ are reset first, so they describe only this run.
bool WQuery::Run(const std::string& sql, const std::vector<WDataValue>& parameters, bool fetch) {
    lastError_.clear();
    lastFailure_ = {};
    rowsAffected_ = -1;
    if (!transaction_ || !transaction_->IsConnected()) {
        lastError_ = "the query has no connected transaction";
        lastFailure_ = {WDbFailureKind::Unavailable, lastError_};
        // Not "no rows": the user hears that the database is gone, and why it could not be opened.
        if (transaction_ && reportsFileFailures_) {
            const WDbFailure& lost = transaction_->LastFailure();
            // An empty reason from the transaction's last connect failure is replaced by this
            // query's own message.
            transaction_->NoteNotConnected(lost.reason.empty() ? lastFailure_ : lost);
        }
        return false;
    }
    // Even a read may wait here for a writer of another program.
    if (WDbObserver* observer = WDbObserver::Get()) observer->StatementStarts();
    if (!Prepare(sql)) return false;
    const auto stmt = static_cast<SQLHSTMT>(stmt_);

    // The vector is sized once before binding, so the addresses handed to the driver do not move
    // while later markers are bound. For an order of {2,1,2}, marker 1 gets parameter 2, marker 2
    // gets parameter 1 and marker 3 gets parameter 2 again.
    std::vector<BoundValue> bound(preparedOrder_.size());
    for (std::size_t i = 0; i < preparedOrder_.size(); ++i) {
        const auto number = static_cast<std::size_t>(preparedOrder_[i]);
        // A parameter number beyond the list binds NULL.
        const WDataValue& value = number <= parameters.size() ? parameters[number - 1] : NullValue();
        if (!Bind(stmt, static_cast<SQLUSMALLINT>(i + 1), value, bound[i])) {
            FailWith(SQL_HANDLE_STMT, stmt);
            // After a failed bind the whole handle is released, so the next run prepares afresh.
            ReleaseStatement();
            return false;
        }
    }
    const SQLRETURN rc = SQLExecute(stmt);
    // SQL_NO_DATA counts as success, which ODBC returns for an UPDATE or DELETE that touched no
    // rows.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        FailWith(SQL_HANDLE_STMT, stmt);
        // Only the cursor is closed; the handle stays prepared for the next run.
        SQLFreeStmt(stmt, SQL_CLOSE);
        return false;
    }
    SQLLEN count = -1;
    // This is set for Open as well as for Execute.
    if (SQL_SUCCEEDED(SQLRowCount(stmt, &count))) rowsAffected_ = static_cast<long>(count);
    const bool ok = fetch ? Fetch() : true;
    // Closing a statement without a cursor would make this driver prepare it anew next time.
    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns)) || columns > 0) SQLFreeStmt(stmt, SQL_CLOSE);
    return ok;
}

// An expression has no table name, so its tableText is false and it is read tagged. Names longer
// than the 512-byte buffer are cut.
std::vector<WQuery::Column> WQuery::DescribeColumns(void* handle) {
    const auto stmt = static_cast<SQLHSTMT>(handle);
    std::vector<Column> columns;
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &count))) return columns;
    for (SQLSMALLINT c = 1; c <= count; ++c) {
        SQLCHAR name[512] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(stmt, c, name, sizeof name, &nameLength, &type, &size, &digits, &nullable);
        SQLCHAR table[512] = {}, declared[512] = {};
        SQLSMALLINT length = 0;
        SQLColAttribute(stmt, c, SQL_DESC_TABLE_NAME, table, sizeof table, &length, nullptr);
        SQLColAttribute(stmt, c, SQL_DESC_TYPE_NAME, declared, sizeof declared, &length, nullptr);
        const bool tableText = table[0] != '\0' && DeclaredAsText(reinterpret_cast<char*>(declared), type);
        columns.push_back({reinterpret_cast<char*>(name), type, tableText});
    }
    return columns;
}

// When the statement is wrapped, columns_ takes the plain statement's columns, because their types
// and tableText decide which columns carry a tag.
bool WQuery::Fetch() {
    const auto stmt = static_cast<SQLHSTMT>(stmt_);
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &count))) {
        FailWith(SQL_HANDLE_STMT, stmt);
        return false;
    }
    columns_ = exactValues_ ? preparedColumns_ : DescribeColumns(stmt);
    // A statement with no result columns yields no rows and no columns.
    if (count == 0) return true;
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) {
            FailWith(SQL_HANDLE_STMT, stmt);
            rows_.clear();
            columns_.clear();
            return false;
        }
        std::vector<WDataValue> row(columns_.size());
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            const auto number = static_cast<SQLUSMALLINT>(c + 1);
            // Columns are read in ascending order, the order SQLGetData is given. A tag is
            // expected only from the wrapper and only for tagged columns; every other column is
            // read by its reported type.
            if (!(exactValues_ && IsTagged(columns_[c]) ? ReadTaggedValue(stmt, number, row[c])
                                                          : ReadValue(stmt, number, columns_[c].type, row[c]))) {
                FailWith(SQL_HANDLE_STMT, stmt);
                // A failed read discards every row already fetched, so a partial result is never
                // kept.
                rows_.clear();
                columns_.clear();
                return false;
            }
        }
        rows_.push_back(std::move(row));
    }
    return true;
}
