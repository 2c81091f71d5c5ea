/*
 * Moves tables between the database and table data files. Export selects every column of each
 * listed table and hands the names, driver types and row values to the writer functions. Import
 * stores its arguments and runs RunImportWorker on the wait window, which runs ImportWorker as one
 * unit of the main window's transaction. ImportWorker walks the reader table by table, and
 * ImportTable takes each row through number conversion, FillRow, SettleName and StoreRow. Each
 * failure goes through Error, which keeps the message and shows it when a parent window is set,
 * and the first false return ends the whole operation.
 */
#include "exchange/DBFile.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <system_error>

#include "exchange/TableDataReader.h"
#include "exchange/TableDataWriter.h"
#include "platform/db/WQuery.h"
#include "platform/forms/UserNumber.h"
#include "platform/forms/WPrompter.h"
#include "shell/CascadeDelete.h"
#include "shell/DataFile.h"
#include "shell/FormatText.h"
#include "shell/WinStart.h"


namespace {

// The column names and driver types are read once from the query. Each row is copied into one
// reused vector sized to the column count, so every row line carries as many values as the table
// start names.
void WriteTable(DataFile& file, const std::string& table, const WQuery& rows) {
    std::vector<std::string> columns;
    std::vector<int> types;
    for (int column = 0; column < rows.GetNumColumns(); ++column) {
        columns.push_back(rows.GetColumnName(column));
        types.push_back(rows.GetColumnType(column));
    }
    WriteTableStart(file, table, columns);
    std::vector<WDataValue> values(columns.size());
    for (long row = 0; row < rows.GetNumRows(); ++row) {
        for (int column = 0; column < rows.GetNumColumns(); ++column) values[column] = rows.GetValue(row, column);
        WriteTableRow(file, types, values);
    }
    WriteTableEnd(file);
}

// Only ASCII capitals are lowered, so the result does not depend on the locale, and any other byte
// must match exactly.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Equality ignoring ASCII case, e.g. "Feeds" and "feeds" are equal; texts of different lengths
// never are.
bool SameLetters(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// With an empty list nothing matches, so ImportWorker skips every table of the file.
bool InList(const std::vector<std::string>& tables, const std::string& table) {
    for (const std::string& listed : tables)
        if (SameLetters(listed, table)) return true;
    return false;
}

// E.g. {"a = ?", "b = ?"} joined with ", " gives "a = ?, b = ?"; an empty list gives an empty
// text.
std::string Joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) joined += (i ? separator : "") + parts[i];
    return joined;
}

}  // namespace

DBFile::DBFile() = default;
DBFile::~DBFile() = default;

// The message is kept in lastError even without a window, because RunImportWorker checks
// lastError.empty() to avoid telling a second reason.
void DBFile::Error(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = FormatTextV(format, arguments);
    va_end(arguments);
    lastError = text;
    if (parentWindow) MessageBox(parentWindow, "Database File Error", text, WMessageIcon::Stop, WMessageButtons::OK);
}

bool DBFile::Export(const std::string& path, WWindow* parent, WTransaction* onTransaction,
                    const std::vector<std::string>& tables, int loadVersion) {
    parentWindow = parent;
    transaction = onTransaction;
    lastError.clear();
    DataFile file;
    if (!StartTableDataFile(file, path, loadVersion)) {
        const std::string& reason = file.WriteErrorText();
        // The shorter format is used when the file reports no reason; the extra argument it is
        // passed is ignored under printf rules.
        Error(reason.empty() ? "Could not open the file for saving: %s" : "Could not open the file for saving: %s\r\n%s",
              path.c_str(), reason.c_str());
        return false;
    }
    for (const std::string& table : tables) {
        WQuery rows(transaction);
        rows.SetSQL("select * from " + table);
        // The file goes unfinished, and an earlier file of the name stays as it was.
        if (!rows.Open()) {
            Error("Could not open query the table: %s", table.c_str());
            return false;
        }
        WriteTable(file, table, rows);
    }
    // FinishTableDataFile writes the end tag and closes the file, and the result of that close
    // decides success.
    if (FinishTableDataFile(file)) return true;
    Error("The file could not be written completely: %s\r\n%s", path.c_str(), file.WriteErrorText().c_str());
    return false;
}

