// Archives of every zip writer on the machine, made at test time from one tree of files: each
// unpacks through QVUnzip to exactly the files Python's zipfile extracts from it, or is refused
// for a reason the README states. A writer that is not installed skips its cases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "companion/Quorvel1.h"
#include "tests/support/FileText.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// One writer's way of making archive.zip from the shared tree, and the verdict the unpacker must
// reach on it.
struct WriterCase {
  const char* caseName;
  const char* writer;  // the program that must be on PATH
  // Run by the shell in the folder "src", the tree to pack; writes ../archive.zip.
  std::string script;
  // Empty: unpacks exactly as Python extracts; else why the README refuses it.
  std::string refusal = {};
};

// Prints a failing parameter by its case name.
void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.caseName; }

// std::system hands the command to the shell. Only an exit status of 0 counts as success.
bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Wraps the text in single quotes for the shell. The embedded scripts therefore use only double
// quotes, since a single quote inside would end the quoting.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// command -v fails when the program is not found on PATH; its output is thrown away.
bool Installed(const std::string& program) { return Run("command -v " + program + " >/dev/null 2>&1"); }

// Fixture: one temporary folder per case, holding src, the archive, out and expected.
class ZipWritersTest : public ::testing::TestWithParam<WriterCase> {
 protected:
  // Skips before building anything when the writer is missing. Otherwise Python builds the same
  // tree in src for every case: seeded random bytes, so the file that resists compression is
  // identical each run; 1 MiB of zeros; an empty file; a name with a space; an empty folder; and a
  // relative link to the kvo file. The kvo file is written with newline="" so its CRLF lines stay
  // as written.
  void SetUp() override {
    if (!Installed(GetParam().writer)) GTEST_SKIP() << GetParam().writer << " is not installed";
    ASSERT_TRUE(Run("python3 -c " + Quoted(R"(
import os, random
random.seed(57)
os.makedirs("pictures"); os.makedirs("notes"); os.makedirs("empty folder")
with open("food_2004.kvo", "w", newline="") as f:
    f.write("kvo_1_0:\r\n" + "".join("row_start:\r\ncol_val_int: %d\r\nrow_end:\r\n" % i for i in range(500)))
with open("pictures/noise.bin", "wb") as f: f.write(bytes(random.getrandbits(8) for _ in range(100000)))
with open("pictures/zeros.bin", "wb") as f: f.write(bytes(1 << 20))
open("pictures/empty.bin", "wb").close()
with open("notes/read me.txt", "w") as f: f.write("Trail oats, dried apricots\n")
os.symlink("../food_2004.kvo", "notes/link.kvo")
)") + " && true", src_));
  }

  // One QVInit, QVUnzip, QVDone cycle per call. The answer is saved before QVDone so the handle is
  // released on every path.
  int Unpack() {
    QVHandle handle = QVInit();
    const int answer = QVUnzip(handle, archive_.c_str(), out_.c_str());
    QVDone(handle);
    return answer;
  }

  // Hides the free Run inside the fixture and changes into the folder first, so relative paths
  // such as ../archive.zip resolve from src. Code that wants the free Run calls ::Run.
  bool Run(const std::string& command, const std::string& folder) {
    return ::Run("cd " + Quoted(folder) + " && " + command);
  }

  TempFolder temp_;
  // Members are built in declaration order, so temp_ exists before this lambda makes src inside
  // it. The other paths are only named here, not created.
  const std::string src_ = [this] {
    fs::create_directories(temp_ / "src");
    return (temp_ / "src").string();
  }();
  const std::string archive_ = temp_ / "archive.zip";
  const std::string out_ = temp_ / "out";
  const std::string expected_ = temp_ / "expected";
};

// The script's output is silenced. A refused case only checks that Unpack answers 0. Otherwise the
// Python script named by KVO_EXTRACT_FLAT fills expected, and out must hold the same names with
// the same bytes.
TEST_P(ZipWritersTest, UnpacksAsPythonExtractsOrIsRefusedForAStatedReason) {
  ASSERT_TRUE(Run("(" + GetParam().script + ") >/dev/null 2>&1", src_)) << GetParam().script;
  ASSERT_TRUE(fs::create_directories(out_));
  if (!GetParam().refusal.empty()) {
    EXPECT_EQ(Unpack(), 0) << "refused for: " << GetParam().refusal;
    return;
  }
  ASSERT_TRUE(fs::create_directories(expected_));
  ASSERT_TRUE(::Run("python3 " + Quoted(KVO_EXTRACT_FLAT) + " " + Quoted(archive_) + " " + Quoted(expected_)));
  EXPECT_EQ(Unpack(), 1);
  const std::vector<std::string> names = ListFolder(expected_);
  // An empty expected listing would let the comparison pass with nothing unpacked, so it is ruled
  // out.
  EXPECT_FALSE(names.empty());
  EXPECT_EQ(ListFolder(out_), names);
  for (const std::string& name : names)
    EXPECT_TRUE(ReadFileText(out_ + "/" + name) == ReadFileText(expected_ + "/" + name)) << name << " differs";
}

// The files of the tree, for writers that take a list.
constexpr const char* kFiles = "food_2004.kvo pictures/noise.bin pictures/zeros.bin pictures/empty.bin "
                               "'notes/read me.txt' notes/link.kvo";

// Runs from src, so -r . records paths relative to the tree. -q keeps zip quiet.
std::string InfoZip(const std::string& options) { return std::string("zip -q ") + options + " ../archive.zip -r ."; }

// Python's zipfile, writing every file of the tree (and its folders, when asked) with the
// arguments given to ZipFile and to each write.
std::string PythonZip(const std::string& fileArguments, const std::string& writeArguments = "",
                      const std::string& then = "") {
  // fileArguments go inside ZipFile(...), and writeArguments follow each path. An empty
  // writeArguments leaves a trailing comma, which Python accepts. The "then" code runs inside the
  // with block, so a comment set there is written when the archive closes; "pass" keeps the block
  // valid when nothing is given. Sorted walks give a fixed entry order.
  return "python3 -c " + Quoted(R"(
import os, sys, zipfile
with zipfile.ZipFile()" + fileArguments + R"() as zf:
    for folder, folders, files in sorted(os.walk(".")):
        for name in sorted(folders):
            zf.write(os.path.join(folder, name), )" + writeArguments + R"()
        for name in sorted(files):
            zf.write(os.path.join(folder, name), )" + writeArguments + R"()
    )" + (then.empty() ? "pass" : then) + R"(
)");
}

// Perl's IO::Compress::Zip, with the options given.
std::string PerlZip(const std::string& options) {
  // qw() splits on whitespace, so "notes/read me.txt" cannot appear in this list and Perl's
  // archives lack it.
  return std::string("perl -MIO::Compress::Zip=:all -e ") +
         Quoted("zip [qw(food_2004.kvo pictures/noise.bin pictures/zeros.bin pictures/empty.bin notes/link.kvo)]"
                " => \"../archive.zip\", " + options + " or die $ZipError");
}

// These reasons are only printed with a failure. The test checks that the unpacker refuses the
// archive, not why.
const char* const kMethod = "an entry neither stored nor deflated";
const char* const kEncrypted = "an encrypted entry";
const char* const kDirectoryNotWhole = "a directory not whole or not where its end record places it";

// ThousandEntries makes 994 files plus the tree's 6, so 1000 entries with no folder entries (-D).
// SelfExtractor puts 40000 random bytes in front and lets zip -A adjust the offsets.
// PrefixedUnadjusted puts a shell stub in front without adjusting, yet must still unpack as Python
// extracts it. LongestComment uses 65535, the largest value the end record's 16-bit comment length
// holds. The streamed cases write through a pipe to cat, so the writer's output is not a seekable
// file.
INSTANTIATE_TEST_SUITE_P(
    Writers, ZipWritersTest,
    ::testing::Values(
        WriterCase{"InfoZip", "zip", InfoZip("")},
        WriterCase{"InfoZipStored", "zip", InfoZip("-0")},
        WriterCase{"InfoZipFastest", "zip", InfoZip("-1")},
        WriterCase{"InfoZipBest", "zip", InfoZip("-9")},
        WriterCase{"InfoZipZip64", "zip", InfoZip("-fz")},
        WriterCase{"InfoZipZip64Stored", "zip", InfoZip("-fz -0")},
        WriterCase{"InfoZipNoFolderEntries", "zip", InfoZip("-D")},
        WriterCase{"InfoZipNoExtraAttributes", "zip", InfoZip("-X")},
        WriterCase{"InfoZipLinksAsLinks", "zip", InfoZip("-y")},
        WriterCase{"InfoZipJunkedPaths", "zip", std::string("zip -q -j ../archive.zip ") + kFiles},
        WriterCase{"InfoZipComment", "zip", "echo 'The food update' | " + InfoZip("-z")},
        WriterCase{"InfoZipStreamed", "zip", "zip -q -r - . | cat > ../archive.zip"},
        // Info-ZIP's end record then places the directory 4 GiB on, with no Zip64 end record:
        // unzip -t and Python's zipfile find it broken too.
        WriterCase{"InfoZipStreamedZip64", "zip", "zip -q -fz -r - . | cat > ../archive.zip", kDirectoryNotWhole},
        WriterCase{"InfoZipFromStandardInput", "zip", "cat food_2004.kvo | zip -q ../archive.zip -"},
        WriterCase{"InfoZipSelfExtractor", "zip",
                   InfoZip("") + " && (head -c 40000 /dev/urandom; cat ../archive.zip) > ../sfx && "
                                 "mv ../sfx ../archive.zip && zip -q -A ../archive.zip"},
        WriterCase{"InfoZipPrefixedUnadjusted", "zip",
                   InfoZip("") + " && (printf '#!/bin/sh\\nexit 0\\n'; cat ../archive.zip) > ../sfx && "
                                 "mv ../sfx ../archive.zip"},
        WriterCase{"InfoZipBzip2", "zip", InfoZip("-Z bzip2"), kMethod},
        WriterCase{"InfoZipEncrypted", "zip", InfoZip("-P secret"), kEncrypted},
        WriterCase{"InfoZipThousandEntries", "zip",
                   "mkdir many && for i in $(seq 994); do echo $i > many/$i.txt; done && " + InfoZip("-D")},
        WriterCase{"Jar", "jar", "jar cf ../archive.zip ."},
        WriterCase{"JarStored", "jar", "jar cf0 ../archive.zip ."},
        WriterCase{"JarWithoutManifest", "jar", "jar cfM ../archive.zip ."},
        WriterCase{"PythonDeflated", "python3", PythonZip(R"("../archive.zip", "w", zipfile.ZIP_DEFLATED)")},
        WriterCase{"PythonStored", "python3", PythonZip(R"("../archive.zip", "w", zipfile.ZIP_STORED)")},
        WriterCase{"PythonBestLevel", "python3",
                   PythonZip(R"("../archive.zip", "w", zipfile.ZIP_DEFLATED, compresslevel=9)")},
        WriterCase{"PythonForcedZip64", "python3",
                   "python3 -c " + Quoted(R"(
import zipfile
with zipfile.ZipFile("../archive.zip", "w", zipfile.ZIP_DEFLATED) as zf:
    for name in ["food_2004.kvo", "pictures/noise.bin", "pictures/zeros.bin", "pictures/empty.bin"]:
        with open(name, "rb") as f, zf.open(name, "w", force_zip64=True) as entry:
            entry.write(f.read())
)")},
        WriterCase{"PythonStreamed", "python3",
                   "python3 -c " + Quoted(R"(
import sys, zipfile
with zipfile.ZipFile(sys.stdout.buffer, "w", zipfile.ZIP_DEFLATED) as zf:
    for name in ["food_2004.kvo", "pictures/noise.bin", "pictures/zeros.bin", "pictures/empty.bin"]:
        with open(name, "rb") as f, zf.open(name, "w") as entry:
            entry.write(f.read())
)") + " | cat > ../archive.zip"},
        WriterCase{"PythonLongestComment", "python3",
                   PythonZip(R"("../archive.zip", "w", zipfile.ZIP_DEFLATED)", "", R"(zf.comment = b"c" * 65535)")},
        WriterCase{"PythonBzip2", "python3", PythonZip(R"("../archive.zip", "w", zipfile.ZIP_BZIP2)"), kMethod},
        WriterCase{"PythonLzma", "python3", PythonZip(R"("../archive.zip", "w", zipfile.ZIP_LZMA)"), kMethod},
        WriterCase{"PerlDeflated", "perl", PerlZip("Method => ZIP_CM_DEFLATE")},
        WriterCase{"PerlStored", "perl", PerlZip("Method => ZIP_CM_STORE")},
        WriterCase{"PerlZip64", "perl", PerlZip("Zip64 => 1")},
        WriterCase{"PerlStreamed", "perl", PerlZip("Stream => 1")},
        WriterCase{"PerlMinimal", "perl", PerlZip("Minimal => 1")},
        WriterCase{"PerlBzip2", "perl", PerlZip("Method => ZIP_CM_BZIP2"), kMethod}),
    [](const auto& info) { return std::string(info.param.caseName); });

}  // namespace
