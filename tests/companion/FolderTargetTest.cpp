// The last check before an entry is written: the file lies inside the folder whatever stands on
// the way, even for a name that the name check would have refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "companion/FolderTarget.h"
#include "tests/support/FileText.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TreeSnapshot.h"

namespace {

using Names = std::vector<std::string>;

// relativeName may use '/' or '\\' as separators; created says whether a descriptor is expected.
struct TargetCase {
  const char* caseName;
  std::string relativeName;
  bool created;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.caseName; }

class FolderTargetTest : public ::testing::TestWithParam<TargetCase> {
 protected:
  // The folder sits two levels below sentinel_, so "../x" and "../../x" would land on the watched
  // sentinel files; the two links lead out to the sentinel folder and to its file x.
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::create_directories(folder_));
    ASSERT_TRUE(WriteFileText(sentinel_ + "/x", "sentinel"));
    ASSERT_TRUE(WriteFileText(sentinel_ + "/up/x", "sentinel"));
    // A folder and a file inside that lead outside.
    ASSERT_EQ(symlink(sentinel_.c_str(), (folder_ + "/linked").c_str()), 0);
    ASSERT_EQ(symlink((sentinel_ + "/x").c_str(), (folder_ + "/to-x").c_str()), 0);
  }

  TempFolder temp_;
  const std::string sentinel_ = temp_ / "sentinel";
  const std::string folder_ = sentinel_ + "/up/folder";
};

TEST_P(FolderTargetTest, WritesOnlyInsideTheFolder) {
  const auto before = TreeSnapshot(sentinel_, folder_);
  // The tree under sentinel_ is snapshotted before and after, and sentinel/x must keep its text,
  // so nothing outside changed even when a descriptor was returned and written to.
  const int fd = CreateFileInside(folder_.c_str(), GetParam().relativeName.c_str());
  EXPECT_EQ(fd >= 0, GetParam().created);
  if (fd >= 0) {
    EXPECT_EQ(write(fd, "new", 3), 3);
    EXPECT_EQ(close(fd), 0);
  }
  EXPECT_EQ(TreeSnapshot(sentinel_, folder_), before);
  EXPECT_EQ(ReadFileText(sentinel_ + "/x"), "sentinel");
}

// Backslashes count as separators, so "linked\\x" is refused like "linked/x". Dot and empty parts
// are skipped, while a climb, an absolute path, an empty name, or a name ending in "." or a
// separator is refused. "to-x" succeeds by replacing the link itself, since sentinel/x stays
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Names, FolderTargetTest,
    ::testing::Values(TargetCase{"Plain", "food.kvo", true},
                      TargetCase{"InNewFolders", "a/b\\food.kvo", true},
                      TargetCase{"LinkToAFileIsReplaced", "to-x", true},
                      TargetCase{"ThroughALinkedFolder", "linked/x", false},
                      TargetCase{"ThroughALinkedFolderBackslash", "linked\\x", false},
                      TargetCase{"ClimbOne", "../x", false},
                      TargetCase{"ClimbTwo", "../../x", false},
                      TargetCase{"ClimbBackslash", "a\\..\\..\\x", false},
                      TargetCase{"Absolute", "/x", false},
                      TargetCase{"DotPart", "./x", true},
                      TargetCase{"EmptyPart", "a//x", true},
                      TargetCase{"DotPartInside", "a/./b\\\\x", true},
                      TargetCase{"EndsInDot", "a/.", false},
                      TargetCase{"ClimbAfterDot", "./../x", false},
                      TargetCase{"EndsInSeparator", "a/", false},
                      TargetCase{"Empty", "", false},
                      TargetCase{"DotDotAfterALink", "linked/..", false}),
    [](const auto& info) { return std::string(info.param.caseName); });

// The folder itself may be reached through a link of the caller's: it is resolved first.
TEST(FolderTargetFolderTest, AFolderGivenThroughALinkIsResolved) {
  // A folder given through a link still receives the file in the real folder it points to, while a
  // folder that does not exist gives -1.
  TempFolder temp;
  const std::string real = temp / "real";
  const std::string link = temp / "link";
  ASSERT_EQ(mkdir(real.c_str(), 0777), 0);
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  const int fd = CreateFileInside(link.c_str(), "food.kvo");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(close(fd), 0);
  EXPECT_EQ(ListFolder(real), Names{"food.kvo"});
  EXPECT_EQ(CreateFileInside((temp / "missing").c_str(), "food.kvo"), -1);
}

}  // namespace
