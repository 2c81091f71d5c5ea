// The unpacking exports, through the shared library as the program calls them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "companion/Quorvel1.h"
#include "tests/support/FileText.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TreeSnapshot.h"
#include "tests/companion/ZipBuilder.h"

namespace {

using Names = std::vector<std::string>;

// Text of the given number of lines, as an update's table data file might run.
std::string Rows(int count) {
  // Each row adds three CRLF-terminated lines after the single header line, so Rows(1) ends with
  // "col_val_int: 0" framed by row_start and row_end. The text grows linearly with the count,
  // giving compressible data of a chosen size.
  std::string text = "kvo_1_0:\r\n";
  for (int i = 0; i < count; ++i) text += "row_start:\r\ncol_val_int: " + std::to_string(i) + "\r\nrow_end:\r\n";
  return text;
}

// Gives each test a fresh temporary folder, an existing out folder to unpack into, and a handle
// from QVInit that TearDown releases with QVDone. Members are initialised in declaration order, so
// temp_ must stay declared before out_ and zip_, which are built from its path.
class QVUnzipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp ends the test before its body runs, so no body touches a folder or
    // handle that failed to appear.
    ASSERT_FALSE(temp_.Path().empty());
    ASSERT_EQ(mkdir(out_.c_str(), 0777), 0);
    ASSERT_NE(handle_, nullptr);
  }
  void TearDown() override { QVDone(handle_); }

  // Writes the entries as the archive at zip_, replacing any earlier one, then unpacks it into
  // out_ and returns QVUnzip's answer. A failed write is only an EXPECT, so QVUnzip still runs on
  // whatever file is there.
  int Unzip(const std::vector<ZipEntrySpec>& entries) {
    EXPECT_TRUE(WriteZip(zip_, entries));
    return QVUnzip(handle_, zip_.c_str(), out_.c_str());
  }

  TempFolder temp_;
  const std::string out_ = temp_ / "out";
  const std::string zip_ = temp_ / "kvoupdate.zip";
  // Made when the fixture is constructed, before SetUp checks it; TearDown passes it to QVDone
  // whatever the test did.
  QVHandle handle_ = QVInit();
};

TEST_F(QVUnzipTest, FlattensFoldersAndWritesNothingForFolderEntries) {
  // The folder entry "data/" carries no data and yields nothing, and the file inside it lands
  // directly in out_ without its folder part.
  EXPECT_EQ(Unzip({{.name = "data/"}, {.name = "data/food.kvo", .data = "kvo_1_0:\r\n"}}), 1);
  EXPECT_EQ(ListFolder(out_), Names{"food.kvo"});
  EXPECT_EQ(ReadFileText(out_ + "/food.kvo"), "kvo_1_0:\r\n");
}

// Linux tells names apart by case: so does the unpacker.
TEST_F(QVUnzipTest, NamesThatDifferInCaseAloneAreTwoFiles) {
  // The second name uses a backslash as its separator; both folder parts are dropped, leaving
  // FOOD.kvo and food.kvo side by side.
  EXPECT_EQ(Unzip({{.name = "a/food.kvo", .data = "lower"}, {.name = "b\\FOOD.kvo", .data = "upper"}}), 1);
  EXPECT_EQ(ListFolder(out_), (Names{"FOOD.kvo", "food.kvo"}));
  EXPECT_EQ(ReadFileText(out_ + "/food.kvo"), "lower");
}

TEST_F(QVUnzipTest, StoredAndEmptyEntriesUnpack) {
  // plain.txt is written with method 0, so its bytes sit unchanged in the archive; empty.txt has
  // no data, so WriteEntry closes it without any write call.
  EXPECT_EQ(Unzip({{.name = "plain.txt", .data = "as is", .stored = true}, {.name = "empty.txt"}}), 1);
  EXPECT_EQ(ReadFileText(out_ + "/plain.txt"), "as is");
  EXPECT_EQ(ReadFileText(out_ + "/empty.txt"), "");
}

TEST_F(QVUnzipTest, EmptyArchiveAnswersZeroAndWritesNothing) {
  // Unpacking an empty archive into a folder that does not exist must not make that folder, as the
  // access check below shows.
  const std::string missingFolder = temp_ / "not-made";
  ASSERT_TRUE(WriteZip(zip_, {}));
  EXPECT_EQ(QVUnzip(handle_, zip_.c_str(), out_.c_str()), 0);
  EXPECT_EQ(QVUnzip(handle_, zip_.c_str(), missingFolder.c_str()), 0);
  EXPECT_TRUE(ListFolder(out_).empty());
  EXPECT_EQ(access(missingFolder.c_str(), F_OK), -1);
}