bool DBFile::Import(ImportArguments arguments) {
    // Kept in a member because the worker is reached through a member function pointer with no
    // arguments.
    importArguments = std::move(arguments);
    success = false;
    // Set before the unit starts: when its first savepoint is refused, none of the import's own
    // code runs, and RunImportWorker tells the reason to this window all the same.
    parentWindow = importArguments.parent;
    transaction = importArguments.transaction;
    lastError.clear();
    // The progress range is the number of listed tables. success is read after Run returns and was
    // set by RunImportWorker.
    Run(importArguments.parent, true, static_cast<int>(importArguments.tables.size()), &DBFile::RunImportWorker, this);
    return success;
}

void DBFile::RunImportWorker() {
    // One transaction for the whole file: nothing of a failed, cancelled or killed import stays,
    // and the rows reach the disk once instead of one flush each.
    // The import tells its failures in its own words, a failed commit among them.
    success = MainWindow->RunAsOneUnit("import_data", [this] { return ImportWorker(importArguments); },
                                       WTransaction::UnitFailures::LeftToCaller);
    // The unit's failure is told only when the import left no message of its own, so a precise
    // reason is never replaced by a general one.
    const WDbFailure& unitFailure = MainWindow->GetTransaction()->LastUnitFailure();
    if (!success && lastError.empty() && !unitFailure.reason.empty())
        Error("The import could not be stored in the database:\r\n%s\r\nNothing was imported.",
              unitFailure.reason.c_str());
    // Called on every outcome, so the wait window always ends.
    Finish();
}

bool DBFile::ImportWorker(const ImportArguments& arguments) {
    clashQuestion.Reset();
    TableDataReader reader;
    if (!reader.Open(arguments.path, arguments.maxLoadVersion)) return ReadFailed(reader);
    int tablesMet = 0;
    for (;;) {
        std::string table;
        const TableDataReader::Next next = reader.NextTable(table);
        // A file with no tables before its end line imports nothing and succeeds.
        if (next == TableDataReader::Next::End) return true;
        if (next == TableDataReader::Next::Failed) return ReadFailed(reader);
        // A schema is looked up for every table, skipped ones included, so a table without a
        // schema fails the import even when it is not listed. With no schema list, every table
        // fails.
        TableSchema* schema = arguments.schemas ? FindTableSchema(*arguments.schemas, table) : nullptr;
        SetStatus(FormatText("Loading table '%s'...", table.c_str()));
        // Every table counts as it is met, skipped ones included, starting from 0.
        SetProgress(tablesMet++);
        if (!schema) {
            Error("Table in file does not have matching schema: %s", table.c_str());
            return false;
        }
        if (!InList(arguments.tables, table)) {
            if (!reader.SkipTable()) return ReadFailed(reader);
            // Cancel is checked after each skipped table, so a file of many unlisted tables still
            // reacts to it.
            if (IsCancelled()) return false;
            continue;
        }
        if (!ImportTable(reader, *schema, arguments)) return false;
    }
}

