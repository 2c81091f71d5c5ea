// ZipUnpacker itself: the walk over the entries, what it reads of them, and unpacking with the
// folders kept.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "companion/ZipUnpacker.h"
#include "tests/support/FileText.h"
#include "tests/support/TempFolder.h"
#include "tests/companion/ZipBuilder.h"

namespace {

using Names = std::vector<std::string>;

// Each test gets a fresh temporary folder, and every archive is built into it with WriteZip, so
// the tests decide every byte the unpacker reads.
class ZipUnpackerTest : public ::testing::Test {
 protected:
  // Every path below is built from the temporary folder, so a folder that could not be made stops
  // the test here instead of in some later step.
  void SetUp() override { ASSERT_FALSE(temp_.Path().empty()); }

  // The default name update.zip matters: the default-folder tests expect the unpacker to cut the
  // extension, giving temp/update. EXPECT is used rather than ASSERT because ASSERT cannot be used
  // in a function that returns a value; a failed write is still reported.
  std::string MakeZip(const std::vector<ZipEntrySpec>& entries, const std::string& name = "update.zip") {
    const std::string path = temp_ / name;
    EXPECT_TRUE(WriteZip(path, entries));
    return path;
  }

  std::string CurrentName(ZipUnpacker& unpacker) {
    ZipEntryInfo info;
    return unpacker.ReadEntryInfo(&info) ? info.name : "<none>";
  }

