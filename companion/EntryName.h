#pragma once
// What an archive may call its entries. Names are judged exactly as the archive wrote them, with
// '/' and '\\' both separating parts, since either would carry a path on one system or another.
#include <cstddef>
#include <string>

// Whether the name (length bytes, as the archive gives it) names a place inside the folder it is
// unpacked into: no ".." part, no absolute path or drive letter, no NUL or control character. An
// empty or "." part names the folder it stands in, but a file's own name (its last part) is a
// name; a folder entry's name ends in a separator.
bool IsSafeEntryName(const char* name, std::size_t length);

// Whether the name ends in a separator: a folder entry, which writes nothing.
bool IsFolderEntryName(const char* name);

// The part after the name's last separator of either kind (the whole name when it has none).
const char* LastNamePart(const char* name);

// The file an entry of the name writes, relative to the folder, as one text: with flatten the
// part after the last separator, else its parts with '/' between them, less the empty and "."
// ones.
std::string TargetName(const char* name, bool flatten);

// Whether the part of a name from begin to end is "..", which would climb out of its folder.
bool IsDotDot(const char* begin, const char* end);

// Whether the part of a name from begin to end names the folder it stands in: empty or ".".
bool NamesTheSameFolder(const char* begin, const char* end);

// Whether the character separates the parts of an entry's name.
inline bool IsNameSeparator(char c) { return c == '/' || c == '\\'; }