bool DBFile::ImportTable(TableDataReader& reader, TableSchema& schema, const ImportArguments& arguments) {
    // Cleared before this table's rows, so later tables that refer to it translate only through
    // ids of this import.
    schema.idMap.Clear();
    if (!reader.ReadColumnList()) return ReadFailed(reader);
    WQuery statement(transaction);
    WQuery lookup(transaction);
    TableImport table{&schema, &arguments, 0, &statement, &lookup};
    // Without an id column, nextId stays 0 and FillRow renumbers nothing, because no column index
    // equals a negative idColumn.
    if (schema.idColumn >= 0) {
        lookup.SetSQL(FormatText("select max( %s ) from %s", schema.GetColumnName(schema.idColumn).c_str(),
                                 schema.tableName.c_str()));
        if (!lookup.Open()) {
            Error("Could not query the table for max id: %s", schema.tableName.c_str());
            return false;
        }
        const WDataValue largest = lookup.GetValue(0, 0);
        // E.g. a largest id of 41 gives a first new id of 42; an empty table has a NULL max and
        // starts at 0.
        table.nextId = largest.IsNull() ? 0 : static_cast<long>(largest.AsLong()) + 1;
        lookup.Close();
    }
    // The query returns no rows, but it gives the driver's type of each column by position, which
    // NumbersFromText needs.
    lookup.SetSQL(FormatText("select * from %s where 1 = 0", schema.tableName.c_str()));
    if (!lookup.Open()) {
        Error("Could not open query the table: %s", schema.tableName.c_str());
        return false;
    }
    for (int column = 0; column < lookup.GetNumColumns(); ++column) table.columnTypes.push_back(lookup.GetColumnType(column));
    lookup.Close();
    std::vector<TableDataValue> values;
    for (;;) {
        const TableDataReader::Row next = reader.NextRow(values);
        if (next == TableDataReader::Row::Failed) return ReadFailed(reader);
        // At the table end the rows stay in the open unit, and the table succeeds unless
        // cancelled.
        if (next == TableDataReader::Row::TableEnd) return !IsCancelled();
        if (!NumbersFromText(table, values)) return false;
        Row row;
        FillRow(table, values, row);
        if (!SettleName(table, row) || !StoreRow(table, row)) return false;
        // A kept original maps to the existing id with existing set. A row skipped for a missing
        // reference maps to -1, so the rows that refer to it are skipped in turn.
        if (row.oldId != -1) schema.idMap.Set(row.oldId, {row.newId, row.existing});
        if (IsCancelled()) return false;
    }
}

// A number column takes a text only when it reads as a number by the rules the editors follow
// ("1.5" and "1,5"), as the number it reads; an integer column only a whole one. An empty text
// is no value at all. Any other text refuses the file: it would read as another number in every
// place that shows it.
bool DBFile::NumbersFromText(const TableImport& table, std::vector<TableDataValue>& values) {
    // Only columns present both in the row and among the driver types are looked at; extra values
    // pass unchanged.
    const std::size_t columns = std::min(values.size(), table.columnTypes.size());
    for (std::size_t column = 0; column < columns; ++column) {
        TableDataValue& read = values[column];
        const int type = table.columnTypes[column];
        const bool integer = IsIntegerType(type);
        // Only text values in integer or real columns are converted; values already tagged as
        // numbers pass as read.
        if ((read.tag != TagStr && read.tag != TagLongStr) || !(integer || IsRealType(type))) continue;
        const std::string text = read.value.AsText();
        // A text of only blanks and tabs becomes NULL and keeps its line for later messages.
        if (text.find_first_not_of(" \t") == std::string::npos) {
            read = {TagNull, WDataValue(), read.line};
            continue;
        }
        const std::optional<double> number = ParseUserNumber(text);
        // E.g. "2" is whole, while "2.5" is refused by an integer column but fills a real one.
        const bool whole = number && *number == std::floor(*number) && std::fabs(*number) < 9.0e15;
        if (!number || (integer && !whole)) {
            Error("Not %s number for the column '%s' of the table '%s' in the line %ld: '%s'\r\nNothing was imported.",
                  integer ? "a whole" : "a", table.schema->GetColumnName(static_cast<int>(column)).c_str(),
                  table.schema->tableName.c_str(), read.line, QuotedStart(text).c_str());
            return false;
        }
        // The new tags matter: FillRow treats only TagInt values as ids or references.
        if (integer) read = {TagInt, WDataValue(static_cast<long long>(*number)), read.line};
        else read = {TagDouble, WDataValue(*number), read.line};
    }
    return QuantitiesNotNegative(table, values);
}

