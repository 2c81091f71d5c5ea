// The food update from File > "Download database update..." against real web servers on free
// ports of 127.0.0.1: the information file, the version check, the names an update may have,
// the download window with its progress and Cancel, the archive unpacked apart from the program
// folder, and the servers that answer badly or not at all.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "exchange/OnlineService.h"
#include "exchange/WinDownloadFile.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ModalTakeOver.h"
#include "platform/forms/WThread.h"
#include "tests/companion/ZipBuilder.h"
#include "tests/platform/net/LocalServers.h"
#include "tests/startup/MainWindowFixture.h"
#include "tests/support/FileRefusals.h"
#include "tests/support/FileText.h"
#include "tests/support/LeaveForm.h"
#include "tests/support/StrictModalForms.h"
#include "tests/support/TreeSnapshot.h"

namespace fs = std::filesystem;

namespace {

// An information file the update accepts: a version line, then the name of the update file, which
// ends up in the program folder as food_2004.kvo. Version 302 passes the check and 303 is refused
// as too new.
constexpr const char* GoodInfo = "version: 302\r\nfood_2004\r\n";

// A two-row Ingredients update in the exchange line format, with ids 0 and 1. The tests check that
// it arrives unchanged as food_2004.kvo and that both names are then in the table.
std::string FoodRows() {
    return "kvo_1_0:\r\nload_version: 103\r\ntable: Ingredients\r\n"
           "rows_start: id, name, def_measure, unit_measure, unit_measure_name, unit_measure_size, notes, "
           "modified, licensor\r\n"
           "row_start:\r\ncol_val_int: 0\r\ncol_val_str: Trail oats\r\ncol_val_int: 14\r\ncol_val_int: 0\r\n"
           "col_val_str: \r\ncol_val_double: 1.0000\r\ncol_val_str: \r\ncol_val_str: 2004-03-01 10:00:00\r\n"
           "col_val_str: \r\nrow_end:\r\n"
           "row_start:\r\ncol_val_int: 1\r\ncol_val_str: Dried apricots\r\ncol_val_int: 14\r\ncol_val_int: 0\r\n"
           "col_val_str: \r\ncol_val_double: 1.0000\r\ncol_val_str: \r\ncol_val_str: 2004-03-01 10:00:00\r\n"
           "col_val_str: \r\nrow_end:\r\nrows_end:\r\nkvo_end:\r\n";
}

// Bytes that do not compress, so that an archive is as long as its data.
std::string NoiseBytes(std::size_t size) {
    // A linear congruential step from a fixed seed, with each byte taken from the state's bits 16
    // and up, so the bytes are the same on each run and do not compress.
    std::string bytes(size, '\0');
    unsigned state = 12345;
    for (char& c : bytes) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
    return bytes;
}

// Waits, serving events, until the condition holds or the deadline has passed.
template <class Condition>
bool WaitFor(Condition condition, int milliseconds = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The condition is asked once more, so the result is the state at return, not the loop's last
    // check.
    return condition();
}

// Each test serves files from site, a temporary folder, through a local web server, and points the
// program at it with kvo_online.conf. The update's remote files sit under KVOUpdate.
class FoodUpdateTest : public RunningMainWindowTest {
protected:
    void SetUp() override {
        RunningMainWindowTest::SetUp();
        // Messages from startup are dropped, so Captions lists only the update's own.
        prompter.Clear();
        fs::create_directories(site.File("KVOUpdate"));
    }
    fs::path Program(const std::string& name) const { return program / name; }
    fs::path Remote(const std::string& name) const { return site.File("KVOUpdate/" + name); }
    // The default extra line shortens the stall time; the silent-server test passes an empty text
    // to keep the built-in one.
    void PointAt(int port, const std::string& more = "stall_seconds = 5\n") {
        ASSERT_TRUE(WriteFileText(Program("kvo_online.conf"),
                                  "web_host = 127.0.0.1\nweb_port = " + std::to_string(port) + "\n" + more));
    }
    // The site as the download window's label and the connection messages write it.
    std::string SiteText(int port) const { return "127.0.0.1:" + std::to_string(port); }
    void WriteInfo(const std::string& text) { ASSERT_TRUE(WriteFileText(Remote("kvoupdate_info.txt"), text)); }
    void WriteArchive(const std::vector<ZipEntrySpec>& entries) {
        ASSERT_TRUE(WriteZip(Remote("kvoupdate.zip").string(), entries));
    }
    void WriteGoodUpdate() {
        WriteInfo(GoodInfo);
        WriteArchive({{"food_2004.kvo", FoodRows()}});
    }
    // Answers the first question with OK, the rest from answers, and runs the update.
    void RunUpdate(const std::vector<WMessageAnswer>& answers = {}) {
        // The first answer goes to the 'Download food update' question, the rest to questions that
        // follow, such as 'Update already exists'.
        prompter.Answer(WMessageAnswer::OK);
        for (WMessageAnswer answer : answers) prompter.Answer(answer);
        window->DownloadFoodUpdate();
    }
    // The download window as it shows, left to run to its end.
    void ExpectDownloadWindow() {
        ModalTakeOver::Expect("WinDownloadFile", [this](WForm& window) {
            // The three labels are read once, as the window opens, to check the site, the remote
            // path and the local file shown.
            shown = {window.FindControl("label_WebSite")->GetText(), window.FindControl("label_InFile")->GetText(),
                     window.FindControl("label_OutFile")->GetText()};
        });
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (const auto& message : prompter.Messages()) captions.push_back(message.caption);
        return captions;
    }
    std::string LastText() const { return prompter.Messages().empty() ? "" : prompter.Messages().back().text; }
    // The private folder an archive is being unpacked into; empty when there is none.
    fs::path UnpackFolder() const {
        // The folder is found by its name prefix .kvo_update_ in the program folder; rfind from 0
        // is a prefix test, and the first match is returned.
        for (const std::string& name : ListFolder(program))
            if (name.rfind(".kvo_update_", 0) == 0) return program / name;
        return {};
    }
    bool UnpackFolderLeft() const { return !UnpackFolder().empty(); }