  TempFolder temp_;
};

// With no archive open, every call answers 0, including Close, and the default folder is the empty
// string. Passing null extensions and a real folder shows that the zero comes from the missing
// archive, not from the arguments.
TEST_F(ZipUnpackerTest, WithoutArchiveEverythingAnswersZero) {
  ZipUnpacker unpacker;
  ZipEntryInfo info;
  EXPECT_EQ(unpacker.Close(), 0);
  EXPECT_EQ(unpacker.CountEntries(), 0u);
  EXPECT_EQ(unpacker.FirstEntry(nullptr), 0);
  EXPECT_EQ(unpacker.NextEntry(nullptr), 0);
  EXPECT_EQ(unpacker.ReadEntryInfo(&info), 0);
  EXPECT_EQ(unpacker.ExtractEntry(temp_.Path().c_str(), true), 0);
  EXPECT_EQ(unpacker.ExtractAll(temp_.Path().c_str(), true), 0);
  EXPECT_STREQ(unpacker.DefaultFolder(), "");
}

// Opening through the constructor lets CountEntries answer at once. The default folder is the
// archive path without its extension, so update.zip becomes temp/update. Close answers 1 when it
// shuts the archive and 0 the second time, when nothing is open.
TEST_F(ZipUnpackerTest, OpenSetsTheDefaultFolderAndCloseAnswersOne) {
  const std::string zip = MakeZip({{.name = "a.kvo", .data = "a"}, {.name = "b.kvo", .data = "b"}});
  ZipUnpacker unpacker(zip.c_str());
  EXPECT_EQ(unpacker.CountEntries(), 2u);
  EXPECT_EQ(unpacker.DefaultFolder(), temp_ / "update");
  EXPECT_EQ(unpacker.Close(), 1);
  EXPECT_EQ(unpacker.Close(), 0);
}

// The path "update" has no dot, so nothing is cut and the default folder is the archive path
// itself.
TEST_F(ZipUnpackerTest, PathWithoutDotIsItsOwnDefaultFolder) {
  const std::string zip = MakeZip({{.name = "a.kvo", .data = "a"}}, "update");
  ZipUnpacker unpacker;
  ASSERT_EQ(unpacker.Open(zip.c_str()), 1);
  EXPECT_EQ(unpacker.DefaultFolder(), zip);
}

// A text file and a null path both fail Open, and a failed Open leaves no entries to count.
TEST_F(ZipUnpackerTest, OpenOfANonArchiveAnswersZero) {
  const std::string path = temp_ / "not.zip";
  ASSERT_TRUE(WriteFileText(path, "no archive"));
  ZipUnpacker unpacker;
  EXPECT_EQ(unpacker.Open(path.c_str()), 0);
  EXPECT_EQ(unpacker.Open(nullptr), 0);
  EXPECT_EQ(unpacker.CountEntries(), 0u);
}

// Per these cases, "data/food.KVO" matches "kvo" whatever the case, while the bare name "kvo" and
// "more.kvo.bak" do not. Names come back with forward slashes turned into backslashes.
TEST_F(ZipUnpackerTest, EntriesAreFoundByExtensionWithoutRegardToCase) {
  const std::string zip = MakeZip({{.name = "readme.txt", .data = "r"},
                                   {.name = "data/food.KVO", .data = "f"},
                                   {.name = "kvo", .data = "n"},
                                   {.name = "more.kvo.bak", .data = "b"},
                                   {.name = "more.kvo", .data = "m"}});
  ZipUnpacker unpacker(zip.c_str());
  ASSERT_EQ(unpacker.FirstEntry("kvo"), 1);
  EXPECT_EQ(CurrentName(unpacker), "data\\food.KVO");
  ASSERT_EQ(unpacker.NextEntry("kvo"), 1);
  EXPECT_EQ(CurrentName(unpacker), "more.kvo");
  EXPECT_EQ(unpacker.NextEntry("kvo"), 0);
  // FirstEntry starts again with a new extension, whatever the earlier walk reached. No entry ends
  // in zip, so it answers 0.
  ASSERT_EQ(unpacker.FirstEntry("TXT"), 1);
  EXPECT_EQ(CurrentName(unpacker), "readme.txt");
  EXPECT_EQ(unpacker.FirstEntry("zip"), 0);
}

// An empty extension on FirstEntry and a null one on NextEntry both mean no filter. The folder
// entry "two/" is therefore visited too, in archive order.
TEST_F(ZipUnpackerTest, WalkWithoutExtensionVisitsEveryEntryInOrder) {
  const std::string zip = MakeZip({{.name = "one"}, {.name = "two/"}, {.name = "three"}});
  ZipUnpacker unpacker(zip.c_str());
  Names seen;
  for (int more = unpacker.FirstEntry(""); more; more = unpacker.NextEntry(nullptr)) seen.push_back(CurrentName(unpacker));
  EXPECT_EQ(seen, (Names{"one", "two\\", "three"}));
}

// Checks each field ReadEntryInfo fills, for a deflated file and for a stored folder entry. The
// leap-day time checks that the DOS date comes back unchanged.
TEST_F(ZipUnpackerTest, EntryInfoCarriesWhatTheArchiveStates) {
  const uint32_t when = DosDateTime(2024, 2, 29, 23, 59, 58);
  const std::string zip = MakeZip({{.name = "data/food.kvo", .data = "kvo kvo kvo kvo", .dosDateTime = when, .comment = "food"},
                                   {.name = "data/sub/", .stored = true}});
  ZipUnpacker unpacker(zip.c_str());
  ASSERT_EQ(unpacker.FirstEntry(nullptr), 1);
  ZipEntryInfo info;
  // Info is filled with a byte pattern first, so any field ReadEntryInfo leaves unset keeps that
  // pattern and fails its check, instead of passing on zeros.
  std::memset(&info, 0x55, sizeof info);
  ASSERT_EQ(unpacker.ReadEntryInfo(&info), 1);
  EXPECT_STREQ(info.name, "data\\food.kvo");
  EXPECT_STREQ(info.comment, "food");
  EXPECT_EQ(info.dosDateTime, when);
  // In the zip format, method 8 is deflate and 0 is stored. The data "kvo kvo kvo kvo" is 15
  // bytes.
  EXPECT_EQ(info.compressionMethod, 8u);
  EXPECT_EQ(info.uncompressedSize, 15u);
  EXPECT_GT(info.compressedSize, 0u);
  EXPECT_NE(info.crc, 0u);
  EXPECT_EQ(info.isFolder, 0);
  ASSERT_EQ(unpacker.NextEntry(nullptr), 1);
  ASSERT_EQ(unpacker.ReadEntryInfo(&info), 1);
  EXPECT_STREQ(info.name, "data\\sub\\");
  // The trailing slash of "data/sub/" is what makes this entry a folder.
  EXPECT_EQ(info.isFolder, 1);
  EXPECT_EQ(info.compressionMethod, 0u);
}

// A 300-byte name comes back cut to 260 characters and terminated. ExtractEntry on that entry then
// answers 0 and writes nothing into out, rather than writing a file under the cut name.
TEST_F(ZipUnpackerTest, NameLongerThanTheBufferIsCutAndTerminated) {
  const std::string zip = MakeZip({{.name = std::string(300, 'n'), .data = "x"}});
  ZipUnpacker unpacker(zip.c_str());
  ASSERT_EQ(unpacker.FirstEntry(nullptr), 1);
  ZipEntryInfo info;
  ASSERT_EQ(unpacker.ReadEntryInfo(&info), 1);
  EXPECT_EQ(std::strlen(info.name), 260u);
  EXPECT_EQ(unpacker.ExtractEntry((temp_ / "out").c_str(), true), 0);
  EXPECT_TRUE(ListFolder(temp_ / "out").empty());
}

TEST_F(ZipUnpackerTest, NullFolderMeansTheDefaultFolder) {
  const std::string zip = MakeZip({{.name = "data/food.kvo", .data = "f"}});
  ZipUnpacker unpacker(zip.c_str());
  ASSERT_EQ(unpacker.FirstEntry(nullptr), 1);
  EXPECT_EQ(unpacker.ExtractEntry(nullptr, true), 1);
  EXPECT_EQ(ReadFileText(temp_ / "update/food.kvo"), "f");
}

// Without flatten: the folders are kept, empty and "." parts name the folder they stand in, and
// two entries of one file refuse the archive before anything is written.
struct KeptTreeCase {
  const char* caseName;
  std::vector<ZipEntrySpec> entries;
  // What UnpackArchive must answer: 1 when unpacked, 0 when the archive is refused.
  int answer;
  std::vector<std::pair<std::string, std::string>> files;  // path inside the folder, contents
};

// Lets gtest print a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const KeptTreeCase& c, std::ostream* os) { *os << c.caseName; }

class ZipUnpackerKeptTreeTest : public ZipUnpackerTest, public ::testing::WithParamInterface<KeptTreeCase> {};

// flatten is false, so the tree is kept. For a refused case out must stay empty, which checks that
// the first of two entries naming one file was not written before the second was seen.
TEST_P(ZipUnpackerKeptTreeTest, UnpacksWithItsFolders) {
  const std::string zip = MakeZip(GetParam().entries);
  const std::string out = temp_ / "out";
  ZipUnpacker unpacker;
  EXPECT_EQ(unpacker.UnpackArchive(zip.c_str(), out.c_str(), false), GetParam().answer);
  // On success, data must be the only top-level entry of out; on refusal, out must be empty.
  EXPECT_EQ(ListFolder(out), GetParam().files.empty() ? Names{} : Names{"data"});
  for (const auto& [path, contents] : GetParam().files) EXPECT_EQ(ReadFileText(out + "/" + path), contents);
}

// "./data/./sub\\\\x.txt" is, after C++ escapes, a name with two backslashes in a row, and it must
// still land at data/sub/x.txt. The last argument names each test after its caseName.
INSTANTIATE_TEST_SUITE_P(
    Trees, ZipUnpackerKeptTreeTest,
    ::testing::Values(
        KeptTreeCase{"FoldersKept",
                     {{.name = "data/"}, {.name = "data/food.kvo", .data = "f"}, {.name = "data\\sub\\x.txt", .data = "x"}},
                     1,
                     {{"data/food.kvo", "f"}, {"data/sub/x.txt", "x"}}},
        KeptTreeCase{"EmptyAndDotParts",
                     {{.name = "data//food.kvo", .data = "f"}, {.name = "./data/./sub\\\\x.txt", .data = "x"}},
                     1,
                     {{"data/food.kvo", "f"}, {"data/sub/x.txt", "x"}}},
        KeptTreeCase{"OneFileBySlashAndBackslash",
                     {{.name = "data/food.kvo", .data = "1"}, {.name = "data\\food.kvo", .data = "2"}},
                     0,
                     {}},
        KeptTreeCase{"OneFileByDotPart",
                     {{.name = "data/food.kvo", .data = "1"}, {.name = "data/./food.kvo", .data = "2"}},
                     0,
                     {}}),
    [](const auto& info) { return std::string(info.param.caseName); });

// An entry name that makes the whole archive be refused.
struct KeptFolderCase {
  const char* caseName;
  std::string entryName;
};

void PrintTo(const KeptFolderCase& c, std::ostream* os) { *os << c.caseName; }

class ZipUnpackerKeptFolderTest : public ZipUnpackerTest, public ::testing::WithParamInterface<KeptFolderCase> {};

// The temporary folder must list only out and update.zip, so a file written beside out through
// ".." also fails the test, not only a file inside out.
TEST_P(ZipUnpackerKeptFolderTest, UnsafePartIsRefused) {
  const std::string zip = MakeZip({{.name = GetParam().entryName, .data = "payload"}});
  const std::string out = temp_ / "out";
  ZipUnpacker unpacker;
  EXPECT_EQ(unpacker.UnpackArchive(zip.c_str(), out.c_str(), false), 0);
  EXPECT_TRUE(ListFolder(out).empty());
  EXPECT_EQ(ListFolder(temp_.Path()), (Names{"out", "update.zip"}));
}

INSTANTIATE_TEST_SUITE_P(Names, ZipUnpackerKeptFolderTest,
                         ::testing::Values(KeptFolderCase{"ParentSlash", "../evil.kvo"},
                                           KeptFolderCase{"ParentInside", "data/../../evil.kvo"},
                                           KeptFolderCase{"ParentBackslash", "data\\..\\..\\evil.kvo"},
                                           KeptFolderCase{"Absolute", "/tmp/evil.kvo"},
                                           KeptFolderCase{"EndsInDot", "data/."},
                                           KeptFolderCase{"ControlInFolder", "da\x02ta/evil.kvo"}),
                         [](const auto& info) { return std::string(info.param.caseName); });

// out/data is a symbolic link to outside. An entry under data/ must not be written through it, so
// UnpackArchive answers 0 and outside stays empty.
TEST_F(ZipUnpackerTest, WithoutFlattenALinkedFolderIsNotFollowed) {
  const std::string outside = temp_ / "outside";
  const std::string out = temp_ / "out";
  ASSERT_EQ(mkdir(outside.c_str(), 0777), 0);
  ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
  ASSERT_EQ(symlink(outside.c_str(), (out + "/data").c_str()), 0);
  const std::string zip = MakeZip({{.name = "data/sub/evil.kvo", .data = "payload"}});
  ZipUnpacker unpacker;
  EXPECT_EQ(unpacker.UnpackArchive(zip.c_str(), out.c_str(), false), 0);
  EXPECT_TRUE(ListFolder(outside).empty());
}

// MakeFolderPath makes each missing level (a, a/b, a/b/c), answers 1 again when the path already
// exists, and answers 0 for empty or null. MakeParentFolders makes only the folders above the last
// part, so it makes p/q but not file.kvo. A bare name has no folder part and answers 0.
TEST_F(ZipUnpackerTest, MakeFolderPathMakesEveryMissingFolder) {
  const std::string deep = temp_ / "a/b/c";
  EXPECT_EQ(ZipUnpacker::MakeFolderPath(deep.c_str()), 1);
  struct stat st;
  ASSERT_EQ(stat(deep.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(ZipUnpacker::MakeFolderPath(deep.c_str()), 1);
  EXPECT_EQ(ZipUnpacker::MakeFolderPath(""), 0);
  EXPECT_EQ(ZipUnpacker::MakeFolderPath(nullptr), 0);
  EXPECT_EQ(ZipUnpacker::MakeParentFolders((temp_ / "p/q/file.kvo").c_str()), 1);
  EXPECT_EQ(ListFolder(temp_ / "p"), Names{"q"});
  EXPECT_EQ(ZipUnpacker::MakeParentFolders("file.kvo"), 0);
}

// TZ is set to UTC so that the DOS time 2001-09-09 01:46:40 maps to exactly 1000000000 seconds.
// The access time set beforehand to 1500000000 must survive the stamp. A missing file answers 0.
TEST_F(ZipUnpackerTest, StampFileTimeKeepsTheAccessTime) {
  setenv("TZ", "UTC0", 1);
  tzset();
  const std::string file = temp_ / "stamped.kvo";
  ASSERT_TRUE(WriteFileText(file, "x"));
  struct timespec times[2] = {{1500000000, 0}, {1500000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_EQ(ZipUnpacker::StampFileTime(file.c_str(), DosDateTime(2001, 9, 9, 1, 46, 40)), 1);
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1000000000);
  EXPECT_EQ(st.st_atime, 1500000000);
  EXPECT_EQ(ZipUnpacker::StampFileTime((temp_ / "missing").c_str(), 0), 0);
}

}  // namespace