// The quantities the editors refuse below zero are refused in a file too.
bool DBFile::QuantitiesNotNegative(const TableImport& table, const std::vector<TableDataValue>& values) {
    // Names are matched ignoring case against every column of any table, not of particular tables.
    static const char* const Quantities[] = {"feeds", "amount", "appetite", "unit_measure_size"};
    const int columns = std::min(table.schema->GetNumColumns(), static_cast<int>(values.size()));
    for (int column = 0; column < columns; ++column) {
        const TableDataValue& read = values[static_cast<std::size_t>(column)];
        // Only a number below zero goes on to the name check, e.g. an amount of -1 is refused and
        // 0 passes.
        if (read.value.IsText() || read.value.IsNull() || read.value.IsBytes() || read.value.AsDouble() >= 0) continue;
        const std::string name = table.schema->GetColumnName(column);
        if (std::none_of(std::begin(Quantities), std::end(Quantities),
                         [&](const char* q) { return strcasecmp(name.c_str(), q) == 0; }))
            continue;
        Error("A negative number for the column '%s' of the table '%s' in the line %ld: '%s'\r\nNothing was imported.",
              name.c_str(), table.schema->tableName.c_str(), read.line, read.value.AsText().c_str());
        return false;
    }
    return true;
}

// The row's values by column position, from the column defaults: the id renumbered, each
// reference translated through the id map of the table it refers to, the credit replaced.
void DBFile::FillRow(TableImport& table, const std::vector<TableDataValue>& values, Row& row) const {
    const TableSchema& schema = *table.schema;
    const int columns = schema.GetNumColumns();
    // Defaults come first, so columns the file's row lacks keep them, and values beyond the
    // schema's columns are dropped.
    row.values.resize(columns);
    for (int column = 0; column < columns; ++column) row.values[column] = schema.GetColumnDefault(column);
    const int given = std::min(columns, static_cast<int>(values.size()));
    for (int column = 0; column < given; ++column) {
        const TableDataValue& read = values[column];
        WDataValue value = read.value;
        // Only non-NULL integer values can be ids or references; any other value is stored as
        // read.
        if (read.tag == TagInt && !value.IsNull()) {
            const long number = static_cast<long>(value.AsLong());
            const ForeignKeyMap key = schema.GetForeignKey(column);
            if (column == schema.idColumn) {
                row.oldId = number;
                // E.g. with nextId 42, old id 7 becomes 42 and nextId becomes 43.
                row.newId = table.nextId++;
                row.tookId = true;
                value = row.newId;
            } else if (key.referencedTable) {
                const ColIDMapElt* mapped = key.referencedTable->idMap.Find(number);
                // The row is skipped when its referenced row is not in this import, was itself
                // skipped, or was kept as existing under an owned key, so an owned row is not
                // added to an item kept as it was.
                if (!mapped || mapped->newId == -1 || (key.owned && mapped->existing)) {
                    row.skip = true;
                    row.newId = -1;
                } else {
                    value = mapped->newId;
                }
            }
        } else if ((read.tag == TagStr || read.tag == TagLongStr) && table.arguments->licensor &&
                   SameLetters(schema.GetColumnName(column), "licensor")) {
            value = *table.arguments->licensor;
        }
        row.values[column] = std::move(value);
    }
}

std::string DBFile::UniqueName(TableImport& table, const std::string& name) const {
    // E.g. prefix "new " and name "Hay" give "new Hay", which MakeUniqueValue then checks against
    // the table's unique column.
    std::string unique = table.arguments->prefix + name + table.arguments->suffix;
    return MainWindow->MakeUniqueValue(unique, table.schema->tableName,
                                       table.schema->GetColumnName(table.schema->uniqueColumn));
}

