#pragma once
// What an archive may call its entries. Names are judged exactly as the archive wrote them, with
// '/' and '\\' both separating parts, since either would carry a path on one system or another.
#include <cstddef>
#include <string>

// Whether the name (length bytes, as the archive gives it) names a place inside the folder it is
// unpacked into: no empty, "." or ".." part, no absolute path or drive letter, no NUL or control
// character. A folder entry's name ends in a separator; that last empty part is allowed.
bool IsSafeEntryName(const char* name, std::size_t length);

// Whether the name ends in a separator: a folder entry, which writes nothing.
bool IsFolderEntryName(const char* name);

// The part after the name's last separator of either kind (the whole name when it has none).
const char* LastNamePart(const char* name);

// The file an entry of the name writes, relative to the folder, as one text: with flatten the
// part after the last separator, else the whole name with '/' between its parts.
std::string TargetName(const char* name, bool flatten);

// Whether the character separates the parts of an entry's name.
inline bool IsNameSeparator(char c) { return c == '/' || c == '\\'; }