    // Takes a whole query rather than a table name, so tests can count rows by name.
    long Count(const std::string& sql) {
        WQuery query(window->transaction_KVO.get());
        query.SetSQL(sql);
        EXPECT_TRUE(query.Open()) << sql;
        return static_cast<long>(query.GetValue(0, 0).AsLong());
    }

    StrictModalForms strictModalForms;
    TempFolder site;
    // Labels read by ExpectDownloadWindow: the site, the remote file and the local file.
    std::vector<std::string> shown;
};

// The good path end to end: the question, the download to jnk.zip in the program folder, the
// unpack, the import, and the success message naming the update file.
TEST_F(FoodUpdateTest, AGoodUpdateIsDownloadedUnpackedAndImported) {
    LocalHttpServer server(site.Path());
    ASSERT_TRUE(server.Running());
    PointAt(server.Port());
    WriteGoodUpdate();
    ExpectDownloadWindow();
    RunUpdate();
    EXPECT_EQ(shown, (std::vector<std::string>{SiteText(server.Port()), "/KVOUpdate/kvoupdate.zip",
                                               Program("jnk.zip").string()}));
    // Both rows of FoodRows reached the database.
    EXPECT_EQ(Count("select count(*) from Ingredients where name in ('Trail oats', 'Dried apricots')"), 2);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Download food update", "Food update successful"}));
    EXPECT_EQ(prompter.Messages()[0].icon, WMessageIcon::Question);
    EXPECT_EQ(prompter.Messages()[0].buttons, WMessageButtons::OKCancel);
    EXPECT_EQ(prompter.Messages()[1].icon, WMessageIcon::Information);
    EXPECT_NE(LastText().find("food items in the import file:\r\n" + Program("food_2004.kvo").string() + "\r\n"),
              std::string::npos);
    // The update file stays as the mark of a downloaded update; the archive goes.
    EXPECT_EQ(ReadFileText(Program("food_2004.kvo")), FoodRows());
    EXPECT_FALSE(fs::exists(Program("jnk.zip")));
    // The private unpack folder is gone once the update ends.
    EXPECT_FALSE(UnpackFolderLeft());
}

TEST_F(FoodUpdateTest, CancelInTheFirstQuestionFetchesNothing) {
    LocalHttpServer server(site.Path());
    PointAt(server.Port());
    WriteGoodUpdate();
    prompter.Answer(WMessageAnswer::Cancel);
    // The menu item with id 1009 starts the update; it must be enabled to be clicked.
    ASSERT_TRUE(window->menu_1->FindItem(1009)->GetItemEnabled());
    window->menu_1->FindItem(1009)->Click();
    // Only the question was shown, because Cancel ends the update before the information file is
    // fetched.
    EXPECT_EQ(Captions(), std::vector<std::string>{"Download food update"});
    EXPECT_FALSE(fs::exists(Program("food_2004.kvo")));
}

TEST_F(FoodUpdateTest, AVersionAboveOursIsRefusedBeforeAnyDownload) {
    LocalHttpServer server(site.Path());
    PointAt(server.Port());
    WriteInfo("version: 303\r\nfood_2004\r\n");
    WriteArchive({{"food_2004.kvo", FoodRows()}});
    RunUpdate();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Download food update", "Product version too old"}));
    EXPECT_EQ(LastText(), std::string("This update requires a newer version of this program.\r\nPlease visit our web "
                                      "site at '") + MakerWebSite + "' to download and\r\ninstall the latest product update.");
    EXPECT_FALSE(fs::exists(Program("food_2004.kvo")));
}

TEST_F(FoodUpdateTest, ANotFoundInformationFileIsAnErrorNeverData) {
    LocalHttpServer server(site.Path());
    PointAt(server.Port());
    RunUpdate();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Download food update", "Update download failed"}));
    // The server's 404 status ends the check; the not-found page is not read as a version.
    EXPECT_EQ(LastText(), "The server answered 404 File not found.");
}

TEST_F(FoodUpdateTest, AnInformationFileOfMoreThanAMegabyteIsNotRead) {
    LocalHttpServer server(site.Path());
    PointAt(server.Port());
    // About 1.1 million bytes follow the two good lines, so the size limit is passed even though
    // the file starts well.
    WriteInfo("version: 302\r\nfood_2004\r\n" + std::string(1100000, 'x'));
    RunUpdate();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Download food update", "Update download failed"}));
    EXPECT_EQ(LastText(), "Could not read the file: KVOUpdate/kvoupdate_info.txt");
}

TEST_F(FoodUpdateTest, NoServerIsAConnectionError) {
    // A free port with nothing listening on it.
    const int port = FreeLocalPort();
    PointAt(port);
    RunUpdate();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Download food update", "Update download failed"}));
    EXPECT_EQ(LastText(), "Could not connect to the web site: " + SiteText(port));
}

// With the built-in stall time: a server that accepts and never answers cannot hold the program.
TEST_F(FoodUpdateTest, AServerThatNeverAnswersEndsInAnErrorWithinThirtySeconds) {
    SilentServer server;
    // No stall_seconds line, so the built-in stall time is what ends the wait.
    PointAt(server.Port(), "");
    const auto start = std::chrono::steady_clock::now();
    RunUpdate();
    // The built-in stall time must end the request well inside 30 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Download food update", "Update download failed"}));
    EXPECT_EQ(LastText(), "Could not send the request to the file: KVOUpdate/kvoupdate_info.txt");
}

TEST_F(FoodUpdateTest, AMissingArchiveIsTheNotFoundMessage) {
    LocalHttpServer server(site.Path());
    PointAt(server.Port());
    WriteInfo(GoodInfo);
    ExpectDownloadWindow();
    RunUpdate();
    // Three messages: the question, the download window's not-found message, and the import's
    // error for the missing update file.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Download food update", "Connection error", "Database File Error"}));
    EXPECT_EQ(prompter.Messages()[1].text, "The file '/KVOUpdate/kvoupdate.zip' does not exist on the remote server '" +
                              SiteText(server.Port()) +
                              "'.\r\nTry downloading a few more times in case it is a sporadic\r\nInternet error.\r\n"
                              "Contact Velmora Technologies if the error persists:\r\n" + SupportAddress);
    EXPECT_FALSE(fs::exists(Program("jnk.zip")));
}

struct BadArchiveCase {
    const char* label;
    // The status line the server sends for the archive, written as a .status file beside it; an
    // empty text keeps 200.
    const char* status;   // "" for 200
    const char* body;
    const char* caption;
    // The start the second message must have.
    const char* textStart;
};
void PrintTo(const BadArchiveCase& c, std::ostream* os) { *os << c.label; }

class BadArchiveTest : public FoodUpdateTest, public testing::WithParamInterface<BadArchiveCase> {};

TEST_P(BadArchiveTest, ShowsTheDownloadWindowsMessage) {
    SlowHttpServer server(site.Path(), 100000);
    ASSERT_TRUE(server.Running());
    PointAt(server.Port());
    WriteInfo(GoodInfo);
    // The archive is replaced by the case's body, so no real zip is served.
    ASSERT_TRUE(WriteFileText(Remote("kvoupdate.zip"), GetParam().body));
    if (*GetParam().status) ASSERT_TRUE(WriteFileText(Remote("kvoupdate.zip.status"), GetParam().status));
    ExpectDownloadWindow();
    RunUpdate();
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{"Download food update", GetParam().caption, "Database File Error"}));
    // A prefix test on the download window's message.
    EXPECT_EQ(prompter.Messages()[1].text.rfind(GetParam().textStart, 0), 0u) << prompter.Messages()[1].text;
    EXPECT_FALSE(fs::exists(Program("food_2004.kvo")));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BadArchiveTest,
    testing::Values(BadArchiveCase{"ServiceUnavailable", "503 Service Unavailable", "busy", "Connection error",
                                   "Could not connect to the web site to retrieve the database.\r\n"},
                    BadArchiveCase{"NotFoundPageAsOK", "", "<html><h1>404 NOT Found</h1></html>", "Connection error",
                                   "The file '/KVOUpdate/kvoupdate.zip' does not exist"}),
    [](const testing::TestParamInfo<BadArchiveCase>& info) { return std::string(info.param.label); });

