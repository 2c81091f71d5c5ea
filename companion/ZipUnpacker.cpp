#include "companion/ZipUnpacker.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <new>
#include <set>
#include <string>
#include <vector>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unzip.h>
#include <zlib.h>

#include "companion/ArchiveFileView.h"
#include "companion/EntryName.h"
#include "companion/FolderTarget.h"

namespace {

unzFile Archive(void* archive) { return static_cast<unzFile>(archive); }

// The current entry's information with its name and comment, as the archive wrote them: false
// when minizip cannot read all of it (it may have filled the name before it failed).
bool ReadRawEntry(unzFile archive, unz_file_info64& entry, char* name, char* comment) {
  return unzGetCurrentFileInfo64(archive, &entry, name, ZipEntryInfo::kNameSize - 1, nullptr, 0, comment,
                                 ZipEntryInfo::kCommentSize) == UNZ_OK;
}

// An entry's central-directory record read whole: its name, extra field and comment each as long
// as the format allows (under 64 KiB), so that nothing is judged on a part of it; minizip fails
// when one of them runs past the end of the file.
struct WholeEntry {
  unz_file_info64 info;
  std::vector<char> name = std::vector<char>(0x10000);
  std::vector<char> extra = std::vector<char>(0x10000);
  std::vector<char> comment = std::vector<char>(0x10000);
  uint64_t size = 0;  // the uncompressed size, from the Zip64 extra field where the record says so
};

uint64_t Little(const char* bytes, int length) {
  uint64_t value = 0;
  for (int i = length - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

// Debian's minizip hands out 0xFFFFFFFF as the size that a record marks as Zip64 (Info-ZIP's
// zip -fz marks every entry so): the true size is then the first value of the Zip64 extra field
// (id 1). False when the field is missing or too short.
bool ReadTrueSize(WholeEntry& entry) {
  constexpr uint64_t kZip64Marker = 0xffffffff;
  entry.size = entry.info.uncompressed_size;
  if (entry.size != kZip64Marker) return true;
  const char* extra = entry.extra.data();
  const size_t length = entry.info.size_file_extra;
  for (size_t at = 0; at + 4 <= length;) {
    const size_t dataLength = Little(extra + at + 2, 2);
    if (at + 4 + dataLength > length) return false;
    if (Little(extra + at, 2) == 1) {
      if (dataLength < 8) return false;
      entry.size = Little(extra + at + 4, 8);
      return true;
    }
    at += 4 + dataLength;
  }
  return false;
}

// The current entry's record, all of it, with its name whole (no NUL in it) and its true size.
bool ReadWholeEntry(unzFile archive, WholeEntry& entry) {
  return unzGetCurrentFileInfo64(archive, &entry.info, entry.name.data(), entry.name.size(), entry.extra.data(),
                                 entry.extra.size(), entry.comment.data(), entry.comment.size()) == UNZ_OK &&
         entry.info.size_filename == std::strlen(entry.name.data()) && ReadTrueSize(entry);
}

// Whether the folder entry states no data at all, as it writes none: nothing is there for minizip
// to read beyond the size it states.
bool StatesNoData(const WholeEntry& entry) {
  const bool storedBytes = entry.info.compression_method == 0 && entry.info.compressed_size != 0;
  return entry.size == 0 && entry.info.crc == 0 && !storedBytes;
}

// The instant of a local wall-clock time, by the offset from UTC that holds then. Not mktime:
// it reads the TZ setting anew at every call, freeing and copying it under a lock of glibc's
// that ThreadSanitizer cannot see, while the GUI thread's own time calls may run beside an
// unpack; localtime_r reads the rules once read.
bool LocalTimeToInstant(struct tm local, time_t& instant) {
  const time_t wall = timegm(&local);
  struct tm then;
  if (wall == static_cast<time_t>(-1) || !localtime_r(&wall, &then)) return false;
  instant = wall - then.tm_gmtoff;
  // The offset at the instant itself, should a change of offset lie between the two.
  if (!localtime_r(&instant, &then)) return false;
  instant = wall - then.tm_gmtoff;
  return true;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Only the data the unpacker really inflates: stored or deflated, never encrypted (minizip would
// hand out any other method's bytes as they stand, and encrypted ones as if they were plain).
bool IsUnpackable(const unz_file_info64& entry) {
  constexpr uLong kEncrypted = 1;  // general-purpose flag bit 0
  return (entry.compression_method == 0 || entry.compression_method == Z_DEFLATED) &&
         (entry.flag & kEncrypted) == 0;
}

// Where the entry after this one would start in the central directory.
ZPOS64_T RecordEnd(unzFile archive, const unz_file_info64& entry) {
  constexpr ZPOS64_T kFixedPart = 46;
  return unzGetOffset64(archive) + kFixedPart + entry.size_filename + entry.size_file_extra +
         entry.size_file_comment;
}

bool ExtensionMatches(const char* name, const char* extension) {
  const char* dot = std::strrchr(name, '.');
  return dot && strcasecmp(dot + 1, extension) == 0;
}

}  // namespace

ZipUnpacker::ZipUnpacker(const char* archivePath) {
  if (archivePath) OpenArchive(archivePath);
}

ZipUnpacker::~ZipUnpacker() { Close(); }

int ZipUnpacker::Close() {
  if (!archive_) return 0;
  unzCloseCurrentFile(Archive(archive_));
  const int closed = unzClose(Archive(archive_));
  archive_ = nullptr;
  return closed == UNZ_OK ? 1 : 0;
}

int ZipUnpacker::Open(const char* path) {
  Close();
  return OpenArchive(path) ? 1 : 0;
}

bool ZipUnpacker::OpenArchive(const char* path) {
  if (!path) return false;
  archive_ = view_.Open(path);
  if (!archive_) return false;
  // A path too long for the default folder leaves it empty, so that no entry goes to a folder
  // cut short.
  defaultFolder_[0] = '\0';
  const size_t length = std::strlen(path);
  if (length < sizeof defaultFolder_) {
    std::memcpy(defaultFolder_, path, length + 1);
    if (char* dot = std::strrchr(defaultFolder_, '.')) *dot = '\0';
  }
  return true;
}

uint32_t ZipUnpacker::CountEntries() {
  if (!archive_) return 0;
  unz_global_info64 global;
  if (unzGetGlobalInfo64(Archive(archive_), &global) != UNZ_OK) return 0;
  return static_cast<uint32_t>(global.number_entry);
}

bool ZipUnpacker::CurrentEntryMatches(const char* extension) {
  ZipEntryInfo info;
  return ReadEntryInfo(&info) && ExtensionMatches(info.name, extension);
}

int ZipUnpacker::FirstEntry(const char* extension) {
  if (!archive_) return 0;
  if (unzGoToFirstFile(Archive(archive_)) != UNZ_OK) return 0;
  if (!extension || !*extension) return 1;
  ZipEntryInfo info;
  if (!ReadEntryInfo(&info)) return 0;
  if (ExtensionMatches(info.name, extension)) return 1;
  return NextEntry(extension);
}

int ZipUnpacker::NextEntry(const char* extension) {
  if (!archive_) return 0;
  const bool anyEntry = !extension || !*extension;
  for (;;) {
    if (unzGoToNextFile(Archive(archive_)) != UNZ_OK) return 0;
    if (anyEntry) return 1;
    ZipEntryInfo info;
    if (!ReadEntryInfo(&info)) return 0;
    if (ExtensionMatches(info.name, extension)) return 1;
  }
}

int ZipUnpacker::ReadEntryInfo(ZipEntryInfo* info) {
  if (!archive_ || !info) return 0;
  std::memset(info, 0, sizeof *info);
  unz_file_info64 entry;
  if (!ReadRawEntry(Archive(archive_), entry, info->name, info->comment)) return 0;
  info->comment[ZipEntryInfo::kCommentSize - 1] = '\0';
  info->versionMadeBy = static_cast<uint32_t>(entry.version);
  info->versionNeeded = static_cast<uint32_t>(entry.version_needed);
  info->flags = static_cast<uint32_t>(entry.flag);
  info->compressionMethod = static_cast<uint32_t>(entry.compression_method);
  info->dosDateTime = static_cast<uint32_t>(entry.dosDate);
  info->crc = static_cast<uint32_t>(entry.crc);
  info->compressedSize = static_cast<uint32_t>(entry.compressed_size);
  info->uncompressedSize = static_cast<uint32_t>(entry.uncompressed_size);
  info->internalAttributes = static_cast<uint32_t>(entry.internal_fa);
  info->externalAttributes = static_cast<uint32_t>(entry.external_fa);
  for (char* p = info->name; *p; ++p)
    if (*p == '/') *p = '\\';
  const size_t length = std::strlen(info->name);
  info->isFolder = length > 0 && info->name[length - 1] == '\\' ? 1 : 0;
  return 1;
}

// Whether the system takes the path of the folder, a separator and the relative name: every part
// of the name no longer than a file name may be, the whole no longer than a path.
bool ZipUnpacker::FitsTargetPath(const char* folder, const char* relative) {
  size_t part = 0;
  for (const char* p = relative;; ++p) {
    if (*p == '\0' || IsNameSeparator(*p)) {
      if (part > NAME_MAX) return false;
      if (*p == '\0') break;
      part = 0;
    } else {
      ++part;
    }
  }
  const size_t folderLength = std::strlen(folder);
  const bool needsSeparator = folderLength == 0 || folder[folderLength - 1] != '/';
  return folderLength + (needsSeparator ? 1 : 0) + std::strlen(relative) < static_cast<size_t>(PATH_MAX);
}

// Whether the data came out whole and true: exactly the stated size with the stated CRC-32.
// minizip checks the CRC only once the data reaches the stated size, and takes data that ends
// early for the end.
bool ZipUnpacker::CopyEntryData(int fd, uint64_t statedSize, uint32_t statedCrc) {
  char buffer[kChunkSize];
  uint64_t copied = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  for (;;) {
    const int read = unzReadCurrentFile(Archive(archive_), buffer, kChunkSize);
    if (read == 0) return copied == statedSize && crc == statedCrc;
    if (read < 0) return false;
    copied += static_cast<uint64_t>(read);
    if (copied > statedSize) return false;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(read));
    if (!WriteAll(fd, buffer, static_cast<size_t>(read))) return false;
  }
}

int ZipUnpacker::ExtractEntry(const char* folder, bool flatten) {
  if (!archive_) return 0;
  if (!folder) folder = defaultFolder_;
  if (!MakeFolderPath(folder)) return 0;
  // An entry is judged by what the archive says of it, all of it read and its name whole, before
  // anything is written.
  WholeEntry entry;
  if (!ReadWholeEntry(Archive(archive_), entry)) return 0;
  const char* name = entry.name.data();
  if (!IsSafeEntryName(name, entry.info.size_filename) || !IsUnpackable(entry.info)) return 0;
  if (IsFolderEntryName(name)) return StatesNoData(entry) ? 1 : 0;
  const char* relative = flatten ? LastNamePart(name) : name;
  if (!FitsTargetPath(folder, relative) || entry.size > kMaxStatedBytes) return 0;
  const int fd = CreateFileInside(folder, relative);
  if (fd < 0) return 0;
  if (unzOpenCurrentFile(Archive(archive_)) != UNZ_OK) {
    close(fd);
    return 0;
  }
  bool ok = CopyEntryData(fd, entry.size, static_cast<uint32_t>(entry.info.crc));
  if (ok) StampOpenFile(fd, static_cast<uint32_t>(entry.info.dosDate));
  if (close(fd) != 0) ok = false;
  if (unzCloseCurrentFile(Archive(archive_)) != UNZ_OK) ok = false;
  return ok ? 1 : 0;
}

// The whole central directory, read before anything is written: within the bounds of an
// update, every record there to its last byte, every entry one the unpacker takes, no two
// entries writing the same file, no folder entry stating data, the walk ending where minizip
// says the list ends and nothing else, and no further entry record after the last that the end
// record counts.
bool ZipUnpacker::DirectoryIsSound(bool flatten) {
  const uint32_t count = CountEntries();
  if (count == 0 || count > kMaxEntries) return false;
  unzFile zip = Archive(archive_);
  if (unzGoToFirstFile(zip) != UNZ_OK) return false;
  uint64_t stated = 0;
  std::set<std::string> targets;
  WholeEntry entry;
  for (;;) {
    if (!ReadWholeEntry(zip, entry)) return false;
    if (!IsUnpackable(entry.info) || entry.size > kMaxStatedBytes - stated) return false;
    stated += entry.size;
    const char* name = entry.name.data();
    if (IsFolderEntryName(name) ? !StatesNoData(entry) : !targets.insert(TargetName(name, flatten)).second)
      return false;
    const ZPOS64_T end = RecordEnd(zip, entry.info);
    const int next = unzGoToNextFile(zip);
    if (next == UNZ_END_OF_LIST_OF_FILE) return unzSetOffset64(zip, end) != UNZ_OK;
    if (next != UNZ_OK) return false;
  }
}

int ZipUnpacker::ExtractAll(const char* folder, bool flatten) {
  if (!archive_ || !folder || !DirectoryIsSound(flatten)) return 0;
  if (!MakeFolderPath(folder) || !FirstEntry(nullptr)) return 0;
  for (;;) {
    if (!ExtractEntry(folder, flatten)) return 0;
    const int next = unzGoToNextFile(Archive(archive_));
    if (next != UNZ_OK) return next == UNZ_END_OF_LIST_OF_FILE ? 1 : 0;
  }
}

int ZipUnpacker::UnpackArchive(const char* zipPath, const char* folder, bool flatten) {
  if (!Open(zipPath)) return 0;
  return ExtractAll(folder, flatten);
}

int ZipUnpacker::MakeFolderPath(const char* path) {
  if (!path || !*path) return 0;
  struct stat st;
  if (stat(path, &st) == 0) return S_ISDIR(st.st_mode) ? 1 : 0;
  const size_t length = std::strlen(path);
  char* parent = new (std::nothrow) char[length + 1];
  if (!parent) return 0;
  std::memcpy(parent, path, length + 1);
  char* last = std::strrchr(parent, '/');
  if (!last) {
    delete[] parent;
    return 1;
  }
  *last = '\0';
  // An empty part before the separator is the root, which is always there.
  const bool parentMade = parent[0] == '\0' || MakeFolderPath(parent);
  delete[] parent;
  if (!parentMade) return 0;
  return mkdir(path, 0777) == 0 ? 1 : 0;
}

int ZipUnpacker::MakeParentFolders(const char* filePath) {
  if (!filePath) return 0;
  const char* last = std::strrchr(filePath, '/');
  if (!last) return 0;
  const size_t length = static_cast<size_t>(last - filePath);
  char* parent = new (std::nothrow) char[length + 1];
  if (!parent) return 0;
  std::memcpy(parent, filePath, length);
  parent[length] = '\0';
  const int made = MakeFolderPath(parent);
  delete[] parent;
  return made;
}

// Linux keeps no settable creation time; the last-write time carries the entry's time.
int ZipUnpacker::StampFileTime(const char* filePath, uint32_t dosDateTime) {
  const int fd = open(filePath, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  bool ok = StampOpenFile(fd, dosDateTime);
  if (close(fd) != 0) ok = false;
  return ok ? 1 : 0;
}

bool ZipUnpacker::StampOpenFile(int fd, uint32_t dosDateTime) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  const uint32_t date = dosDateTime >> 16;
  const uint32_t time = dosDateTime & 0xffff;
  struct tm local = {};
  local.tm_year = static_cast<int>((date >> 9) + 1980 - 1900);
  local.tm_mon = static_cast<int>(((date >> 5) & 0x0f)) - 1;
  local.tm_mday = static_cast<int>(date & 0x1f);
  local.tm_hour = static_cast<int>(time >> 11);
  local.tm_min = static_cast<int>((time >> 5) & 0x3f);
  local.tm_sec = static_cast<int>((time & 0x1f) * 2);
  time_t stamp;
  if (!LocalTimeToInstant(local, stamp)) return false;
  struct timespec times[2];
  times[0] = st.st_atim;
  times[1].tv_sec = stamp;
  times[1].tv_nsec = 0;
  return futimens(fd, times) == 0;
}
