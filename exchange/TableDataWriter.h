#pragma once
// The table data file as the export writes it: the header, each table's start and column list,
// its rows value by value in the form each column's type asks for, and the end line. What the
// writer puts down, TableDataReader reads back to the same values.

#include <string>
#include <vector>

#include "platform/db/WDataValue.h"

class DataFile;

// The driver's type codes of the columns whose values the file writes as integers and as reals.
bool IsIntegerType(int type);
bool IsRealType(int type);

// Opens the file for writing (replacing it) and writes the header and the load version.
bool StartTableDataFile(DataFile& file, const std::string& path, int loadVersion);
// The table's start line and its column list.
void WriteTableStart(DataFile& file, const std::string& table, const std::vector<std::string>& columns);
// One row: each value as the driver's type code of its column writes it.
void WriteTableRow(DataFile& file, const std::vector<int>& types, const std::vector<WDataValue>& values);
void WriteTableEnd(DataFile& file);
// The end line; then the file is closed: true when the whole file was written.
bool FinishTableDataFile(DataFile& file);