class BadNameTest : public FoodUpdateTest, public testing::WithParamInterface<const char*> {};

TEST_P(BadNameTest, IsInvalidDownloadInformation) {
    LocalHttpServer server(site.Path());
    PointAt(server.Port());
    // Each name is refused while the information file is read, so the next message is the one
    // about the format.
    WriteInfo(GetParam());
    RunUpdate();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Download food update", "Invalid download information"}));
    EXPECT_EQ(LastText(), "The downloaded information was not properly formatted. Please try again.");
}

// The names climb out of the folder or are empty, a line end is missing or spaces follow the
// version, and the last two are an absolute path and a line with no colon.
INSTANTIATE_TEST_SUITE_P(Names, BadNameTest,
                         testing::Values("version: 302\r\n../Kestavo\r\n", "version: 302\r\n\r\n",
                                         "version: 302\r\nfood_2004", "version: 302   \r\nfood_2004\r\n",
                                         "version: 302\r\n/etc/passwd\r\n", "no colon here\r\nfood_2004\r\n"));

TEST_F(FoodUpdateTest, ANameThatClimbsOutOfTheProgramFolderDeletesNothingThere) {
    // A file beside the program folder, named after it, which a name climbing one level out would
    // reach.
    const fs::path victim = program.parent_path() / (program.filename().string() + "_victim.kvo");
    ASSERT_TRUE(WriteFileText(victim, "kept"));
    LocalHttpServer server(site.Path());
    PointAt(server.Port());
    // The name ../<folder>_victim, with .kvo added, would point at the victim file.
    WriteInfo("version: 302\r\n../" + program.filename().string() + "_victim\r\n");
    WriteArchive({{"food_2004.kvo", FoodRows()}});
    // OK is also queued for an 'Update already exists' question, so if the name were taken, the
    // file there would be replaced.
    RunUpdate({WMessageAnswer::OK});
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Download food update", "Invalid download information"}));
    EXPECT_EQ(ReadFileText(victim), "kept");
    // The file lies outside the program folder, so the test removes it.
    fs::remove(victim);
}

