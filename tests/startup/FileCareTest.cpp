// The care of the database file: pruning, dated copies, save and restore with their dialogs.

#include <sys/stat.h>

#include <ctime>
#include <functional>
#include <map>
#include <regex>

#include "tests/startup/MainWindowFixture.h"
#include "tests/support/DamagedDatabase.h"

namespace {

// Fixture on a window already started on the empty template, with an empty dbbackups folder for
// each test, so Backups() lists only the files a test makes or the window writes.
class FileCareTest : public RunningMainWindowTest {
protected:
    void SetUp() override {
        RunningMainWindowTest::SetUp();
        // Removing and recreating the folder drops anything left in it before the test, so every
        // count of Backups() starts from zero.
        fs::remove_all(program / "dbbackups");
        fs::create_directories(program / "dbbackups");
    }

    // Counts through the window's own connection, so it sees what the window sees after a restore.
    // It gives -1 when the query fails to open, which no real count can equal.
    long TripCount() {
        WQuery count(window->transaction_KVO.get());
        count.SetSQL("select count(*) from Trips");
        return count.Open() ? count.GetValue(0, 0).AsLong() : -1;
    }

    // Builds a database outside the program folder from the template and runs the given SQL on it.
    // An empty string leaves a plain copy of the template.
    fs::path SavedFile(const std::string& name, const std::string& sql) {
        const fs::path file = root.Path() / name;
        fs::copy_file(program / "KestavoEmpty.db", file);
        RunSqliteOnFile(file, sql);
        return file;
    }
};

}  // namespace

// Twenty-five dated names, days 01 to 25, plus one file of another name. Pruning keeps the 19 last
// in name order, so days 01 to 06 go and day 07 comes first. notes.txt stays, and it sorts after
// every "Kestavo_" name because 'n' is above 'K'.
TEST_F(FileCareTest, PruningKeepsTheNineteenNewestByName) {
    for (int day = 1; day <= 25; ++day) {
        char name[64];
        std::snprintf(name, sizeof name, "Kestavo_202001%02d_1200.db", day);
        WriteFileText(program / "dbbackups" / name, "x");
    }
    WriteFileText(program / "dbbackups" / "notes.txt", "not a copy");
    window->PruneBackups();
    std::vector<std::string> left = Backups();
    ASSERT_EQ(left.size(), 20u);   // 19 copies and the other file
    EXPECT_EQ(left.front(), "Kestavo_20200107_1200.db");
    // With no name given, the copy gets the dated name of the present minute, which sorts after
    // every name of 2020. That makes 21 files; the next pruning then drops day 07 and leaves 20
    // again.
    window->SaveDatabaseCopy(window->BackupFolder(), std::nullopt);
    EXPECT_EQ(Backups().size(), 21u);
    window->PruneBackups();
    EXPECT_EQ(Backups().size(), 20u);
}

TEST_F(FileCareTest, TwoCopiesInOneMinuteGiveOneFile) {
    const auto first = window->SaveDatabaseCopy(window->BackupFolder(), std::nullopt);
    const auto second = window->SaveDatabaseCopy(window->BackupFolder(), std::nullopt);
    ASSERT_TRUE(first && second);
    // The names carry the minute: the same name means the second replaced the first.
    EXPECT_EQ(Backups().size(), *first == *second ? 1u : 2u);
    // lastSavedCopy holds the path of the latest copy, and copying leaves the window's connection
    // open.
    EXPECT_EQ(window->lastSavedCopy, *second);
    EXPECT_TRUE(window->transaction_KVO->IsConnected());
}

// With no folder given, the save asks the prompter. It proposes a dated name in the program
// folder, then copies to the answered path and remembers that path's folder, with a trailing
// slash, for the next dialog.
TEST_F(FileCareTest, SaveDialogProposesTheDatedNameAndCopiesThere) {
    ASSERT_TRUE(window->ExecSQL("insert into Trips( name ) values( 'Saved trip' )"));
    const fs::path target = root.Path() / "elsewhere" / "mine.db";
    fs::create_directories(target.parent_path());
    prompter.AnswerFile(target.string());
    const auto saved = window->SaveDatabaseCopy(std::nullopt, std::nullopt);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, target.string());
    ASSERT_EQ(prompter.FileRequests().size(), 1u);
    const WFileRequest request = prompter.FileRequests()[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, "Save Database To File");
    // rfind with a start of 0 only matches at the front, so this checks that the proposed name
    // begins with "Kestavo_".
    EXPECT_EQ(request.file.rfind("Kestavo_", 0), 0u);
    EXPECT_EQ(request.folder, program.string() + "/");
    EXPECT_EQ(window->lastDatabaseFolder, target.parent_path().string() + "/");
    EXPECT_EQ(ReadFileText(target), ReadFileText(Database()));
}

