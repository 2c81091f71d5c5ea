#include "companion/ArchiveFileView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr long long kEndRecordSize = 22;
constexpr long long kLargestComment = 0xffff;

// Where minizip is to be told the file ends: its own end, unless the last end record lies
// further back than minizip looks (the last 64 KiB) but within reach of a legal comment; then
// just after that record. Whatever minizip finds by itself it is left to find.
long long ViewEnd(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long long size = std::ftell(file);
  if (size < 0) return -1;
  const long long tail = std::min(size, kEndRecordSize + kLargestComment);
  std::vector<char> bytes(static_cast<size_t>(tail));
  if (std::fseek(file, size - tail, SEEK_SET) != 0 || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
    return -1;
  for (long long at = tail - 4; at >= 0; --at) {
    if (std::memcmp(bytes.data() + at, "PK\x05\x06", 4) != 0) continue;
    const long long record = size - tail + at;
    return record < size - kLargestComment ? record + kEndRecordSize : size;
  }
  return size;
}

}  // namespace

unzFile ArchiveFileView::Open(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return nullptr;
  const long long end = ViewEnd(file);
  std::fclose(file);
  if (end < 0) return nullptr;
  end_ = static_cast<ZPOS64_T>(end);
  fill_fopen64_filefunc(&stdio_);
  zlib_filefunc64_def view = stdio_;
  view.zseek64_file = &ArchiveFileView::Seek;
  view.opaque = this;  // read by Seek only: the stdio functions take no opaque of their own
  return unzOpen2_64(path, &view);
}

long ArchiveFileView::Seek(voidpf view, voidpf stream, ZPOS64_T offset, int origin) {
  const ArchiveFileView* self = static_cast<const ArchiveFileView*>(view);
  if (origin == ZLIB_FILEFUNC_SEEK_END)
    return self->stdio_.zseek64_file(self->stdio_.opaque, stream, self->end_ + offset, ZLIB_FILEFUNC_SEEK_SET);
  return self->stdio_.zseek64_file(self->stdio_.opaque, stream, offset, origin);
}