TEST_F(FoodUpdateTest, CancelToTheUpdateAlreadyThereLeavesItUntouched) {
    LocalHttpServer server(site.Path());
    PointAt(server.Port());
    WriteGoodUpdate();
    // An earlier update under the same name.
    ASSERT_TRUE(WriteFileText(Program("food_2004.kvo"), "earlier update"));
    // Cancel answers 'Update already exists'.
    RunUpdate({WMessageAnswer::Cancel});
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Download food update", "Update already exists"}));
    EXPECT_EQ(prompter.Messages()[1].text.rfind("You have already downloaded the update 'food_2004.kvo'\r\n", 0), 0u);
    EXPECT_EQ(ReadFileText(Program("food_2004.kvo")), "earlier update");
}

TEST_F(FoodUpdateTest, OKToTheUpdateAlreadyThereDownloadsItAgain) {
    LocalHttpServer server(site.Path());
    PointAt(server.Port());
    WriteGoodUpdate();
    ASSERT_TRUE(WriteFileText(Program("food_2004.kvo"), "earlier update"));
    ExpectDownloadWindow();
    // OK answers 'Update already exists', and the new archive then replaces the file.
    RunUpdate({WMessageAnswer::OK});
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Download food update", "Update already exists",
                                                    "Food update successful"}));
    EXPECT_EQ(ReadFileText(Program("food_2004.kvo")), FoodRows());
}

