#pragma once

#include <cstdint>

#include "companion/ArchiveFileView.h"
#include "companion/ZipEntryInfo.h"

// One open zip archive (minizip's unzip half) whose entries it walks, reads and writes as files.
// ReadEntryInfo shows entry names with "\\" between folders; file-system paths use "/". Nothing is
// written outside the folder an entry is unpacked into, and an entry counts as written only when
// its file holds exactly the size and CRC-32 that the archive states.
class ZipUnpacker {
 public:
  static constexpr int kDefaultFolderSize = 264;
  static constexpr int kChunkSize = 20480;
  // An update holds one table data file and little else: an archive of more entries, or stating
  // more bytes in all, is refused before anything is written. No entry writes more than it states,
  // so this also bounds what an archive made to fill the disk can write.
  static constexpr uint32_t kMaxEntries = 1000;
  static constexpr uint64_t kMaxStatedBytes = 1ull << 30;

  explicit ZipUnpacker(const char* archivePath = nullptr);
  virtual ~ZipUnpacker();
  ZipUnpacker(const ZipUnpacker&) = delete;
  ZipUnpacker& operator=(const ZipUnpacker&) = delete;

  int Close();
  int Open(const char* path);
  uint32_t CountEntries();
  int FirstEntry(const char* extension);
  int NextEntry(const char* extension);
  int ReadEntryInfo(ZipEntryInfo* info);
  int ExtractEntry(const char* folder, bool flatten);
  int ExtractAll(const char* folder, bool flatten);
  int UnpackArchive(const char* zipPath, const char* folder, bool flatten);

  static int MakeFolderPath(const char* path);
  static int MakeParentFolders(const char* filePath);
  static int StampFileTime(const char* filePath, uint32_t dosDateTime);

  const char* DefaultFolder() const { return defaultFolder_; }

 private:
  bool OpenArchive(const char* path);
  bool CurrentEntryMatches(const char* extension);
  static bool FitsTargetPath(const char* folder, const char* name);
  static bool StampOpenFile(int fd, uint32_t dosDateTime);
  bool CopyEntryData(int fd, uint64_t statedSize, uint32_t statedCrc);
  bool DirectoryIsSound(bool flatten);

  void* archive_ = nullptr;  // minizip's unzFile
  ArchiveFileView view_;     // the file as archive_ reads it
  char defaultFolder_[kDefaultFolderSize] = {};
};