// An imported item whose name is taken: an equal modified stamp means the same item, which
// stays; otherwise the user chooses.
bool DBFile::SettleName(TableImport& table, Row& row) {
    const TableSchema& schema = *table.schema;
    // Skipped rows, and tables without a unique column, keep their values.
    if (row.skip || schema.uniqueColumn < 0) return true;
    const std::string idName = schema.GetColumnName(schema.idColumn);
    const std::string uniqueName = schema.GetColumnName(schema.uniqueColumn);
    const std::string name = row.values[schema.uniqueColumn].AsText();
    // The name travels as a bound value: one prepared statement serves every row of the table.
    table.lookup->SetSQL(FormatText("select %s, %s, modified from %s where %s = ?", idName.c_str(), uniqueName.c_str(),
                                    schema.tableName.c_str(), uniqueName.c_str()));
    table.lookup->SetParameter(1, name);
    if (!table.lookup->Open()) {
        Error("Could not query the table for unique col: %s", schema.tableName.c_str());
        return false;
    }
    const bool found = table.lookup->GetNumRows() > 0;
    // Read before checking found; both values are used only when a row was found.
    const long foundId = static_cast<long>(table.lookup->GetValue(0, 0).AsLong());
    const std::string foundModified = table.lookup->GetValue(0, 2).AsText();
    table.lookup->Close();
    if (!found) {
        // Without a clash the name changes only when a prefix or suffix is given.
        if (!table.arguments->prefix.empty() || !table.arguments->suffix.empty())
            row.values[schema.uniqueColumn] = UniqueName(table, name);
        return true;
    }
    const bool sameItem =
        schema.modifiedColumn >= 0 && SameLetters(row.values[schema.modifiedColumn].AsText(), foundModified);
    const std::int32_t answer =
        sameItem ? WinImportReplace::KeepOriginal : clashQuestion.Ask(parentWindow, name, schema.noun);
    if (answer == WinImportReplace::KeepBoth) {
        row.values[schema.uniqueColumn] = UniqueName(table, name);
        return true;
    }
    // Keeping or replacing reuses the found id, so the id this row took is given back, e.g. nextId
    // 43 returns to 42. This relies on it being the last id taken.
    if (row.tookId) --table.nextId;
    row.newId = foundId;
    // Later references then map to the existing row, and owned rows under it are skipped by
    // FillRow.
    if (answer == WinImportReplace::KeepOriginal) {
        row.existing = true;
        row.skip = true;
        return true;
    }
    // Replace: the row updates the found item in place, after the rows of the item it replaces are
    // deleted.
    row.values[schema.idColumn] = foundId;
    row.update = true;
    if (!CascadeDelete(table.schema, schema.idColumn, foundId, transaction, false, true))
        return Refused(table, "The rows of the item it replaces could not be deleted.");
    return true;
}

bool DBFile::StoreRow(TableImport& table, Row& row) {
    if (row.skip) return true;
    const TableSchema& schema = *table.schema;
    std::vector<std::string> markers;
    // One marker per schema column: the update names each one, as in "name = ?", while the insert
    // relies on the values being in column order.
    for (int column = 0; column < schema.GetNumColumns(); ++column)
        markers.push_back(row.update ? schema.GetColumnName(column) + " = ?" : "?");
    const std::string sql =
        row.update ? FormatText("update %s set %swhere %s = %ld", schema.tableName.c_str(),
                                Joined(markers, ", ").c_str(), schema.GetColumnName(schema.idColumn).c_str(), row.newId)
                   : FormatText("insert into %s values( %s )", schema.tableName.c_str(), Joined(markers, ", ").c_str());
    // A row that the database refuses fails the import: never a success with rows missing.
    if (!table.statement->Execute(sql, row.values)) return Refused(table, table.statement->LastError());
    return true;
}

bool DBFile::ReadFailed(const TableDataReader& reader) {
    // Passed through "%s" so that a percent sign in the reader's message is not read as a format.
    Error("%s", reader.Error().c_str());
    return false;
}

// The message ends in "Nothing was imported" because a false return fails the whole unit and
// leaves none of the import.
bool DBFile::Refused(const TableImport& table, const std::string& reason) {
    Error("A row of the table '%s' could not be stored:\r\n%s\r\nNothing was imported.",
          table.schema->tableName.c_str(), reason.c_str());
    return false;
}