// Whatever else the archive holds stays in the private unpack folder and goes with it.
TEST_F(FoodUpdateTest, AnArchiveCannotReplaceTheDatabaseOrTheProgramsFiles) {
    LocalHttpServer server(site.Path());
    PointAt(server.Port());
    WriteInfo(GoodInfo);
    WriteArchive({{"Kestavo.db", "not a database"},
                  {"KestavoEmpty.db", "not a template"},
                  {"lib/libQuorvel1.so", "not a library"},
                  {"food_2004.kvo", FoodRows()}});
    // The template's bytes before the update, compared after it.
    const std::string emptyTemplate = ReadFileText(Program("KestavoEmpty.db"));
    std::vector<std::string> before = ListFolder(program);
    ExpectDownloadWindow();
    RunUpdate();
    EXPECT_EQ(Captions().back(), "Food update successful");
    EXPECT_EQ(Count("select count(*) from Ingredients where name = 'Trail oats'"), 1);
    // The database is not the archive's text.
    EXPECT_NE(ReadFileText(Program("Kestavo.db")), "not a database");
    EXPECT_TRUE(ReadFileText(Program("KestavoEmpty.db")) == emptyTemplate);
    // The program folder gains only the update file and the import's safety copy; the archive's
    // other entries went away with the unpack folder.
    before.push_back("food_2004.kvo");
    before.push_back("tmp.db");   // the import's safety copy
    std::sort(before.begin(), before.end());
    EXPECT_EQ(ListFolder(program), before);
}

// An archive that names a file outside its folder, whose entries cannot be read whole, that holds
// two entries of one flat name or a folder entry holding data, is refused: the program folder
// stays as it was to the byte, the user is told, nothing is imported.
struct HostileArchiveCase {
    const char* label;
    std::vector<std::string> names;
    bool commentPastEnd;
    bool foodDataShort = false;   // the update file's headers state more than its data holds
};
void PrintTo(const HostileArchiveCase& c, std::ostream* os) { *os << c.label; }

class HostileArchiveTest : public FoodUpdateTest, public testing::WithParamInterface<HostileArchiveCase> {};

TEST_P(HostileArchiveTest, IsRefusedAndChangesNothing) {
    LocalHttpServer server(site.Path());
    PointAt(server.Port());
    WriteInfo(GoodInfo);
    // The update entry's headers state FoodRows twice, while its deflated data holds it once.
    const std::string stated = FoodRows() + FoodRows();
    std::vector<ZipEntrySpec> entries = {
        GetParam().foodDataShort
            ? ZipEntrySpec{.name = "food_2004.kvo", .data = RawDeflate(FoodRows()), .crc = Crc32(stated),
                           .statedSize = stated.size()}
            : ZipEntrySpec{"food_2004.kvo", FoodRows()}};
    // Each extra name adds one more entry holding a short text.
    for (const std::string& name : GetParam().names) entries.push_back({name, "not ours", 0x56cf7000, true});
    WriteArchive(entries);
    // Makes the archive's comment length run past the end of the file.
    if (GetParam().commentPastEnd) ASSERT_TRUE(SetCommentLengthPastEnd(Remote("kvoupdate.zip").string()));
    // A library file in the program folder, so a climbing entry has a file there to overwrite and
    // the snapshot would show the change.
    ASSERT_TRUE(WriteFileText(Program("libQuorvel1.so"), "the companion library"));
    const auto before = TreeSnapshot(program);
    // The parent folder's listing shows any file written beside the program folder.
    const std::vector<std::string> beside = ListFolder(program.parent_path());
    ExpectDownloadWindow();
    RunUpdate();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Download food update", "Update download failed"}));
    EXPECT_EQ(LastText(), "The downloaded update could not be unpacked, so nothing was imported.\r\nPlease try "
                          "again later.");
    EXPECT_EQ(prompter.Messages().back().icon, WMessageIcon::Stop);
    // Nothing in the program folder changed, to the byte.
    EXPECT_EQ(TreeSnapshot(program), before);
    EXPECT_EQ(ListFolder(program.parent_path()), beside);
    EXPECT_EQ(Count("select count(*) from Ingredients where name in ('Trail oats', 'Dried apricots')"), 0);
}