TEST_F(QVUnzipTest, NonZipFileAnswersZeroAndWritesNothing) {
  // The text begins with the four-byte local header signature, so a check of the first bytes alone
  // would take it for an archive. The calls after it cover a path that does not exist and a null
  // path.
  ASSERT_TRUE(WriteFileText(zip_, "PK\x03\x04 is how it starts, but this is no archive"));
  EXPECT_EQ(QVUnzip(handle_, zip_.c_str(), out_.c_str()), 0);
  const std::string missing = temp_ / "missing.zip";
  EXPECT_EQ(QVUnzip(handle_, missing.c_str(), out_.c_str()), 0);
  EXPECT_EQ(QVUnzip(handle_, nullptr, out_.c_str()), 0);
  EXPECT_TRUE(ListFolder(out_).empty());
}

TEST_F(QVUnzipTest, NullFolderAnswersZero) {
  ASSERT_TRUE(WriteZip(zip_, {{.name = "food.kvo", .data = "x"}}));
  // A null folder and an empty string are both refused with 0.
  EXPECT_EQ(QVUnzip(handle_, zip_.c_str(), nullptr), 0);
  EXPECT_EQ(QVUnzip(handle_, zip_.c_str(), ""), 0);
}

TEST_F(QVUnzipTest, HandleServesASecondArchive) {
  EXPECT_EQ(Unzip({{.name = "first.kvo", .data = "1"}}), 1);
  const std::string second = temp_ / "second.zip";
  ASSERT_TRUE(WriteZip(second, {{.name = "second.kvo", .data = "2"}}));
  // The handle keeps working after a successful call; out_ is not emptied between calls, so both
  // files are expected there.
  EXPECT_EQ(QVUnzip(handle_, second.c_str(), out_.c_str()), 1);
  EXPECT_EQ(ListFolder(out_), (Names{"first.kvo", "second.kvo"}));
  EXPECT_EQ(ReadFileText(out_ + "/second.kvo"), "2");
}

TEST_F(QVUnzipTest, ArchiveIsClosedWhenTheCallReturns) {
  EXPECT_EQ(Unzip({{.name = "food.kvo", .data = "x"}}), 1);
  // Closed, the archive can be replaced and unpacked again through the same handle.
  ASSERT_EQ(unlink(zip_.c_str()), 0);
  // The rewritten archive has the same entry name with new data, so the existing food.kvo in out_
  // is replaced and reads y.
  EXPECT_EQ(Unzip({{.name = "food.kvo", .data = "y"}}), 1);
  EXPECT_EQ(ReadFileText(out_ + "/food.kvo"), "y");
}

TEST_F(QVUnzipTest, EntryTimeIsTheFilesLastWriteTimeInLocalTime) {
  // TZ changes for the whole process, and tzset makes the C library reread it. The expected times
  // below put the zone two hours ahead of UTC for the June entry and one hour for the January one,
  // so both offsets are checked.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  // DosDateTime(2023, 6, 15, 14, 30, 20) packs the date as (43 << 9) | (6 << 5) | 15 = 22223 in
  // the high half and the time as (14 << 11) | (30 << 5) | 10 = 29642 in the low half. Seconds are
  // stored halved, so only even seconds such as 20 survive exactly.
  EXPECT_EQ(Unzip({{.name = "summer.kvo", .data = "s", .dosDateTime = DosDateTime(2023, 6, 15, 14, 30, 20)},
                   {.name = "winter.kvo", .data = "w", .dosDateTime = DosDateTime(2023, 1, 10, 8, 0, 0)}}),
            1);
  struct stat summer, winter;
  ASSERT_EQ(stat((out_ + "/summer.kvo").c_str(), &summer), 0);
  ASSERT_EQ(stat((out_ + "/winter.kvo").c_str(), &winter), 0);
  EXPECT_EQ(summer.st_mtime, 1686832220);  // 2023-06-15 12:30:20 UTC
  EXPECT_EQ(winter.st_mtime, 1673334000);  // 2023-01-10 07:00:00 UTC
}

TEST_F(QVUnzipTest, ExistingFolderEndingInSlashWorks) {
  ASSERT_TRUE(WriteZip(zip_, {{.name = "food.kvo", .data = "x"}}));
  // A trailing slash on a folder that already exists is accepted, and the file is written inside
  // it.
  EXPECT_EQ(QVUnzip(handle_, zip_.c_str(), (out_ + "/").c_str()), 1);
  EXPECT_EQ(ListFolder(out_), Names{"food.kvo"});
}

TEST_F(QVUnzipTest, MissingFolderIsMade) {
  // Two levels below out_ are missing; the call makes both and writes the file into the deepest.
  const std::string deep = out_ + "/update/today";
  ASSERT_TRUE(WriteZip(zip_, {{.name = "food.kvo", .data = "x"}}));
  EXPECT_EQ(QVUnzip(handle_, zip_.c_str(), deep.c_str()), 1);
  EXPECT_EQ(ListFolder(deep), Names{"food.kvo"});
}

TEST_F(QVUnzipTest, MissingFolderEndingInSlashIsMadeButAnswersZero) {
  const std::string made = out_ + "/new";
  ASSERT_TRUE(WriteZip(zip_, {{.name = "food.kvo", .data = "x"}}));
  // Unlike the case without a slash, the folder is made but the call answers 0 and leaves it
  // empty.
  EXPECT_EQ(QVUnzip(handle_, zip_.c_str(), (made + "/").c_str()), 0);
  EXPECT_TRUE(ListFolder(made).empty());
}

