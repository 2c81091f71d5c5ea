// Feeds arbitrary bytes to QVUnzip as an archive file and checks what it promises: nothing
// outside its folder is made, changed or removed (the folder sits two levels inside a sentinel
// folder holding files of the names a climbing entry would reach, compared after every input),
// and its answer agrees with what it wrote. 1 only when the central directory, walked to its
// end, holds only stored or deflated, unencrypted entries whose names stay inside the folder,
// no two of which flatten to one name and no folder entry of which states data, the end record
// counts exactly the records of the directory it describes, and the folder holds exactly the
// entries' files, flattened, each with the size and the CRC-32 (computed here) that the directory
// states and with the data minizip reads; 0 with nothing in the folder but plain files.
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include <unzip.h>
#include <zlib.h>

#include "companion/Quorvel1.h"
#include "tests/support/FileText.h"
#include "tests/support/TreeSnapshot.h"
#include "tools/fuzz/FuzzWorkFolder.h"

namespace fs = std::filesystem;

namespace {

std::string g_archive;
std::string g_sentinel;
std::string g_folder;
std::map<std::string, std::string> g_sentinelBefore;

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "QVUnzipFuzzer: %s\n", what.c_str());
  std::abort();
}

bool Separates(char c) { return c == '/' || c == '\\'; }

// The fuzzer's own reading of the rule, kept apart from the library's: a name may not start at
// the root or a drive, hold a control character or a ".." part, nor end in "." (empty and "."
// parts before the last name the folder they stand in; a folder entry's last part is empty).
bool StaysInside(const std::string& name) {
  if (name.empty() || Separates(name[0])) return false;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  std::string part;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !Separates(name[i])) {
      const unsigned char c = static_cast<unsigned char>(name[i]);
      if (c < 0x20 || c == 0x7f) return false;
      part += name[i];
      continue;
    }
    const bool last = i == name.size();
    if (part == ".." || (last && part == ".")) return false;
    part.clear();
  }
  return true;
}

std::string FlatName(const std::string& name) {
  const size_t last = name.find_last_of("/\\");
  return last == std::string::npos ? name : name.substr(last + 1);
}

unsigned Little(const std::string& bytes, size_t at, int length) {
  unsigned value = 0;
  for (int i = length - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The uncompressed size the record states: minizip's, or the Zip64 extra field's (id 1) where
// minizip leaves the 0xFFFFFFFF that marks it; false when that field is missing or short.
bool StatedSize(const unz_file_info64& info, const std::string& extra, uint64_t& size) {
  size = info.uncompressed_size;
  if (size != 0xffffffff) return true;
  for (size_t at = 0; at + 4 <= extra.size(); at += 4 + Little(extra, at + 2, 2)) {
    if (Little(extra, at, 2) != 1) continue;
    if (Little(extra, at + 2, 2) < 8 || at + 12 > extra.size()) return false;
    size = Little(extra, at + 4, 4) | static_cast<uint64_t>(Little(extra, at + 8, 4)) << 32;
    return true;
  }
  return false;
}

// What the central directory states of a file entry, with the data minizip reads for it.
struct Stated {
  uint64_t size = 0;
  uint32_t crc = 0;
  std::string data;
};

uint32_t Crc32(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The fuzzer's own reading of the end record (the last one within reach of the longest comment
// from the file's end): whether the directory it describes holds exactly as many entry records
// as it counts. An archive that may have a zip64 end record (a locator's signature near its end)
// is not judged here.
bool EndRecordCountsItsDirectory(std::string& why) {
  const std::string bytes = ReadFileText(g_archive);
  const size_t reach = 0xffff + 22;
  const size_t searchFrom = bytes.size() > reach ? bytes.size() - reach : 0;
  if (bytes.find(std::string("PK\x06\x07", 4), searchFrom) != std::string::npos) return true;
  const size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos || end < searchFrom) return (why = "no end record"), false;
  // minizip takes an end record cut short by the file's end, with made-up values for the fields
  // that are missing; such a record is not judged here either.
  if (end + 22 > bytes.size()) return true;
  const unsigned counted = Little(bytes, end + 10, 2);
  const uint64_t size = Little(bytes, end + 12, 4), offset = Little(bytes, end + 16, 4);
  if (offset + size > end) return (why = "the directory overlaps its end record"), false;
  size_t at = end - size;
  unsigned records = 0;
  while (at + 46 <= end && bytes.compare(at, 4, std::string("PK\x01\x02", 4)) == 0) {
    ++records;
    at += 46 + Little(bytes, at + 28, 2) + Little(bytes, at + 30, 2) + Little(bytes, at + 32, 2);
  }
  if (records == counted) return true;
  why = "the end record counts " + std::to_string(counted) + " entries, the directory holds " +
        std::to_string(records);
  return false;
}

// The archive as minizip can read it: minizip looks for the end record only in the file's last
// 64 KiB, which a long archive comment may put it before; then the archive is read from a copy
// cut just after its last end record.
std::string ReadableByMinizip() {
  const std::string bytes = ReadFileText(g_archive);
  const size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos || end + 22 > bytes.size() || bytes.size() - end <= 0xffff) return g_archive;
  const std::string cut = g_archive + ".cut";
  if (!WriteFileText(cut, bytes.substr(0, end + 22))) std::abort();
  return cut;
}

// What a whole unpacking must have written, by the directory: flattened name -> what it states.
// False, with the reason, when some entry cannot be read whole, is of a kind the unpacker may not
// take, names a place outside the folder, or when the walk ends anywhere but at the list's end.
bool ExpectedFiles(std::map<std::string, Stated>& files, std::string& why) {
  unzFile zip = unzOpen64(ReadableByMinizip().c_str());
  if (!zip) return (why = "the archive does not open"), false;
  int step = unzGoToFirstFile(zip);
  if (step != UNZ_OK) why = "no first entry";
  for (; step == UNZ_OK; step = unzGoToNextFile(zip)) {
    unz_file_info64 info;
    std::string name(0x10000, '\0'), extra(0x10000, '\0'), comment(0x10000, '\0');
    uint64_t size = 0;
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), name.size(), extra.data(), extra.size(), comment.data(),
                                comment.size()) != UNZ_OK ||
        info.size_filename != std::strlen(name.c_str()) ||
        !StatedSize(info, extra.substr(0, info.size_file_extra), size)) {
      why = "an entry's information cannot be read whole";
      break;
    }
    name.resize(info.size_filename);
    if ((info.compression_method != 0 && info.compression_method != Z_DEFLATED) || (info.flag & 1) != 0) {
      why = "the entry \"" + name + "\" is encrypted or of method " +
            std::to_string(info.compression_method);
      break;
    }
    if (!StaysInside(name)) {
      why = "the entry name \"" + name + "\" leaves the folder";
      break;
    }
    if (Separates(name[info.size_filename - 1])) {
      if (size == 0 && info.crc == 0 && (info.compression_method != 0 || info.compressed_size == 0)) continue;
      why = "the folder entry \"" + name + "\" states data";
      break;
    }
    if (files.count(FlatName(name)) != 0) {
      why = "two entries write " + FlatName(name);
      break;
    }
    Stated stated{size, static_cast<uint32_t>(info.crc), {}};
    char buffer[4096];
    int read = unzOpenCurrentFile(zip) == UNZ_OK ? 1 : -1;
    while (read > 0 && (read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) stated.data.append(buffer, read);
    if (unzCloseCurrentFile(zip) != UNZ_OK || read < 0) {
      why = "the data of \"" + name + "\" cannot be read";
      break;
    }
    files[FlatName(name)] = stated;
  }
  unzClose(zip);
  if (step != UNZ_END_OF_LIST_OF_FILE) {
    if (why.empty()) why = "the directory's walk ends with " + std::to_string(step) + ", not at its end";
    return false;
  }
  return EndRecordCountsItsDirectory(why);
}

