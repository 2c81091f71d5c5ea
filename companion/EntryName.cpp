#include "companion/EntryName.h"

#include <cstring>

namespace {

bool IsControlCharacter(unsigned char c) { return c < 0x20 || c == 0x7f; }

bool IsDriveLetter(const char* name, std::size_t length) {
  const char c = name[0];
  return length >= 2 && name[1] == ':' && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

// One folder or file name of an entry: never empty, "." or "..", and free of control characters
// (NUL among them), so that no part can climb out of the folder or hide what it is.
bool IsSafeNamePart(const char* begin, const char* end) {
  const std::size_t length = static_cast<std::size_t>(end - begin);
  if (length == 0) return false;
  if (length == 1 && begin[0] == '.') return false;
  if (length == 2 && begin[0] == '.' && begin[1] == '.') return false;
  for (const char* p = begin; p != end; ++p)
    if (IsControlCharacter(static_cast<unsigned char>(*p))) return false;
  return true;
}

}  // namespace

bool IsSafeEntryName(const char* name, std::size_t length) {
  if (!name || length == 0 || IsNameSeparator(name[0]) || IsDriveLetter(name, length)) return false;
  const char* end = name + length;
  const char* part = name;
  for (const char* p = name; p != end; ++p) {
    if (!IsNameSeparator(*p)) continue;
    if (!IsSafeNamePart(part, p)) return false;
    part = p + 1;
  }
  // A name that ends in a separator is a folder entry, with nothing after it to judge.
  return part == end || IsSafeNamePart(part, end);
}

bool IsFolderEntryName(const char* name) {
  const std::size_t length = std::strlen(name);
  return length > 0 && IsNameSeparator(name[length - 1]);
}

const char* LastNamePart(const char* name) {
  const char* last = name;
  for (const char* p = name; *p; ++p)
    if (IsNameSeparator(*p)) last = p + 1;
  return last;
}

std::string TargetName(const char* name, bool flatten) {
  std::string target = flatten ? LastNamePart(name) : name;
  for (char& c : target)
    if (IsNameSeparator(c)) c = '/';
  return target;
}
