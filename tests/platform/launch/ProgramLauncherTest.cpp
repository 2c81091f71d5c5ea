/*
 * Tests the launching of the program a desktop registers for a file type or web address, and the
 * direct starting of a named program, inside a private freedesktop setup built under a temporary
 * folder. SetUp points the XDG variables there, so only the test's mimeapps.list and desktop
 * entries choose the program. The probe program writes what it received to a record file, which
 * the tests read back to check the arguments and whether a waiting launch returned only after the
 * program ended. A parameterised suite checks which LaunchProblem is answered when nothing can be
 * started.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/launch/ProgramLauncher.h"

namespace fs = std::filesystem;

namespace {

// Creates any missing parent folders first, so callers can write nested paths such as
// data/mime/packages directly; an existing file is overwritten.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file as raw bytes; Received calls it only after checking that the record exists.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A private desktop: its own config and data folders, a MIME type of its own and the test's
// probe program registered through mimeapps.list and a desktop entry. Every test runs in a
// process of its own, so the environment is set before anything reads it.
class ProgramLauncherTest : public testing::Test {
protected:
    void SetUp() override {
        // A parameterised test's name holds a '/', which must not become a folder of its own.
        std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '-');
        // The process id and test name keep concurrent test processes and each parameter case in
        // separate roots; remove_all clears leftovers from an earlier run with the same name.
        root_ = fs::temp_directory_path() /
                ("kvo-launch-" + std::to_string(::getpid()) + "-" + test);
        fs::remove_all(root_);
        // Config and data homes point into the root, so the user's own associations and desktop
        // entries take no part.
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (root_ / "etc").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("XDG_DATA_DIRS", "/usr/share", 1);   // the system's MIME types, e.g. for .rtf
        // Desktop-specific mimeapps lists are chosen by this variable, so unsetting it leaves only
        // the plain mimeapps.list in play.
        unsetenv("XDG_CURRENT_DESKTOP");
        // Declares a type matched by the glob *.kvonone that no desktop entry handles; the problem
        // cases use it.
        WriteFile(root_ / "data/mime/packages/kvo-test.xml", R"(<?xml version="1.0"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-kvo-unregistered"><glob pattern="*.kvonone"/></mime-type>
</mime-info>
)");
        record_ = root_ / "record.txt";
        // Static because QCoreApplication keeps referring to argc and argv for its lifetime; it is
        // created once and then reused.
        static int argc = 1;
        static char name[] = "test_platform_launch";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    void TearDown() override { fs::remove_all(root_); }

    void InstallEntry(const std::string& id, const std::string& body) {
        WriteFile(root_ / "data/applications" / id, "[Desktop Entry]\nType=Application\n" + body);
    }
    void InstallProbe(const std::string& id = "kvo-probe.desktop") {
        // The quoted probe and record paths come first, and %f stands for one file path, so the
        // command becomes probe, record, --open, then the file.
        InstallEntry(id, "Name=Probe\nExec=\"" KVO_LAUNCH_PROBE "\" \"" + record_.string() +
                             "\" --open %f\n");
    }
    void WriteMimeApps(const std::string& text) { WriteFile(root_ / "config/mimeapps.list", text); }

    // The probe's arguments after the record path, one per line.
    std::string Received() const { return fs::exists(record_) ? ReadFile(record_) : "<none>"; }

    // Polls at most 200 times, 50 ms apart, so it gives up after about 10 seconds.
    bool WaitForRecord() const {
        for (int i = 0; i < 200 && !fs::exists(record_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return fs::exists(record_);
    }

    fs::path root_, record_;
};

TEST_F(ProgramLauncherTest, RegisteredProgramReceivesTheFileAndTheWaitReturnsAfterIt) {
    InstallProbe();
    WriteMimeApps("[Default Applications]\napplication/rtf=kvo-probe.desktop\n");
    // Blanks, quotes and shell characters stay inside the one argument.
    const fs::path file = root_ / "work folder/tmp_recipe \"1\" $(touch x); rm.rtf";
    WriteFile(file, "{\\rtf1 }");

    // Passing true asks the call to wait until the program ends.
    EXPECT_EQ(LaunchProgramForFileType(".rtf", file.string(), true), LaunchProblem::None);

    // Returned only after the probe had written its record, which it does just before it ends.
    EXPECT_EQ(Received(), "--open\n" + file.string() + "\n");
    EXPECT_FALSE(fs::exists(root_ / "x"));
}

TEST_F(ProgramLauncherTest, WithoutWaitingTheProgramRunsOnItsOwn) {
    InstallProbe();
    WriteMimeApps("[Default Applications]\napplication/rtf=kvo-probe.desktop\n");
    EXPECT_EQ(LaunchProgramForFileType(".rtf", "/tmp/a.rtf", false), LaunchProblem::None);
    // Reading the record straight after the call returns, and finding none, shows the call did not
    // wait.
    EXPECT_EQ(Received(), "<none>");   // the probe waits a moment before it writes
    ASSERT_TRUE(WaitForRecord());
    EXPECT_EQ(Received(), "--open\n/tmp/a.rtf\n");
}

TEST_F(ProgramLauncherTest, WebAddressGoesToTheProgramOfItsScheme) {
    InstallProbe("kvo-browser.desktop");
    InstallEntry("other.desktop", "Exec=/nonexistent/other %u\n");
    WriteMimeApps("[Default Applications]\nx-scheme-handler/http=kvo-browser.desktop\n"
                  "text/html=other.desktop\n");
    // The key .html alone would select other.desktop through text/html, but an http address goes
    // to its scheme's handler, and the blank in the query stays in one argument.
    const std::string address = "http://127.0.0.1:9/KVOUpdate_post.php3?user_name=A B&version=302";
    EXPECT_EQ(LaunchProgramForFileType(".html", address, true), LaunchProblem::None);
    EXPECT_EQ(Received(), "--open\n" + address + "\n");
}

TEST_F(ProgramLauncherTest, LocalPageGoesToTheProgramOfItsFileType) {
    InstallProbe();
    // The http handler named here is not installed, which shows that a plain path is routed by its
    // file type rather than by any scheme.
    WriteMimeApps("[Default Applications]\nx-scheme-handler/http=missing.desktop\n"
                  "text/html=kvo-probe.desktop\n");
    EXPECT_EQ(LaunchProgramForFileType(".html", "/opt/Kestavo/food_data_license.html", true),
              LaunchProblem::None);
    EXPECT_EQ(Received(), "--open\n/opt/Kestavo/food_data_license.html\n");
}

TEST_F(ProgramLauncherTest, AddedAssociationServesWhenThereIsNoDefault) {
    InstallProbe();
    InstallEntry("removed.desktop", "Exec=/nonexistent/removed %f\n");
    // Removed Associations takes removed.desktop out of the added list, which leaves the probe;
    // the key is given without its dot.
    WriteMimeApps("[Added Associations]\napplication/rtf=removed.desktop;kvo-probe.desktop;\n"
                  "[Removed Associations]\napplication/rtf=removed.desktop\n");
    EXPECT_EQ(LaunchProgramForFileType("rtf", "/tmp/a.rtf", true), LaunchProblem::None);
    EXPECT_EQ(Received(), "--open\n/tmp/a.rtf\n");
}

// One expected outcome: name becomes the suffix of the test's name, and key and mimeApps are
// passed as they stand.
struct ProblemCase {
    const char* name;
    const char* key;
    const char* mimeApps;
    const char* entry;   // the body of "broken.desktop", or nullptr
    LaunchProblem problem;
};

class LaunchProblems : public ProgramLauncherTest,
                       public testing::WithParamInterface<ProblemCase> {};

TEST_P(LaunchProblems, AnswerWhyNothingStarted) {
    const ProblemCase& c = GetParam();
    WriteMimeApps(c.mimeApps);
    // broken.desktop is written only when a body is given, so cases with nullptr name an entry
    // that does not exist.
    if (c.entry) InstallEntry("broken.desktop", c.entry);
    // The file /tmp/a need not exist, because only the outcome of the lookup and start is checked.
    EXPECT_EQ(LaunchProgramForFileType(c.key, "/tmp/a", true), c.problem);
}

// The lambda names each case by its name field, so each name must be a valid gtest parameter name
// and unique.
INSTANTIATE_TEST_SUITE_P(Registrations, LaunchProblems, testing::Values(
    ProblemCase{"unknownFileType", ".kvo-no-such-type", "", nullptr, LaunchProblem::NoFileType},
    ProblemCase{"emptyKey", "", "", nullptr, LaunchProblem::NoFileType},
    ProblemCase{"noProgramForType", ".kvonone", "", nullptr, LaunchProblem::NoRegisteredProgram},
    ProblemCase{"entryNotInstalled", ".kvonone",
                "[Default Applications]\napplication/x-kvo-unregistered=gone.desktop\n", nullptr,
                LaunchProblem::NoRegisteredProgram},
    ProblemCase{"hiddenEntry", ".kvonone",
                "[Default Applications]\napplication/x-kvo-unregistered=broken.desktop\n",
                "Hidden=true\nExec=/bin/true %f\n", LaunchProblem::NoRegisteredProgram},
    ProblemCase{"entryWithoutExec", ".kvonone",
                "[Default Applications]\napplication/x-kvo-unregistered=broken.desktop\n",
                "Name=No command\n", LaunchProblem::NoOpenCommand},
    ProblemCase{"execWithOpenQuote", ".kvonone",
                "[Default Applications]\napplication/x-kvo-unregistered=broken.desktop\n",
                "Exec=\"/bin/true %f\n", LaunchProblem::NoOpenCommand},
    // A registered program that cannot be started is a failure, not a success.
    ProblemCase{"programMissing", ".kvonone",
                "[Default Applications]\napplication/x-kvo-unregistered=broken.desktop\n",
                "Exec=/nonexistent/editor %f\n", LaunchProblem::NotStarted},
    ProblemCase{"programNotExecutable", ".kvonone",
                "[Default Applications]\napplication/x-kvo-unregistered=broken.desktop\n",
                "Exec=/etc/hostname %f\n", LaunchProblem::NotStarted}),
    [](const testing::TestParamInfo<ProblemCase>& info) { return info.param.name; });

TEST_F(ProgramLauncherTest, StartProgramFindsNamesOnThePath) {
    // A bare name is looked up on PATH, both with and without waiting.
    EXPECT_TRUE(StartProgram({"true"}, true));
    EXPECT_TRUE(StartProgram({"true"}, false));
}

TEST_F(ProgramLauncherTest, StartProgramAnswersFalseWhenNothingStarted) {
    // An empty list, an empty name, an unknown name and a missing path all start nothing.
    EXPECT_FALSE(StartProgram({}, true));
    EXPECT_FALSE(StartProgram({""}, false));
    EXPECT_FALSE(StartProgram({"kvo-no-such-program-anywhere"}, true));
    EXPECT_FALSE(StartProgram({"/nonexistent/editor", "/tmp/a"}, false));
}

TEST_F(ProgramLauncherTest, StartProgramWaitsForTheEnd) {
    // The probe receives the record path as its first argument, so the record holds only the two
    // arguments after it, and the blank in the last one shows it was passed whole.
    EXPECT_TRUE(
        StartProgram({KVO_LAUNCH_PROBE, record_.string(), "notepad", "/tmp/a b.txt"}, true));
    EXPECT_EQ(Received(), "notepad\n/tmp/a b.txt\n");
}

}  // namespace