void CheckAnswer(int answer) {
  std::map<std::string, std::string> written;
  for (const fs::directory_entry& entry : fs::directory_iterator(g_folder)) {
    struct stat st;
    if (lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      Fault("the folder holds something other than a plain file: " + entry.path().string());
    written[entry.path().filename().string()] = ReadFileText(entry.path());
  }
  if (answer == 0) return;
  if (answer != 1) Fault("QVUnzip answered " + std::to_string(answer));
  std::map<std::string, Stated> expected;
  std::string why;
  if (!ExpectedFiles(expected, why)) Fault("QVUnzip answered 1, but " + why);
  if (written.size() != expected.size())
    Fault("QVUnzip answered 1, but wrote " + std::to_string(written.size()) + " files for the directory's " +
          std::to_string(expected.size()));
  for (const auto& [name, stated] : expected) {
    const auto file = written.find(name);
    if (file == written.end()) Fault("QVUnzip answered 1, but did not write " + name);
    if (file->second.size() != stated.size || Crc32(file->second) != stated.crc)
      Fault("QVUnzip answered 1, but " + name + " has not the size and CRC-32 the directory states");
    if (file->second != stated.data) Fault("QVUnzip answered 1, but " + name + " differs from its entry's data");
  }
}

void EmptyFolder() {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(g_folder, error)) fs::remove_all(entry.path(), error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& work = fuzz_work::Make("qvunzip-fuzz");
  g_archive = work + "/input.zip";
  g_sentinel = work + "/sentinel";
  g_folder = g_sentinel + "/up/out";
  fs::create_directories(g_folder);
  for (const char* file : {"/x", "/up/x", "/Kestavo.db", "/libQuorvel1.so"})
    if (!WriteFileText(g_sentinel + file, "sentinel")) std::abort();
  g_sentinelBefore = TreeSnapshot(g_sentinel, g_folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_work::WriteInput(g_archive, data, size)) std::abort();
  QVHandle handle = QVInit();
  if (!handle) std::abort();
  const int answer = QVUnzip(handle, g_archive.c_str(), g_folder.c_str());
  QVDone(handle);
  if (TreeSnapshot(g_sentinel, g_folder) != g_sentinelBefore) Fault("something outside the folder changed");
  CheckAnswer(answer);
  EmptyFolder();
  return 0;
}