// The prompter has no answer here, which reads as a cancel: the result is empty and no file is
// written.
TEST_F(FileCareTest, CancelledSaveChangesNothing) {
    EXPECT_FALSE(window->SaveDatabaseCopy(std::nullopt, std::nullopt));
    EXPECT_TRUE(window->transaction_KVO->IsConnected());
    EXPECT_TRUE(Backups().empty());
}

// The save and the restore are both refused when the answer names the open database itself. Both
// return false, and the row and the file stay.
TEST_F(FileCareTest, TheDatabaseItselfIsNeverItsOwnSaveOrRestore) {
    ASSERT_TRUE(window->ExecSQL("insert into Trips( name ) values( 'Precious' )"));
    prompter.AnswerFile(Database().string());
    EXPECT_FALSE(window->SaveDatabaseCopy(std::nullopt, std::nullopt));
    prompter.AnswerFile(Database().string());
    EXPECT_FALSE(window->RestoreDatabase(std::nullopt, true));
    EXPECT_EQ(TripCount(), 1);
    EXPECT_TRUE(fs::exists(Database()));
}

// A restore through the dialog puts the chosen file's two rows in place and reloads the grid. The
// one new file in dbbackups is the copy the restore makes of the database it replaces.
TEST_F(FileCareTest, RestoreReplacesTheDatabaseAndKeepsASafetyCopy) {
    const fs::path chosen = SavedFile("other.db", "insert into Trips( name ) values( 'A' ), ( 'B' );");
    prompter.AnswerFile(chosen.string());
    EXPECT_TRUE(window->RestoreDatabase(std::nullopt, true));
    EXPECT_EQ(TripCount(), 2);
    EXPECT_EQ(window->grid_Trips->GetNumRows(), 2);
    EXPECT_EQ(Backups().size(), 1u);
    EXPECT_EQ(prompter.FileRequests()[0].title, "Restore Database From File");
}

// Each text holds a zero character. After the restore, the zero is removed and the text after it
// is kept, so 'A', zero, 'hidden' becomes 'Ahidden'.
TEST_F(FileCareTest, ARestoredTextLosesItsZeroCharactersAndKeepsItsTail) {
    const fs::path chosen = SavedFile("other.db", "insert into Trips( id, name, location ) values"
                                                  "( 1, 'A' || char( 0 ) || 'hidden', 'Coast' || char( 0 ) || ' and hills' );");
    EXPECT_TRUE(window->RestoreDatabase(chosen.string(), true));
    // As at start-up, a worker looks through the texts, and the find is mended once it is back.
    window->zeroCharacterSearch.Wait();
    RunPostedEvents();
    ASSERT_EQ(window->grid_Trips->GetNumRows(), 1);
    EXPECT_EQ(window->grid_Trips->GetCellText(0, 0), "Ahidden");
    EXPECT_EQ(ValueOnFile(Database(), "select count(*) from Trips where name = 'Ahidden' and location = 'Coast and hills'"), 1);
}

// '1,5' reads as a number with a comma as its decimal mark and is stored as the real 1.5. 'lots'
// reads as no number and stays text.
TEST_F(FileCareTest, ARestoredNumberStoredAsTextIsStoredAsTheNumberItReads) {
    const fs::path chosen = SavedFile("other.db", "insert into People( id, name, appetite ) values"
                                                  "( 1, 'Ann', '1,5' ), ( 2, 'Bo', 'lots' );");
    EXPECT_TRUE(window->RestoreDatabase(chosen.string(), true));
    // As at start-up, a worker looks through the numbers, and the find is mended once it is back.
    window->numberTextSearch.Wait();
    RunPostedEvents();
    EXPECT_EQ(ValueOnFile(Database(), "select count(*) from People where id = 1 and typeof( appetite ) = 'real' and "
                                      "appetite = 1.5"), 1);
    EXPECT_EQ(ValueOnFile(Database(), "select count(*) from People where id = 2 and appetite = 'lots'"), 1);
}