// The cases: names climbing out with forward slashes or with backslashes mixed in, with and
// without the bad comment length. Sound names with that comment show it refuses by itself. Then
// food_2004.kvo again under b/, the same flat name twice, a folder entry holding data, and the
// short update data.
INSTANTIATE_TEST_SUITE_P(
    Archives, HostileArchiveTest,
    testing::Values(HostileArchiveCase{"ClimbingNames", {"../Kestavo.db", "../libQuorvel1.so"}, false},
                    HostileArchiveCase{"ClimbingNamesCommentPastEnd", {"../Kestavo.db", "../libQuorvel1.so"}, true},
                    HostileArchiveCase{"ClimbingMixedSeparators", {"a\\..\\../Kestavo.db"}, true},
                    HostileArchiveCase{"SoundNamesCommentPastEnd", {"pictures.bin"}, true},
                    HostileArchiveCase{"TheUpdateTwiceInTwoFolders", {"b/food_2004.kvo"}, false},
                    HostileArchiveCase{"FolderEntryHoldingData", {"data/"}, false},
                    HostileArchiveCase{"UpdateDataShorterThanStated", {}, false, true}),
    [](const testing::TestParamInfo<HostileArchiveCase>& info) { return std::string(info.param.label); });

// The archive is unpacked while the window keeps answering: the GUI thread sees the private
// folder fill up, and the update then goes on as ever.
TEST_F(FoodUpdateTest, TheWindowAnswersWhileTheArchiveIsUnpacked) {
    LocalHttpServer server(site.Path());
    PointAt(server.Port());
    WriteInfo(GoodInfo);
    std::vector<ZipEntrySpec> entries = {{"food_2004.kvo", FoodRows()}};
    // 999 entries of 20000 bytes make the unpack long enough for the folder to be seen at two
    // different counts.
    for (int i = 0; i < 999; ++i) entries.push_back({"pictures/" + std::to_string(i) + ".bin", std::string(20000, 'p')});
    WriteArchive(entries);
    std::set<long> countsSeen;
    // Runs inside the open download window; WaitFor serves events, so the window's own work goes
    // on meanwhile.
    ModalTakeOver::Expect("WinDownloadFile", [&](WForm&) {
        bool folderSeen = false;
        WaitFor([&] {
            const fs::path folder = UnpackFolder();
            // Once the folder was seen and then has gone, the unpack is over, and the wait ends
            // with true instead of running to its deadline.
            if (folder.empty()) return folderSeen;
            folderSeen = true;
            // An iteration error ends this count quietly; the next round tries again.
            std::error_code error;
            long count = 0;
            for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
                 it.increment(error))
                ++count;
            if (count > 0) countsSeen.insert(count);
            // Two different counts mean the GUI thread ran while entries were still being written.
            return countsSeen.size() >= 2;
        });
    });
    RunUpdate();
    EXPECT_GE(countsSeen.size(), 2u);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Download food update", "Food update successful"}));
    EXPECT_EQ(ReadFileText(Program("food_2004.kvo")), FoodRows());
    EXPECT_FALSE(UnpackFolderLeft());
}

class CancelDownloadTest : public FoodUpdateTest, public testing::WithParamInterface<Leave> {};

