#pragma once
// A look through the program's tables for a row that another program may have stored in a form
// the program would read otherwise than it means (a zero character in a text, a number stored as
// text). Looking reads every such column, so it runs on a connection of its own, where a worker
// can look while the window starts.

#include <functional>
#include <string>

// SQLite's rule for a declared type of text affinity ("TEXT", "VARCHAR(80)", "CLOB"), without
// regard to case.
bool DeclaredAsText(const std::string& declaredType);

// A condition on one column ("instr( name, char( 0 ) ) > 0"), made from its declared type and
// name; empty for a column that is not looked at.
using ColumnCondition = std::function<std::string(const char* declaredType, const char* name)>;

// Whether a row of one of the program's tables meets the condition of one of its columns. False
// also when the file cannot be read: the next start or restore looks again.
bool AnyStoredRowMeets(const std::string& databasePath, const ColumnCondition& condition);