// A file whose DBVersion says 8 is taken in and then refused. RestoreDatabase still returns true,
// but the message shows and the old database, with its single row 'Mine', is back in place and in
// the grid.
TEST_F(FileCareTest, WrongVersionRestoreShowsTheMessageAndPutsTheOldDatabaseBack) {
    ASSERT_TRUE(window->ExecSQL("insert into Trips( name ) values( 'Mine' )"));
    const fs::path old = SavedFile("old.db", "update DBVersion set version = 8; "
                                              "insert into Trips( name ) values( 'X' ), ( 'Y' );");
    EXPECT_TRUE(window->RestoreDatabase(old.string(), true));
    EXPECT_TRUE(MessageShown("Bad database version"));
    EXPECT_EQ(TripCount(), 1);
    ASSERT_EQ(window->grid_Trips->GetNumRows(), 1);
    EXPECT_EQ(window->grid_Trips->GetCellText(0, 0), "Mine");
}

// A path that does not exist returns false before anything is replaced.
TEST_F(FileCareTest, RestoreOfAMissingFileLeavesTheDatabase) {
    ASSERT_TRUE(window->ExecSQL("insert into Trips( name ) values( 'Mine' )"));
    EXPECT_FALSE(window->RestoreDatabase((root.Path() / "gone.db").string(), true));
    EXPECT_EQ(TripCount(), 1);
}

// The option is set before the restore and checked on the restored data, so the restore applies
// the window's option rather than keeping whatever the file held.
TEST_F(FileCareTest, RestoreAppliesTheCookingMeasureOption) {
    window->options.cookingMeasure = 2;
    const fs::path chosen = SavedFile("other.db", "");
    EXPECT_TRUE(window->RestoreDatabase(chosen.string(), false));
    WQuery measures(window->transaction_KVO.get());
    measures.SetSQL("select min( metric ), max( imperial ) from Measures where cooking_measure = 1");
    ASSERT_TRUE(measures.Open());
    EXPECT_EQ(measures.GetValue(0, 0).AsLong(), 0);
    EXPECT_EQ(measures.GetValue(0, 1).AsLong(), 1);
}

// One case: a name for the test, the folder the executable reports, and the program folder
// expected from it.
struct FolderCase {
    const char* name;
    const char* executableFolder;
    const char* programFolder;
};
// Prints the input folder, so a failing case shows what was passed in.
inline void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.executableFolder; }

class ProgramFolderTest : public ::testing::TestWithParam<FolderCase> {};

// Only a whole last folder name is cut, in any letter case, and only one. "/x/release/debug/"
// loses "debug" but keeps "release", while "myrelease" and "notdebug" stay whole. Every result
// ends in a slash.
TEST_P(ProgramFolderTest, CutsOneWholeLastFolderName) {
    EXPECT_EQ(ProgramFolderOf(GetParam().executableFolder), GetParam().programFolder);
}