TEST_F(QVUnzipTest, FileInPlaceOfTheFolderAnswersZero) {
  ASSERT_TRUE(WriteFileText(out_ + "/blocked", "a file"));
  ASSERT_TRUE(WriteZip(zip_, {{.name = "food.kvo", .data = "x"}}));
  // A regular file stands where the folder should be: the call fails and the file keeps its text.
  EXPECT_EQ(QVUnzip(handle_, zip_.c_str(), (out_ + "/blocked").c_str()), 0);
  EXPECT_EQ(ReadFileText(out_ + "/blocked"), "a file");
}

// The folder and the name as long as the system takes them: a file name of up to 255 bytes, a
// path of up to 4,095.
std::string FolderOfLength(const std::string& start, size_t length) {
  // Appends 11-byte parts (a slash and ten d's) while more than 12 bytes remain, then one last
  // part of a slash and e's that fills the rest exactly. With 20 bytes left, one d part leaves 9,
  // and the last part is a slash and 8 e's. start must be shorter than length, since the
  // subtractions are unsigned.
  std::string folder = start;
  while (length - folder.size() > 12) folder += "/" + std::string(10, 'd');
  folder += "/" + std::string(length - folder.size() - 1, 'e');
  return folder;
}

TEST_F(QVUnzipTest, AFolderAndNameOfMoreThan260CharactersUnpack) {
  // The folder is 300 bytes and the name 251 + 4 = 255 bytes, the longest single name. With the
  // slash the path is 556 bytes, past 260 yet well under 4,095.
  const std::string folder = FolderOfLength(out_, 300);
  const std::string name = std::string(251, 'n') + ".kvo";
  ASSERT_TRUE(WriteZip(zip_, {{.name = "data/" + name, .data = "x"}}));
  EXPECT_EQ(QVUnzip(handle_, zip_.c_str(), folder.c_str()), 1);
  EXPECT_EQ(ListFolder(folder), Names{name});
}

TEST_F(QVUnzipTest, APathLongerThanTheSystemTakesIsRefused) {
  // A 4,000-byte folder plus a slash and a 99-byte name makes 4,100 bytes, past the 4,095 the
  // system takes, so nothing may be written.
  const std::string folder = FolderOfLength(out_, 4000);
  ASSERT_TRUE(WriteZip(zip_, {{.name = std::string(95, 'n') + ".kvo", .data = "x"}}));
  EXPECT_EQ(QVUnzip(handle_, zip_.c_str(), folder.c_str()), 0);
  EXPECT_TRUE(ListFolder(folder).empty());
}

// Sizes marked as Zip64 in the central directory, the true ones in its extra field.
TEST_F(QVUnzipTest, SizesMarkedZip64AreReadFromTheExtraField) {
  // One entry is deflated and one stored, so both methods must take their sizes from the Zip64
  // field.
  const std::string food = Rows(20), stored = "stored as is";
  // The second's Zip64 field follows another, as Info-ZIP writes them.
  const std::string timeField("UT\x05\x00\x03\x01\x02\x03\x04", 9);
  ASSERT_TRUE(WriteZip(zip_, {{.name = "data/food.kvo", .data = food, .centralExtra = Zip64SizeExtra(food.size())},
                              {.name = "plain.txt", .data = stored, .stored = true,
                               .centralExtra = timeField + Zip64SizeExtra(stored.size())}}));
  // Run after WriteZip, this sets the 32-bit uncompressed size in every local header and central
  // record to all ones, so the true sizes exist only in the extra fields written above.
  ASSERT_TRUE(MarkSizesZip64(zip_));
  EXPECT_EQ(QVUnzip(handle_, zip_.c_str(), out_.c_str()), 1);
  EXPECT_EQ(ListFolder(out_), (Names{"food.kvo", "plain.txt"}));
  EXPECT_EQ(ReadFileText(out_ + "/food.kvo"), food);
  EXPECT_EQ(ReadFileText(out_ + "/plain.txt"), stored);
}

TEST_F(QVUnzipTest, TheLargestArchiveCommentIsTaken) {
  // 0xffff = 65,535 bytes is the longest comment the end record's 16-bit length can state, so the
  // end record lies that far before the end of the file.
  ASSERT_TRUE(WriteZip(zip_, {{.name = "food.kvo", .data = "payload"}}, std::string(0xffff, 'c')));
  EXPECT_EQ(QVUnzip(handle_, zip_.c_str(), out_.c_str()), 1);
  EXPECT_EQ(ReadFileText(out_ + "/food.kvo"), "payload");
}

// A damaged entry stops the unpack: what came before stays, nothing after it is written.
struct DamageCase {
  const char* caseName;
  // The entry placed between a sound entry before it and one after it.
  ZipEntrySpec damaged;
};

// Lets googletest print the case name instead of the raw bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.caseName; }

