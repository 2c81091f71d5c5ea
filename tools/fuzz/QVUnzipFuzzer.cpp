// Feeds arbitrary bytes to QVUnzip as an archive file and checks what it promises: nothing
// outside its folder is made, changed or removed (the folder sits two levels inside a sentinel
// folder holding files of the names a climbing entry would reach, compared after every input),
// and its answer agrees with what it wrote: 1 only when every entry of the archive could be read
// whole, every name is one that stays inside the folder, and the folder holds exactly the
// entries' files, flattened, with their data (a later entry of the same name replacing an
// earlier one); 0 with nothing in the folder but plain files.
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <unzip.h>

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
// the root or a drive, and none of its parts may be empty (but a folder entry's last), ".",
// ".." or hold a control character.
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
    if ((part.empty() && !last) || part == "." || part == "..") return false;
    part.clear();
  }
  return true;
}

std::string FlatName(const std::string& name) {
  const size_t last = name.find_last_of("/\\");
  return last == std::string::npos ? name : name.substr(last + 1);
}

// What a whole unpacking must have written: flattened name -> data. False, with the reason, when
// some entry cannot be read whole or names a place outside the folder.
bool ExpectedFiles(std::map<std::string, std::string>& files, std::string& why) {
  unzFile zip = unzOpen64(g_archive.c_str());
  if (!zip) return (why = "the archive does not open"), false;
  bool ok = unzGoToFirstFile(zip) == UNZ_OK;
  if (!ok) why = "no first entry";
  for (int more = UNZ_OK; ok && more == UNZ_OK; more = unzGoToNextFile(zip)) {
    unz_file_info64 info;
    char name[300] = {};
    char comment[256];
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, comment, sizeof comment) != UNZ_OK ||
        info.size_filename != std::string(name).size()) {
      why = "an entry's information cannot be read whole";
      ok = false;
      break;
    }
    if (!StaysInside(name)) {
      why = std::string("the entry name \"") + name + "\" leaves the folder";
      ok = false;
      break;
    }
    if (Separates(name[info.size_filename - 1])) continue;
    std::string data;
    char buffer[4096];
    int read = unzOpenCurrentFile(zip) == UNZ_OK ? 1 : -1;
    while (read > 0 && (read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) data.append(buffer, read);
    if (unzCloseCurrentFile(zip) != UNZ_OK || read < 0) {
      why = std::string("the data of \"") + name + "\" cannot be read";
      ok = false;
      break;
    }
    files[FlatName(name)] = data;
  }
  unzClose(zip);
  return ok;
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
  std::map<std::string, std::string> expected;
  std::string why;
  if (!ExpectedFiles(expected, why)) Fault("QVUnzip answered 1, but " + why);
  if (written != expected) Fault("QVUnzip answered 1, but the folder does not hold the archive's files");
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