// The lambda makes each case's name the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(
    Folders, ProgramFolderTest,
    ::testing::Values(FolderCase{"plain", "/opt/kestavo", "/opt/kestavo/"},
                      FolderCase{"release", "/opt/kestavo/Release/", "/opt/kestavo/"},
                      FolderCase{"debug", "/opt/kestavo/DEBUG", "/opt/kestavo/"},
                      FolderCase{"onlyOne", "/x/release/debug/", "/x/release/"},
                      FolderCase{"partOfAName", "/x/myrelease/", "/x/myrelease/"},
                      FolderCase{"partOfADebugName", "/x/notdebug", "/x/notdebug/"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// Builds the name a copy gets in the given minute of local time: a four-digit year, then month,
// day, hour and minute, each in two digits. tm_year counts from 1900 and tm_mon from 0, hence the
// additions.
std::string MinuteName(std::time_t when) {
    std::tm t{};
    localtime_r(&when, &t);
    char name[64];
    std::snprintf(name, sizeof name, "Kestavo_%d%02d%02d_%02d%02d.db", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min);
    return name;
}

// Matches a minute name with a two-digit number added before ".db". A plain minute name does not
// match.
bool IsSafetyCopyName(const std::string& name) {
    return std::regex_match(name, std::regex(R"(Kestavo_\d{8}_\d{4}_\d{2}\.db)"));
}

}  // namespace

// The restore's safety copy took this minute's name and overwrote the copy the user had picked,
// which was then "restored": the copy was gone and nothing was restored.
TEST_F(FileCareTest, RestoringThisMinutesCopyNeitherOverwritesItNorAnyOtherCopy) {
    // Copies are made under both this minute's and the next minute's name. Whichever minute the
    // restore's copy falls in, a file of that plain name already exists and must keep its bytes.
    const std::time_t now = std::time(nullptr);
    const fs::path thisMinute = program / "dbbackups" / MinuteName(now);
    const fs::path nextMinute = program / "dbbackups" / MinuteName(now + 60);
    fs::copy_file(Database(), thisMinute);
    fs::copy_file(Database(), nextMinute);   // should the minute turn during the test
    const std::string picked = ReadFileText(thisMinute);
    // The row is added after the copies, so the picked copy holds no trips and the database holds
    // one.
    ASSERT_TRUE(window->ExecSQL("insert into Trips( name ) values( 'By mistake' )"));
    prompter.AnswerFile(thisMinute.string());
    window->menu_1->FindItem(1003)->Click();
    // No trips means the picked copy's content was put in place rather than the database's own.
    EXPECT_EQ(TripCount(), 0);
    EXPECT_EQ(ReadFileText(thisMinute), picked);
    EXPECT_EQ(ReadFileText(nextMinute), picked);
    const std::vector<std::string> names = Backups();
    // Three files: the two made above and the restore's safety copy, which took a numbered name
    // instead of either existing one.
    ASSERT_EQ(names.size(), 3u);
    const auto safety = std::find_if(names.begin(), names.end(), IsSafetyCopyName);
    ASSERT_NE(safety, names.end());
    // The first 21 characters are "Kestavo_", eight date digits, an underscore and four time
    // digits, so this compares only the minute.
    EXPECT_EQ(safety->substr(0, 21), MinuteName(now).substr(0, 21));   // this minute's number
    // The safety copy holds the database as it was before the restore.
    prompter.AnswerFile((program / "dbbackups" / *safety).string());
    window->menu_1->FindItem(1003)->Click();
    EXPECT_EQ(TripCount(), 1);
}

// Three restores each make a safety copy. Within one minute they take numbers 01, 02 and 03.
TEST_F(FileCareTest, SafetyCopiesOfOneMinuteTakeTheNextFreeNumber) {
    const fs::path chosen = SavedFile("other.db", "");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(window->RestoreDatabase(chosen.string(), true));
    std::vector<std::string> safety;
    for (const std::string& name : Backups())
        if (IsSafetyCopyName(name)) safety.push_back(name);
    ASSERT_EQ(safety.size(), 3u);
    // Within a minute (the restores may straddle two) the numbers count up from 01.
    std::map<std::string, std::vector<std::string>> byMinute;
    // The characters from 22 on skip the underscore at 21 and take the two-digit number. Backups()
    // is sorted, so within each minute the numbers arrive in order.
    for (const std::string& name : safety) byMinute[name.substr(0, 21)].push_back(name.substr(22, 2));
    for (const auto& [minute, numbers] : byMinute)
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            char expected[8];
            std::snprintf(expected, sizeof expected, "%02zu", i + 1);
            EXPECT_EQ(numbers[i], expected) << minute;
        }
}

// Eighteen plain minutes, 1200 to 1217, plus three numbered copies make 21 files, so pruning
// removes two. In byte order '.' sorts below '_', so 1200 comes before 1200_01. "1200_02" sorts
// before "1201" because '0' is below '1'. The two removed are therefore 1200 and 1200_01.
TEST_F(FileCareTest, PruningSortsNumberedCopiesAfterTheirMinuteAndBeforeTheNext) {
    std::vector<std::string> names;
    for (int minute = 0; minute < 18; ++minute) {
        char name[64];
        std::snprintf(name, sizeof name, "Kestavo_20200101_12%02d.db", minute);
        names.push_back(name);
    }
    names.push_back("Kestavo_20200101_1200_01.db");
    names.push_back("Kestavo_20200101_1200_02.db");
    names.push_back("Kestavo_20200101_1201_01.db");
    for (const std::string& name : names) WriteFileText(program / "dbbackups" / name, "x");
    window->PruneBackups();
    const std::vector<std::string> left = Backups();
    ASSERT_EQ(left.size(), 19u);
    EXPECT_EQ(left[0], "Kestavo_20200101_1200_02.db");
    EXPECT_EQ(left[1], "Kestavo_20200101_1201.db");
    EXPECT_EQ(left[2], "Kestavo_20200101_1201_01.db");
    EXPECT_EQ(left[3], "Kestavo_20200101_1202.db");
}