class QVUnzipDamageTest : public QVUnzipTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(QVUnzipDamageTest, StopsWithZero) {
  // Entries go in as before.kvo, the damaged one, then after.kvo. The result shows that unpacking
  // stopped at the damaged entry and that earlier output is kept.
  EXPECT_EQ(Unzip({{.name = "before.kvo", .data = "fine"}, GetParam().damaged, {.name = "after.kvo", .data = "fine"}}),
            0);
  EXPECT_EQ(ReadFileText(out_ + "/before.kvo"), "fine");
  EXPECT_EQ(access((out_ + "/after.kvo").c_str(), F_OK), -1);
}

// Every case sets crc, so WriteEntry writes the bytes raw and states that CRC and size. The first
// stores bytes under a CRC that does not match them. The second and third give deflate data that
// the case names call undecodable and truncated, with stated sizes of 100 and 1000 bytes.
INSTANTIATE_TEST_SUITE_P(
    Damage, QVUnzipDamageTest,
    ::testing::Values(
        DamageCase{"CrcMismatch", {.name = "bad.kvo", .data = "stored bytes", .stored = true, .crc = 0x12345678u}},
        DamageCase{"UndecodableDeflateData",
                   {.name = "bad.kvo", .data = "\xff\xff\xff\xff\xff\xff\xff\xff", .crc = 0u, .statedSize = 100u}},
        DamageCase{"TruncatedDeflateData",
                   {.name = "bad.kvo", .data = "\x4b\x4c\x4a", .crc = 0u, .statedSize = 1000u}}),
    [](const auto& info) { return std::string(info.param.caseName); });

// Honest data inflating a thousandfold is taken within the bounds on what an archive states.
TEST_F(QVUnzipTest, ArchiveInflatingFarBeyondItsSizeUnpacksWithinTheBounds) {
  // 40 << 20 is 40 MiB of zeros per entry, 80 MiB in all, from an archive under 1 MiB: a ratio
  // above 80 that the bounds must still accept.
  const uint64_t forty = 40ull << 20;
  EXPECT_EQ(Unzip({{.name = "first.bin", .zeros = forty}, {.name = "second.bin", .zeros = forty}}), 1);
  struct stat st;
  ASSERT_EQ(stat(zip_.c_str(), &st), 0);
  EXPECT_LT(st.st_size, 1 << 20);
  for (const char* name : {"/first.bin", "/second.bin"}) {
    const std::string data = ReadFileText(out_ + name);
    EXPECT_EQ(data.size(), forty);
    // find_first_not_of answering npos means every byte read back is zero.
    EXPECT_EQ(data.find_first_not_of('\0'), std::string::npos);
  }
}

// Entry names, in a sound archive and in one whose file comment runs past the end of the file,
// unpacked into a folder two levels inside a sentinel folder that holds files of the names a
// climbing entry would reach: nothing outside the folder may change, and every name that could
// climb out, or whose entry cannot be read whole, refuses the whole archive.
enum class Archive { kSound, kCommentPastEnd };

// One entry name and what unpacking it must give: QVUnzip's expected answer and the names expected
// in out_ afterwards.
struct NameCase {
  const char* caseName;
  std::string entryName;  // a leading '@' stands for the sentinel folder's absolute path, '#' for NUL
  Archive archive;
  int answer;
  Names written;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.caseName; }

// out_ lies two levels below sentinel_, so "../x" from it reaches up_/x and "../../x" reaches
// sentinel_/x. SetUp puts sentinel files at both spots and at Kestavo.db and libQuorvel1.so in
// sentinel_, so any write through them changes the snapshot.
class QVUnzipNameTest : public ::testing::TestWithParam<NameCase> {
 protected:
  void SetUp() override {
    ASSERT_NE(handle_, nullptr);
    // create_directories makes sentinel_, up_ and out_ in one call and answers true only if it
    // made any.
    ASSERT_TRUE(std::filesystem::create_directories(out_));
    for (const std::string& file : {sentinel_ + "/x", up_ + "/x", sentinel_ + "/Kestavo.db",
                                    sentinel_ + "/libQuorvel1.so"})
      ASSERT_TRUE(WriteFileText(file, "sentinel"));
  }
  void TearDown() override { QVDone(handle_); }

  std::string EntryName() const {
    const std::string& name = GetParam().entryName;
    // For "@/x" this gives sentinel_ followed by "/x", an absolute path onto a sentinel file;
    // other names pass unchanged.
    return !name.empty() && name[0] == '@' ? sentinel_ + name.substr(1) : name;
  }

  TempFolder temp_;
  const std::string zip_ = temp_ / "kvoupdate.zip";
  const std::string sentinel_ = temp_ / "sentinel";
  const std::string up_ = sentinel_ + "/up";
  const std::string out_ = up_ + "/out";
  QVHandle handle_ = QVInit();
};