TEST_P(CancelDownloadTest, StopsTheTransferAndDeletesThePartialArchive) {
    SlowHttpServer server(site.Path(), 20000);
    ASSERT_TRUE(server.Running());
    PointAt(server.Port());
    WriteInfo(GoodInfo);
    // 600000 bytes of noise keep the archive large, so the transfer is still running when the
    // window is left.
    WriteArchive({{"food_2004.kvo", FoodRows()}, {"noise.bin", NoiseBytes(600000), 0x56cf7000, true}});
    bool progressed = false;
    ModalTakeOver::Expect("WinDownloadFile", [&](WForm& window) {
        WWindow* progress = window.FindControl("label_Progress");
        // Waits until the label has moved off 0 K, so the leaving meets a download in progress.
        progressed = WaitFor([&] { return progress->GetText() != "0 K"; });
        // Leaves by the Cancel button, the Escape key or the close box, as the case says.
        LeaveForm(window, GetParam());
    });
    const auto start = std::chrono::steady_clock::now();
    RunUpdate();
    EXPECT_TRUE(progressed);
    // Leaving must stop the transfer rather than let it finish.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    // No message of the window; the import that follows fails on the missing update file.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Download food update", "Database File Error"}));
    // The partial archive is deleted.
    EXPECT_FALSE(fs::exists(Program("jnk.zip")));
    EXPECT_FALSE(fs::exists(Program("food_2004.kvo")));
    EXPECT_FALSE(UnpackFolderLeft());
}

INSTANTIATE_TEST_SUITE_P(Ways, CancelDownloadTest,
                         testing::Values(Leave::CancelButton, Leave::EscapeKey, Leave::CloseBox),
                         [](const testing::TestParamInfo<Leave>& info) { return std::string(ToString(info.param)); });

// Cancel pressed while the worker unpacks, after the last byte arrived: the window closes at
// once, while the unpack still runs, and nothing of the archive is imported or kept, then or
// when the unpack has ended.
class CancelUnpackTest : public FoodUpdateTest, public testing::WithParamInterface<Leave> {};

TEST_P(CancelUnpackTest, ClosesAtOnceAndNothingIsImported) {
    LocalHttpServer server(site.Path());
    PointAt(server.Port());
    WriteInfo(GoodInfo);
    // A few hundred megabytes of honest data: long enough to unpack that Cancel meets it running.
    std::vector<ZipEntrySpec> entries = {{"food_2004.kvo", FoodRows()}};
    // 500 entries of 600000 zero bytes, 300 million bytes to unpack.
    for (int i = 0; i < 500; ++i) entries.push_back({.name = "pictures/" + std::to_string(i) + ".bin", .zeros = 600000});
    WriteArchive(entries);
    bool unpacking = false;
    ModalTakeOver::Expect("WinDownloadFile", [&](WForm& window) {
        // True once the unpack folder exists and holds at least one entry.
        unpacking = WaitFor([&] {
            const fs::path folder = UnpackFolder();
            std::error_code error;
            return !folder.empty() && !fs::is_empty(folder, error);
        });
        LeaveForm(window, GetParam());
    });
    RunUpdate();
    EXPECT_TRUE(unpacking);
    EXPECT_TRUE(UnpackFolderLeft()) << "the window waited for the unpack to end";
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Download food update", "Database File Error"}));
    // The update was not imported.
    EXPECT_EQ(Count("select count(*) from Ingredients where name = 'Dried apricots'"), 0);
    // The unpack goes on after the window closed and must remove its folder within 60 seconds.
    EXPECT_TRUE(WaitFor([&] { return !UnpackFolderLeft(); }, 60000));
    EXPECT_FALSE(fs::exists(Program("food_2004.kvo")));
    EXPECT_FALSE(fs::exists(Program("jnk.zip")));
}

INSTANTIATE_TEST_SUITE_P(Ways, CancelUnpackTest,
                         testing::Values(Leave::CancelButton, Leave::EscapeKey, Leave::CloseBox),
                         [](const testing::TestParamInfo<Leave>& info) { return std::string(ToString(info.param)); });

// The download window alone, with what it shows at every report of its worker.
class WatchedDownload : public WinDownloadFile {
public:
    // Each text label_Progress held after a progress event.
    std::vector<std::string> progressShown;

protected:
    bool OnDownloadEvent(WEventData& event) override {
        // The base handler runs first, so the label read is the one it just set.
        const bool handled = WinDownloadFile::OnDownloadEvent(event);
        if (event.code == Progress) progressShown.push_back(label_Progress->GetText());
        return handled;
    }
};