// The pruning before the safety copy deleted the oldest copy, also when it was the very one
// being restored.
TEST_F(FileCareTest, PruningNeverDeletesTheCopyBeingRestored) {
    // The copy with one trip gets the oldest name, and 19 newer copies follow, 20 in all. Pruning
    // to 19 must spare the file being restored, so the oldest of the rest goes instead; the safety
    // copy then makes 20.
    const fs::path oldest = SavedFile("oldest.db", "insert into Trips( name ) values( 'Oldest' );");
    fs::rename(oldest, program / "dbbackups" / "Kestavo_20000101_0000.db");
    for (int day = 1; day <= 19; ++day) {
        char name[64];
        std::snprintf(name, sizeof name, "Kestavo_202001%02d_1200.db", day);
        WriteFileText(program / "dbbackups" / name, "x");
    }
    EXPECT_TRUE(window->RestoreDatabase((program / "dbbackups" / "Kestavo_20000101_0000.db").string(), true));
    EXPECT_EQ(TripCount(), 1);
    const std::vector<std::string> left = Backups();
    EXPECT_EQ(left.size(), 20u);   // 19 after the pruning, and the safety copy
    EXPECT_EQ(left.front(), "Kestavo_20000101_0000.db");
    // The first of the newer names is the one pruned in place of the source.
    EXPECT_EQ(std::count(left.begin(), left.end(), "Kestavo_20200101_1200.db"), 0);
}

// A copy into a folder that cannot be written looked exactly like success.
TEST_F(FileCareTest, ASaveThatCannotBeWrittenIsReportedAndChangesNothing) {
    // The target's folder is a regular file, so the copy fails with "Not a directory". The test
    // checks the message's caption, text, icon and button, and that lastSavedCopy, the connection
    // and the database are left as they were.
    ASSERT_TRUE(window->ExecSQL("insert into Trips( name ) values( 'Mine' )"));
    const std::string before = ReadFileText(Database());
    const std::string lastCopy = window->lastSavedCopy;
    WriteFileText(root.Path() / "blocker", "a file where a folder should be");
    const fs::path target = root.Path() / "blocker" / "mine.db";
    prompter.AnswerFile(target.string());
    window->menu_1->FindItem(1001)->Click();
    ASSERT_EQ(prompter.Messages().size(), 1u);
    const auto shown = prompter.Messages()[0];
    EXPECT_EQ(shown.caption, "Database File Error");
    EXPECT_EQ(shown.text, "The database could not be copied to '" + target.string() +
                              "':\r\nNot a directory");
    EXPECT_EQ(shown.icon, WMessageIcon::Stop);
    EXPECT_EQ(shown.buttons, WMessageButtons::OK);
    EXPECT_EQ(window->lastSavedCopy, lastCopy);
    EXPECT_TRUE(window->transaction_KVO->IsConnected());
    EXPECT_EQ(TripCount(), 1);
    EXPECT_EQ(ReadFileText(Database()), before);
}

// make prepares the path the restore will read, and reason is the system's error text expected at
// the end of the message.
struct UnreadableSource {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
    friend void PrintTo(const UnreadableSource& c, std::ostream* os) { *os << c.name; }
};

// The same running-window fixture, run once for each kind of unreadable source.
class FailedRestoreCopyTest : public FileCareTest,
                              public ::testing::WithParamInterface<UnreadableSource> {};

TEST_P(FailedRestoreCopyTest, IsReportedAndKeepsTheDatabase) {
    ASSERT_TRUE(window->ExecSQL("insert into Trips( name ) values( 'Mine' )"));
    const fs::path source = root.Path() / "picked.db";
    GetParam().make(source);
    // Each source fails before the database is touched: the result is false, the message names the
    // path and reason, and the one row stays.
    EXPECT_FALSE(window->RestoreDatabase(source.string(), true));
    EXPECT_TRUE(MessageShown("Database File Error", "The database '" + source.string() +
                                                        "' could not be read:\r\n" + GetParam().reason));
    EXPECT_TRUE(window->transaction_KVO->IsConnected());
    EXPECT_EQ(TripCount(), 1);
}

// "Folder" puts a directory at the path, "Missing" leaves nothing there, and "Pipe" makes a FIFO
// readable and writable by its owner.
INSTANTIATE_TEST_SUITE_P(
    Sources, FailedRestoreCopyTest,
    ::testing::Values(
        UnreadableSource{"Folder", [](const fs::path& path) { fs::create_directory(path); },
                         "Is a directory"},
        UnreadableSource{"Missing", [](const fs::path&) {}, "No such file or directory"},
        // A pipe never ends: the copy must not wait for it.
        UnreadableSource{"Pipe", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
                         "Operation not supported"}),
    [](const auto& info) { return std::string(info.param.name); });

