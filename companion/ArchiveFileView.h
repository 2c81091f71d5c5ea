#pragma once
// The archive file as minizip is shown it. minizip looks for the end record only within the last
// 64 KiB of the file, so that an archive comment near the largest the format allows (65,535
// bytes) hides it; shown the file as ending just after its last end record, minizip finds that
// very record wherever the comment would have put it.
#include <unzip.h>

class ArchiveFileView {
 public:
  // Opens the archive at the path through the view; NULL when minizip cannot open it. The view
  // must outlive the archive it opened.
  unzFile Open(const char* path);

 private:
  static long Seek(voidpf view, voidpf stream, ZPOS64_T offset, int origin);

  zlib_filefunc64_def stdio_ = {};
  ZPOS64_T end_ = 0;  // where minizip is told the file ends
};