TEST_P(QVUnzipNameTest, NothingOutsideTheFolderChanges) {
  const NameCase& c = GetParam();
  ASSERT_TRUE(WriteZip(zip_, {{.name = EntryName(), .data = "payload"}}));
  // Done before the NUL swap; ReplaceInZip keeps every length, so the patched comment length still
  // applies.
  if (c.archive == Archive::kCommentPastEnd) ASSERT_TRUE(SetCommentLengthPastEnd(zip_));
  const std::string name = EntryName();
  // WriteEntry passes the name as a C string, which a NUL would cut short. The NUL bytes are
  // therefore written afterwards by swapping each '#' in every copy of the name in the file, and
  // the same-length swap leaves all offsets valid.
  if (name.find('#') != std::string::npos) {
    std::string withNul = name;
    std::replace(withNul.begin(), withNul.end(), '#', '\0');
    ASSERT_TRUE(ReplaceInZip(zip_, name, withNul));
  }
  // Taken after the archive is complete, so only QVUnzip's effects show in the comparison.
  const auto before = TreeSnapshot(sentinel_, out_);
  EXPECT_EQ(QVUnzip(handle_, zip_.c_str(), out_.c_str()), c.answer);
  EXPECT_EQ(TreeSnapshot(sentinel_, out_), before);
  EXPECT_EQ(ListFolder(out_), c.written);
  for (const std::string& name : c.written) EXPECT_EQ(ReadFileText(out_ + "/" + name), "payload");
}

// Short names that keep each table row on one line.
constexpr Archive kSound = Archive::kSound;
constexpr Archive kBroken = Archive::kCommentPastEnd;

// Separators of both kinds, empty parts and "." parts are accepted, and the folder part is
// dropped. Any ".." part, leading separator, drive prefix, control byte, DEL or NUL refuses the
// archive, even inside a dropped folder part, as does a final name over 255 bytes such as 252 + 4
// = 256. With the comment length running past the end, even the plain name is refused.
INSTANTIATE_TEST_SUITE_P(
    Names, QVUnzipNameTest,
    ::testing::Values(
        NameCase{"Plain", "food.kvo", kSound, 1, {"food.kvo"}},
        NameCase{"InFolderSlash", "data/food.kvo", kSound, 1, {"food.kvo"}},
        NameCase{"InFolderBackslash", "data\\food.kvo", kSound, 1, {"food.kvo"}},
        NameCase{"InFoldersBothSeparators", "data\\sub/food.kvo", kSound, 1, {"food.kvo"}},
        NameCase{"FolderEntryHoldingData", "data/", kSound, 0, {}},
        NameCase{"ClimbOne", "../x", kSound, 0, {}},
        NameCase{"ClimbTwo", "../../x", kSound, 0, {}},
        NameCase{"ClimbMixed", "a\\..\\../x", kSound, 0, {}},
        NameCase{"ClimbBackslash", "..\\x", kSound, 0, {}},
        NameCase{"ClimbBothSeparators", "a/..\\..\\x", kSound, 0, {}},
        NameCase{"ClimbDeep", "../../../../../../tmp/x", kSound, 0, {}},
        NameCase{"ClimbFolderEntry", "../", kSound, 0, {}},
        NameCase{"ClimbToTheDatabase", "../../Kestavo.db", kSound, 0, {}},
        NameCase{"AbsoluteSlash", "@/x", kSound, 0, {}},
        NameCase{"AbsoluteBackslash", "\\x", kSound, 0, {}},
        NameCase{"DriveBackslash", "C:\\x", kSound, 0, {}},
        NameCase{"DriveSlash", "C:/x", kSound, 0, {}},
        NameCase{"DriveRelative", "C:x", kSound, 0, {}},
        NameCase{"DoubleSeparator", "data//food.kvo", kSound, 1, {"food.kvo"}},
        NameCase{"DotFolder", "./food.kvo", kSound, 1, {"food.kvo"}},
        NameCase{"DotInFolder", "data/./food.kvo", kSound, 1, {"food.kvo"}},
        NameCase{"EmptyAndDotFoldersBackslash", "data\\\\.\\food.kvo", kSound, 1, {"food.kvo"}},
        NameCase{"Empty", "", kSound, 0, {}},
        NameCase{"Dot", ".", kSound, 0, {}},
        NameCase{"DotDot", "..", kSound, 0, {}},
        NameCase{"EndsInDotDotSlash", "x/..", kSound, 0, {}},
        NameCase{"EndsInDotDotBackslash", "x\\..", kSound, 0, {}},
        NameCase{"EndsInDot", "x/.", kSound, 0, {}},
        NameCase{"ControlCharacter", "evil\x01.kvo", kSound, 0, {}},
        NameCase{"ControlInDroppedFolder", "bad\x01/evil.kvo", kSound, 0, {}},
        NameCase{"Tab", "evil\t.kvo", kSound, 0, {}},
        NameCase{"LineFeed", "evil\n.kvo", kSound, 0, {}},
        NameCase{"Escape", "\x1b[2Jevil.kvo", kSound, 0, {}},
        NameCase{"Delete", "evil\x7f.kvo", kSound, 0, {}},
        NameCase{"Nul", "food.kvo#../x", kSound, 0, {}},
        NameCase{"NulInDroppedFolder", "da#ta/food.kvo", kSound, 0, {}},
        NameCase{"LongerThanNameBuffer", std::string(300, 'n'), kSound, 0, {}},
        NameCase{"FolderPartLongerThanAFileNameIsDropped", std::string(258, 'd') + "/food.kvo", kSound, 1,
                 {"food.kvo"}},
        NameCase{"LongestFileName", std::string(251, 'n') + ".kvo", kSound, 1, {std::string(251, 'n') + ".kvo"}},
        NameCase{"FileNameLongerThanTheSystemTakes", std::string(252, 'n') + ".kvo", kSound, 0, {}},
        NameCase{"PlainCommentPastEnd", "food.kvo", kBroken, 0, {}},
        NameCase{"ClimbOneCommentPastEnd", "../x", kBroken, 0, {}},
        NameCase{"ClimbTwoCommentPastEnd", "../../x", kBroken, 0, {}},
        NameCase{"ClimbMixedCommentPastEnd", "a\\..\\../x", kBroken, 0, {}},
        NameCase{"ClimbBackslashCommentPastEnd", "..\\x", kBroken, 0, {}},
        NameCase{"ClimbBothSeparatorsCommentPastEnd", "a/..\\..\\x", kBroken, 0, {}},
        NameCase{"ClimbToTheDatabaseCommentPastEnd", "../../Kestavo.db", kBroken, 0, {}},
        NameCase{"AbsoluteSlashCommentPastEnd", "@/x", kBroken, 0, {}},
        NameCase{"AbsoluteBackslashCommentPastEnd", "\\x", kBroken, 0, {}}),
    [](const auto& info) { return std::string(info.param.caseName); });