// Opens the window by itself, without the update around it; the empty handler only lets it run.
TEST_F(FoodUpdateTest, ProgressIsShownAfterEachFullBlockOnly) {
    SlowHttpServer server(site.Path(), 25000);
    ASSERT_TRUE(server.Running());
    PointAt(server.Port());
    ASSERT_TRUE(WriteFileText(Remote("kvoupdate.zip"), NoiseBytes(250000)));
    ModalTakeOver::Expect("WinDownloadFile", [](WForm&) {});
    WatchedDownload window;
    EXPECT_TRUE(window.Open(nullptr, SiteText(server.Port()), "/KVOUpdate/kvoupdate.zip", Program("jnk.zip").string()));
    // For 250000 bytes, the two texts are 100000/1024 = 97.6 and 200000/1024 = 195.3, cut down;
    // the last 50000 bytes make no report.
    EXPECT_EQ(window.progressShown, (std::vector<std::string>{"97 K", "195 K"}));
    // The whole file arrived.
    EXPECT_EQ(ReadFileText(Program("jnk.zip")).size(), 250000u);
}

// The archive takes the local file's name only once it arrived whole: a download that fills the
// disk is a file error, and the archive of an earlier download is there as it was.
TEST_F(FoodUpdateTest, ADownloadOntoAFullDiskIsAFileErrorAndKeepsTheEarlierArchive) {
    LocalHttpServer server(site.Path());
    ASSERT_TRUE(WriteFileText(Remote("kvoupdate.zip"), NoiseBytes(250000)));
    ASSERT_TRUE(WriteFileText(Program("jnk.zip"), "the earlier archive"));
    ModalTakeOver::Expect("WinDownloadFile", [](WForm&) {});
    WinDownloadFile window;
    {
        // The limit is held only inside this block, so the checks after it run without it.
        FileSizeLimit full(150000);
        EXPECT_FALSE(window.Open(nullptr, SiteText(server.Port()), "/KVOUpdate/kvoupdate.zip", Program("jnk.zip").string()));
    }
    // Only the file error is shown.
    EXPECT_EQ(Captions(), std::vector<std::string>{"File error"});
    EXPECT_EQ(ReadFileText(Program("jnk.zip")), "the earlier archive");
    // No name in the folder other than jnk.zip itself starts with jnk.zip, so no partial download
    // file is left.
    for (const std::string& name : ListFolder(program))
        EXPECT_TRUE(name == "jnk.zip" || name.rfind("jnk.zip", 0) != 0) << "a cut archive is left: " << name;
}

TEST_F(FoodUpdateTest, ALocalFileThatCannotBeMadeIsAFileError) {
    LocalHttpServer server(site.Path());
    WriteGoodUpdate();
    ModalTakeOver::Expect("WinDownloadFile", [](WForm&) {});
    WinDownloadFile window;
    // A path inside a folder that does not exist.
    const std::string local = Program("no such folder/jnk.zip").string();
    EXPECT_FALSE(window.Open(nullptr, SiteText(server.Port()), "/KVOUpdate/kvoupdate.zip", local));
    EXPECT_EQ(Captions(), std::vector<std::string>{"File error"});
    // The message names the local path.
    EXPECT_EQ(LastText(), "Could not create the output file:\r\n" + local);
}

}  // namespace

namespace {

TEST_F(FoodUpdateTest, AWorkerThatCannotStartClosesTheWindowWithTheConnectionError) {
    LocalHttpServer server(site.Path());
    WriteGoodUpdate();
    ModalTakeOver::Expect("WinDownloadFile", [](WForm&) {});
    // The next worker start is refused, so the window cannot begin the download.
    WThread::RefuseNextStart();
    WinDownloadFile window;
    EXPECT_FALSE(window.Open(nullptr, SiteText(server.Port()), "/KVOUpdate/kvoupdate.zip", Program("jnk.zip").string()));
    // The refusal shows as a connection error, and Open returns false.
    EXPECT_EQ(Captions(), std::vector<std::string>{"Connection error"});
}

}  // namespace
