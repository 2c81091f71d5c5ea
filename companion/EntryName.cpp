/*
 * Judges archive entry names byte by byte and derives the file each one writes. IsSafeEntryName
 * splits a name into parts at either separator and refuses a leading separator, a drive letter,
 * any control byte, or a ".." part. TargetName rebuilds a name with '/' between parts, dropping
 * empty and "." parts, or keeps only the last part when flattening.
 */
#include "companion/EntryName.h"

#include <cstring>

namespace {

bool IsControlCharacter(unsigned char c) { return c < 0x20 || c == 0x7f; }

bool IsDriveLetter(const char* name, std::size_t length) {
  const char c = name[0];
  return length >= 2 && name[1] == ':' && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

bool HasControlCharacter(const char* begin, const char* end) {
  for (const char* p = begin; p != end; ++p)
    if (IsControlCharacter(static_cast<unsigned char>(*p))) return true;
  return false;
}

}  // namespace

bool IsDotDot(const char* begin, const char* end) { return end - begin == 2 && begin[0] == '.' && begin[1] == '.'; }

bool NamesTheSameFolder(const char* begin, const char* end) {
  return begin == end || (end - begin == 1 && begin[0] == '.');
}

bool IsSafeEntryName(const char* name, std::size_t length) {
  // The drive-letter test reads name[0] unguarded, which is safe only because length was already
  // checked non-zero here.
  if (!name || length == 0 || IsNameSeparator(name[0]) || IsDriveLetter(name, length)) return false;
  const char* end = name + length;
  if (HasControlCharacter(name, end)) return false;
  const char* part = name;
  // Each separator closes the part begun at part. "a/../b" fails when the second '/' closes "..",
  // while empty and "." parts in the middle pass.
  for (const char* p = name; p != end; ++p) {
    if (!IsNameSeparator(*p)) continue;
    if (IsDotDot(part, p)) return false;
    part = p + 1;
  }
  // A name that ends in a separator is a folder entry, with nothing after it to judge; a file's
  // own name is a name.
  return part == end || !(IsDotDot(part, end) || NamesTheSameFolder(part, end));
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
  if (flatten) return LastNamePart(name);
  std::string target;
  const char* part = name;
  for (const char* p = name;; ++p) {
    if (*p != '\0' && !IsNameSeparator(*p)) continue;
    // The last part is always kept, even when it is empty or ".". So "a//./b" gives "a/b" and "a/"
    // gives "a/".
    if (!NamesTheSameFolder(part, p) || *p == '\0') {
      if (!target.empty()) target += '/';
      target.append(part, p);
    }
    if (*p == '\0') return target;
    part = p + 1;
  }
}