// The File menu's restore treats a file that holds no database as a database of another version
// and refuses a damaged one as damaged: the message, and the current database stays in place.
struct BrokenFileCase {
    // caption must equal the message's caption. textPart only has to occur in its text, so the
    // empty textPart of ZeroBytes matches any text.
    const char* name;
    BrokenDatabase kind;
    const char* caption;
    const char* textPart;
    friend void PrintTo(const BrokenFileCase& c, std::ostream* os) { *os << c.name; }
};

class RestoreBrokenFileTest : public FileCareTest,
                              public ::testing::WithParamInterface<BrokenFileCase> {};

// The restore comes through the menu and the dialog. Besides the message and the kept database,
// the broken file's bytes must be unchanged, so a refused restore never writes to its source.
TEST_P(RestoreBrokenFileTest, IsRefusedWithItsReasonAndTheDatabaseStays) {
    ASSERT_TRUE(window->ExecSQL("insert into Trips( name ) values( 'Mine' )"));
    const fs::path broken = root.Path() / "broken.db";
    WriteBrokenDatabase(GetParam().kind, broken);
    const std::string brokenBytes = ReadFileText(broken);
    prompter.AnswerFile(broken.string());
    window->menu_1->FindItem(1002)->Click();
    EXPECT_TRUE(MessageShown(GetParam().caption, GetParam().textPart));
    EXPECT_TRUE(window->transaction_KVO->IsConnected());
    EXPECT_EQ(TripCount(), 1);
    ASSERT_EQ(window->grid_Trips->GetNumRows(), 1);
    EXPECT_EQ(window->grid_Trips->GetCellText(0, 0), "Mine");
    EXPECT_EQ(ReadFileText(broken), brokenBytes);
}

// A copy cut short, or one whose DBVersion page is damaged, was refused as "Bad database version";
// so was a text file, which holds no database of any version.
INSTANTIATE_TEST_SUITE_P(
    Files, RestoreBrokenFileTest,
    ::testing::Values(
        BrokenFileCase{"ZeroBytes", BrokenDatabase::ZeroBytes, "Bad database version", ""},
        BrokenFileCase{"TextFile", BrokenDatabase::TextFile, "Startup Error", "is not a Kestavo database"},
        BrokenFileCase{"TruncatedToHalf", BrokenDatabase::TruncatedToHalf, "Database File Error", "is damaged"},
        BrokenFileCase{"VersionPageDamaged", BrokenDatabase::VersionPageDamaged, "Database File Error",
                       "is damaged"}),
    [](const auto& info) { return std::string(info.param.name); });

// A save onto the database's journal or write-ahead log was taken, and SQLite then deleted the
// copy (or rolled it into the database); a restore from one is no database of the user's.
class CompanionOfTheDatabaseTest : public FileCareTest, public ::testing::WithParamInterface<std::string> {};

// The path is the database's own path with the suffix added. The save is refused with its own
// reason, the file is never created, and the connection stays open.
TEST_P(CompanionOfTheDatabaseTest, IsRefusedAsASaveTargetWithAWord) {
    const fs::path companion = Database().string() + GetParam();
    prompter.AnswerFile(companion.string());
    EXPECT_FALSE(window->SaveDatabaseCopy(std::nullopt, std::nullopt));
    EXPECT_TRUE(MessageShown("Database File Error", "The database could not be copied to '" + companion.string() +
                                                        "':\r\nIt is the database Kestavo has open"));
    EXPECT_FALSE(fs::exists(companion));
    EXPECT_TRUE(window->transaction_KVO->IsConnected());
}

// Drops the leading '-' from each suffix, so the test names read "journal", "wal" and "shm".
INSTANTIATE_TEST_SUITE_P(Companions, CompanionOfTheDatabaseTest, ::testing::Values("-journal", "-wal", "-shm"),
                         [](const auto& info) { return info.param.substr(1); });

// A legal name of 255 bytes was refused as "File name too long": the temporary name was longer.
TEST_F(FileCareTest, ASaveUnderANameOfTheLongestLengthIsMade) {
    // 252 characters and ".db" make a file name of 255 bytes. The save succeeds with no message,
    // and the copy equals the database byte for byte.
    const fs::path target = root.Path() / (std::string(252, 'k') + ".db");
    prompter.AnswerFile(target.string());
    ASSERT_TRUE(window->SaveDatabaseCopy(std::nullopt, std::nullopt));
    EXPECT_TRUE(prompter.Messages().empty());
    EXPECT_EQ(ReadFileText(target), ReadFileText(Database()));
}