// A refused entry ends the unpacking there: the sound entry before it stays, none after it is
// written.
TEST_F(QVUnzipTest, AClimbingEntryStopsTheUnpacking) {
  // out_ is temp_/out, so "../x" would land at temp_/x; the second check shows temp_ holds nothing
  // but the archive and out.
  EXPECT_EQ(Unzip({{.name = "before.kvo", .data = "fine"}, {.name = "../x", .data = "payload"},
                   {.name = "after.kvo", .data = "fine"}}),
            0);
  EXPECT_EQ(ListFolder(out_), Names{"before.kvo"});
  EXPECT_EQ(ListFolder(temp_.Path()), (Names{"kvoupdate.zip", "out"}));
}

// Whatever stands at the target path is replaced, never written through.
struct StandingCase {
  const char* caseName;
  // What the test puts at out_/food.kvo before unpacking.
  enum Kind { kSymlinkToFile, kSymlinkToFolder, kDanglingSymlink, kHardLink, kPlainFile } kind;
};

void PrintTo(const StandingCase& c, std::ostream* os) { *os << c.caseName; }

class QVUnzipStandingTest : public QVUnzipTest, public ::testing::WithParamInterface<StandingCase> {};

// Every prior kind of target must end as a new regular file with one link holding the payload,
// while victim.kvo keeps its text and outside gains no file. An st_nlink of 1 shows the hard link
// was broken, not written through, and the dangling link's new.kvo must not appear. The plain
// file's longer old text checks that no tail of it is left after the shorter payload.
TEST_P(QVUnzipStandingTest, ReplacedByTheEntry) {
  const std::string outside = temp_ / "outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0777), 0);
  const std::string victim = outside + "/victim.kvo";
  ASSERT_TRUE(WriteFileText(victim, "untouched"));
  const std::string target = out_ + "/food.kvo";
  switch (GetParam().kind) {
    case StandingCase::kSymlinkToFile: ASSERT_EQ(symlink(victim.c_str(), target.c_str()), 0); break;
    case StandingCase::kSymlinkToFolder: ASSERT_EQ(symlink(outside.c_str(), target.c_str()), 0); break;
    case StandingCase::kDanglingSymlink:
      ASSERT_EQ(symlink((outside + "/new.kvo").c_str(), target.c_str()), 0);
      break;
    case StandingCase::kHardLink: ASSERT_EQ(link(victim.c_str(), target.c_str()), 0); break;
    case StandingCase::kPlainFile: ASSERT_TRUE(WriteFileText(target, "an older, longer file")); break;
  }
  EXPECT_EQ(Unzip({{.name = "food.kvo", .data = "payload"}}), 1);
  struct stat st;
  // lstat examines the link itself, not what it points to.
  ASSERT_EQ(lstat(target.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_nlink, 1u);
  EXPECT_EQ(ReadFileText(target), "payload");
  EXPECT_EQ(ReadFileText(victim), "untouched");
  EXPECT_EQ(ListFolder(outside), Names{"victim.kvo"});
}

INSTANTIATE_TEST_SUITE_P(Standing, QVUnzipStandingTest,
                         ::testing::Values(StandingCase{"SymlinkToFile", StandingCase::kSymlinkToFile},
                                           StandingCase{"SymlinkToFolder", StandingCase::kSymlinkToFolder},
                                           StandingCase{"DanglingSymlink", StandingCase::kDanglingSymlink},
                                           StandingCase{"HardLink", StandingCase::kHardLink},
                                           StandingCase{"PlainFile", StandingCase::kPlainFile}),
                         [](const auto& info) { return std::string(info.param.caseName); });

TEST_F(QVUnzipTest, FolderAtTheTargetPathAnswersZero) {
  // A folder in place of the target file refuses the entry and stays empty.
  ASSERT_EQ(mkdir((out_ + "/food.kvo").c_str(), 0777), 0);
  EXPECT_EQ(Unzip({{.name = "food.kvo", .data = "payload"}}), 0);
  EXPECT_TRUE(ListFolder(out_ + "/food.kvo").empty());
}

// Archives that must be refused: 0, whatever minizip makes of them. Those whose fault shows in
// the central directory or its bounds are refused before anything is written.
struct RefusedCase {
  const char* caseName;
  std::function<bool(const std::string& zip)> build;
  bool beforeWriting;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.caseName; }

class QVUnzipRefusedTest : public QVUnzipTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(QVUnzipRefusedTest, AnswersZero) {
  ASSERT_TRUE(GetParam().build(zip_));
  EXPECT_EQ(QVUnzip(handle_, zip_.c_str(), out_.c_str()), 0);
  if (GetParam().beforeWriting) EXPECT_TRUE(ListFolder(out_).empty());
}

bool ThreeEntries(const std::string& zip) {
  return WriteZip(zip, {{.name = "one.txt", .data = "1"}, {.name = "two.txt", .data = "2"},
                        {.name = "three.txt", .data = "3"}});
}

// Stored, so the entry's data in the file is the plain text of three rows.
bool SoundStored(const std::string& zip) { return WriteZip(zip, {{.name = "food.kvo", .data = Rows(3), .stored = true}}); }

// Headers stating 100 rows over data that holds a complete file of 50.
bool ShortData(const std::string& zip, bool stored) {
  const std::string whole = Rows(100), half = Rows(50);
  return WriteZip(zip, {{.name = "food.kvo", .data = stored ? half : RawDeflate(half), .stored = stored,
                         .crc = Crc32(whole), .statedSize = whole.size()}});
}

bool EntriesOfOneByte(const std::string& zip, int count) {
  std::vector<ZipEntrySpec> entries;
  // Names run e0 upward, each stored with one byte, so 1000 of them give 1000 files and 1001
  // crosses the bound.
  for (int i = 0; i < count; ++i) entries.push_back({.name = "e" + std::to_string(i), .data = "x", .stored = true});
  return WriteZip(zip, entries);
}

// An archive of two entries of the names, of one byte each.
std::function<bool(const std::string& zip)> TwoFiles(const std::string& first, const std::string& second) {
  // Captures both names by value, so the builder stays usable after this call returns.
  return [=](const std::string& zip) {
    return WriteZip(zip, {{.name = first, .data = "1"}, {.name = second, .data = "2"}});
  };
}

INSTANTIATE_TEST_SUITE_P(
    Archives, QVUnzipRefusedTest,
    ::testing::Values(
        RefusedCase{"ShortDeflatedData", [](const std::string& zip) { return ShortData(zip, false); }, false},
        RefusedCase{"ShortStoredData", [](const std::string& zip) { return ShortData(zip, true); }, false},
        RefusedCase{"Bzip2Method",
                    [](const std::string& zip) { return SoundStored(zip) && SetEntryField(zip, EntryField::kMethod, 12); },
                    true},
        RefusedCase{"EncryptedFlag",
                    [](const std::string& zip) { return SoundStored(zip) && SetEntryField(zip, EntryField::kFlags, 1); },
                    true},
        RefusedCase{"ThirdCentralRecordBroken",
                    [](const std::string& zip) { return ThreeEntries(zip) && BreakCentralRecord(zip, 2); }, true},
        RefusedCase{"EndRecordCountsOneOfThree",
                    [](const std::string& zip) { return ThreeEntries(zip) && SetEndRecordCount(zip, 1); }, true},
        // More of the comment is there than ever shows in an entry's information, but not all.
        RefusedCase{"RecordRunningPastTheEndOfTheFile",
                    [](const std::string& zip) {
                      return WriteZip(zip, {{.name = "food.kvo", .data = "x", .comment = std::string(300, 'c')}}) &&
                             SetCommentLengthPastEnd(zip, 0x600);
                    },
                    true},
        RefusedCase{"Zip64SizeWithoutTheExtraField",
                    [](const std::string& zip) { return SoundStored(zip) && MarkSizesZip64(zip); }, true},
        RefusedCase{"Zip64ExtraFieldStatingLessThanTheData",
                    [](const std::string& zip) {
                      // The Zip64 field states 10 bytes while Rows(3) is longer, and this case
                      // allows files to be written before the refusal.
                      return WriteZip(zip, {{.name = "food.kvo", .data = Rows(3), .centralExtra = Zip64SizeExtra(10)}}) &&
                             MarkSizesZip64(zip);
                    },
                    false},
        RefusedCase{"SameNameTwice", TwoFiles("food.kvo", "food.kvo"), true},
        RefusedCase{"SameNameInTwoFolders", TwoFiles("a/food.kvo", "b/food.kvo"), true},
        RefusedCase{"SameNameAfterABackslashFolder", TwoFiles("a\\food.kvo", "food.kvo"), true},
        RefusedCase{"FolderEntryStatingData", TwoFiles("food.kvo", "data/"), true},
        RefusedCase{"FolderEntryWithAWrongCrc",
                    [](const std::string& zip) {
                      // A folder entry stated as 0 bytes with a CRC other than the 0 that empty
                      // data has; refused before food.kvo is written.
                      return WriteZip(zip, {{.name = "food.kvo", .data = "1"},
                                            {.name = "data/", .stored = true, .crc = 0x12345678u, .statedSize = 0u}});
                    },
                    true},
        RefusedCase{"FolderEntryStoringBytesItStatesNot",
                    [](const std::string& zip) {
                      // The folder entry states 0 bytes and CRC 0 but stores six bytes.
                      return WriteZip(zip, {{.name = "food.kvo", .data = "1"},
                                            {.name = "data/", .data = "hidden", .stored = true, .crc = 0u,
                                             .statedSize = 0u}});
                    },
                    true},
        RefusedCase{"MoreEntriesThanTheBound",
                    [](const std::string& zip) { return EntriesOfOneByte(zip, 1001); }, true},
        RefusedCase{"StatedSizeBeyondAnyLimit",
                    [](const std::string& zip) {
                      // 3,000,000,000 stated bytes for a 4-byte stored entry; refused before
                      // before.kvo is written.
                      return WriteZip(zip, {{.name = "before.kvo", .data = "fine"},
                                            {.name = "bad.kvo", .data = "tiny", .stored = true, .crc = 0u,
                                             .statedSize = 3000000000u},
                                            {.name = "after.kvo", .data = "fine"}});
                    },
                    true},
        RefusedCase{"StatedTotalBeyondTheBound",
                    [](const std::string& zip) {
                      // Two entries of 2^29 and 2^29 + 1 stated bytes, 1,073,741,825 in all, one
                      // byte past 2^30.
                      const uint64_t half = 1ull << 29;
                      return WriteZip(zip, {{.name = "first.bin", .data = "tiny", .stored = true, .crc = 0u,
                                             .statedSize = half},
                                            {.name = "rest.bin", .data = "tiny", .stored = true, .crc = 0u,
                                             .statedSize = half + 1}});
                    },
                    true}),
    [](const auto& info) { return std::string(info.param.caseName); });

TEST_F(QVUnzipTest, EntriesUpToTheBoundUnpack) {
  // 1000 entries, one fewer than MoreEntriesThanTheBound refuses.
  ASSERT_TRUE(EntriesOfOneByte(zip_, 1000));
  EXPECT_EQ(QVUnzip(handle_, zip_.c_str(), out_.c_str()), 1);
  EXPECT_EQ(ListFolder(out_).size(), 1000u);
}

// Every single bit flipped in a sound archive's compressed data: the archive is refused, or it
// unpacks to the very bytes it was made of.
TEST_F(QVUnzipTest, EveryBitFlipInTheDataIsRefusedOrHarmless) {
  const std::string original = Rows(40);
  ASSERT_TRUE(WriteZip(zip_, {{.name = "food.kvo", .data = original}}));
  size_t offset = 0, length = 0;
  // offset and length locate the first entry's compressed bytes inside the archive file.
  ASSERT_TRUE(FirstEntryData(zip_, offset, length));
  const std::string sound = ReadFileText(zip_);
  int harmful = 0, refused = 0;
  for (size_t bit = 0; bit < length * 8; ++bit) {
    std::string flipped = sound;
    // Bit b flips byte b / 8 with mask 1 << (b % 8): bit 11 xors byte 1 with 0x08.
    flipped[offset + bit / 8] = static_cast<char>(flipped[offset + bit / 8] ^ (1 << (bit % 8)));
    ASSERT_TRUE(WriteFileText(zip_, flipped));
    // A refusal is acceptable; a success counts as harmful only if the file differs from the text
    // it was made of.
    if (QVUnzip(handle_, zip_.c_str(), out_.c_str()) == 0)
      ++refused;
    else if (ReadFileText(out_ + "/food.kvo") != original)
      ++harmful;
    // Removing the output each round means a later read sees only that round's file.
    std::filesystem::remove(out_ + "/food.kvo");
  }
  EXPECT_EQ(harmful, 0) << "of " << length * 8 << " flips";
  // At least one flip must be refused, so the loop cannot pass with an unpacker that ignores
  // damage.
  EXPECT_GT(refused, 0);
}

TEST(QVInitTest, DoneIgnoresNull) {
  // QVDone on null must return without effect before a real handle is made and released.
  QVDone(nullptr);
  QVHandle handle = QVInit();
  ASSERT_NE(handle, nullptr);
  QVDone(handle);
}

}  // namespace
