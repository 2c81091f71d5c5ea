// The program's one file writer: a file takes the target's name only when whole, the old file
// stays otherwise, and the open database and its companion files are never written over.

#include "platform/forms/WFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/FileRefusals.h"
#include "tests/support/FileText.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class FileWriterTest : public ::testing::Test {
protected:
    void TearDown() override { WFileWriter::ProtectDatabase(""); }

    TempFolder folder;
};

TEST_F(FileWriterTest, ANewFileReplacesTheOldOneAndLeavesNothingElse) {
    const fs::path target = folder.File("out.kvo");
    WriteFileText(target, "old");
    std::string reason;
    EXPECT_TRUE(WFileWriter::WriteWhole(target, "new text", reason)) << reason;
    EXPECT_EQ(ReadFileText(target), "new text");
    EXPECT_EQ(ListFolder(folder.Path()), std::vector<std::string>{"out.kvo"});
}

// The temporary name is seven characters longer than the target's: a legal 255-byte name was
// refused as "File name too long".
TEST_F(FileWriterTest, ANameOfTheLongestLengthIsWritten) {
    const fs::path target = folder.File(std::string(251, 'n') + ".kvo");
    WriteFileText(target, "old");
    std::string reason;
    EXPECT_TRUE(WFileWriter::WriteWhole(target, "new text", reason)) << reason;
    EXPECT_EQ(ReadFileText(target), "new text");
    EXPECT_EQ(ListFolder(folder.Path()).size(), 1u);
}

TEST_F(FileWriterTest, AWriteThatFailsKeepsTheOldFileAndSaysWhy) {
    const fs::path target = folder.File("out.kvo");
    WriteFileText(target, "old");
    std::string reason;
    {
        FileSizeLimit full(4);
        EXPECT_FALSE(WFileWriter::WriteWhole(target, std::string(100000, 'x'), reason));
    }
    EXPECT_EQ(reason, "File too large");
    EXPECT_EQ(ReadFileText(target), "old");
    EXPECT_EQ(ListFolder(folder.Path()), std::vector<std::string>{"out.kvo"});
}

TEST_F(FileWriterTest, AFullDiskKeepsTheOldFileAndSaysWhy) {
    const fs::path disk = folder.File("disk");
    fs::create_directories(disk);
    SmallFileSystem full(disk, 16 * 1024);
    if (!full.Mounted()) GTEST_SKIP() << "no power to mount a file system here";
    WriteFileText(disk / "out.kvo", "old");
    std::string reason;
    EXPECT_FALSE(WFileWriter::WriteWhole(disk / "out.kvo", std::string(64 * 1024, 'x'), reason));
    EXPECT_EQ(reason, "No space left on device");
    EXPECT_EQ(ReadFileText(disk / "out.kvo"), "old");
    EXPECT_EQ(ListFolder(disk), std::vector<std::string>{"out.kvo"});
}

// Replacing any of these under SQLite corrupts the database, or loses what it holds.
class ProtectedFileTest : public FileWriterTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ProtectedFileTest, IsRefusedAndStaysAsItWas) {
    WriteFileText(folder.File("Kestavo.db"), "database");
    WFileWriter::ProtectDatabase(folder.File("Kestavo.db"));
    const fs::path target = folder.File("Kestavo.db" + GetParam());
    WriteFileText(target, "database");
    std::string reason;
    EXPECT_FALSE(WFileWriter::WriteWhole(target, "other", reason));
    EXPECT_EQ(reason, "It is the database Kestavo has open, or one of the files SQLite keeps beside it.");
    EXPECT_EQ(ReadFileText(target), "database");
    // By another way to the same file, too.
    fs::create_directories(folder.File("sub"));
    EXPECT_FALSE(WFileWriter::WriteWhole(folder.File("sub/../Kestavo.db" + GetParam()), "other", reason));
    EXPECT_EQ(ReadFileText(target), "database");
}

INSTANTIATE_TEST_SUITE_P(Companions, ProtectedFileTest, ::testing::Values("", "-journal", "-wal", "-shm"),
                         [](const auto& info) { return info.param.empty() ? std::string("Database") : info.param.substr(1); });

TEST_F(FileWriterTest, ALinkToADeviceIsRefusedAndStays) {
    const fs::path link = folder.File("full.kvo");
    fs::create_symlink("/dev/full", link);
    std::string reason;
    EXPECT_FALSE(WFileWriter::WriteWhole(link, "x", reason));
    EXPECT_EQ(reason, "Operation not supported");
    EXPECT_TRUE(fs::is_symlink(link));
}

}  // namespace
