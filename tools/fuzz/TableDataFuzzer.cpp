// Feeds arbitrary bytes to the table data file reader as a file and walks it as the import
// does: every table, its column list, its rows and their values, or past a table it skips. What
// the reader promises is checked: a file that it reads to its end without an error, written back
// by the export's writer, reads again without an error to the same tables and rows. The writer
// allows two differences: a number with decimals keeps four of them, and an empty integer comes
// back as NULL.
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/TableDataReader.h"
#include "exchange/TableDataWriter.h"
#include "shell/DataFile.h"
#include "tools/fuzz/FuzzWorkFolder.h"

namespace {

std::string g_file;
std::string g_written;

constexpr int kLoadVersion = 302;

struct Table {
  std::string name;
  std::vector<std::vector<TableDataValue>> rows;
};

// Every table the walk reads, or false when the file does not read to its end without an error.
bool ReadTables(const std::string& path, std::vector<Table>& tables) {
  TableDataReader reader;
  if (!reader.Open(path, kLoadVersion)) return false;
  std::string name;
  std::vector<TableDataValue> values;
  TableDataReader::Next next;
  while ((next = reader.NextTable(name)) == TableDataReader::Next::Table) {
    // A table of an odd name's length is passed over, as the tables a food update leaves out.
    if (name.size() % 2 == 1) {
      if (!reader.SkipTable()) return false;
      continue;
    }
    if (!reader.ReadColumnList()) return false;
    Table& table = tables.emplace_back(Table{name, {}});
    TableDataReader::Row row;
    while ((row = reader.NextRow(values)) == TableDataReader::Row::Row) table.rows.push_back(values);
    if (row == TableDataReader::Row::Failed) return false;
  }
  reader.Close();
  return next == TableDataReader::Next::End;
}

// The column type under which the export writes a value of the tag.
int ColumnType(int tag) {
  switch (tag) {
    case TagInt: return SQL_INTEGER;
    case TagDouble: return SQL_DOUBLE;
    case TagBinary: return SQL_BINARY;
    case TagLongStr: return SQL_LONGVARCHAR;
    default: return SQL_VARCHAR;   // NULL as itself
  }
}

bool WriteTables(const std::vector<Table>& tables) {
  DataFile file;
  if (!StartTableDataFile(file, g_written, kLoadVersion)) return false;
  for (const Table& table : tables) {
    WriteTableStart(file, table.name, {"id", "name"});
    for (const std::vector<TableDataValue>& row : table.rows) {
      std::vector<int> types;
      std::vector<WDataValue> values;
      for (const TableDataValue& value : row) {
        types.push_back(ColumnType(value.tag));
        values.push_back(value.value);
      }
      WriteTableRow(file, types, values);
    }
    WriteTableEnd(file);
  }
  return FinishTableDataFile(file);
}

std::string FourDecimals(double value) {
  char text[512];
  std::snprintf(text, sizeof text, "%.4lf", value);
  return text;
}

bool SameValue(const TableDataValue& first, const TableDataValue& again) {
  if (first.tag == TagDouble) return again.value.IsDouble() && FourDecimals(first.value.AsDouble()) == FourDecimals(again.value.AsDouble());
  return first.value == again.value;
}

bool SameTables(const std::vector<Table>& first, const std::vector<Table>& again) {
  if (first.size() != again.size()) return false;
  for (size_t t = 0; t < first.size(); ++t) {
    if (first[t].name != again[t].name || first[t].rows.size() != again[t].rows.size()) return false;
    for (size_t r = 0; r < first[t].rows.size(); ++r) {
      const auto& a = first[t].rows[r];
      const auto& b = again[t].rows[r];
      if (a.size() != b.size()) return false;
      for (size_t v = 0; v < a.size(); ++v)
        if (!SameValue(a[v], b[v])) return false;
    }
  }
  return true;
}

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "TableDataFuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& work = fuzz_work::Make("tabledata-fuzz");
  g_file = work + "/input.kvo";
  g_written = work + "/written.kvo";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_work::WriteInput(g_file, data, size)) std::abort();
  std::vector<Table> first;
  if (!ReadTables(g_file, first)) return 0;
  if (!WriteTables(first)) Fault("the writer could not write back what was read");
  std::vector<Table> again;
  if (!ReadTables(g_written, again)) Fault("what the writer wrote does not read back without an error");
  if (!SameTables(first, again)) Fault("what the writer wrote reads back to other tables or rows");
  return 0;
}
