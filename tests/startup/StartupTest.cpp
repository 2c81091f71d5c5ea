// The start-up of the main window: data source, version check, dated copies, options, trips.

#include "tests/startup/MainWindowFixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <optional>
#include <regex>
#include <vector>

#include "shell/ApplicationClass.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/FileRefusals.h"
#include "tests/support/MainWindowDatabaseTest.h"
#include "tests/support/SecondWriter.h"


TEST_F(MainWindowTest, RunsOnTheTemplateAndWritesItsFiles) {
    SeedDatabase();
    Start();
    ASSERT_TRUE(window->HasWindow());
    EXPECT_TRUE(prompter.Messages().empty());
    EXPECT_TRUE(window->transaction_KVO->IsConnected());
    EXPECT_EQ(Backups().size(), 1u);
    // A missing options file is no error: the defaults are written back.
    EXPECT_TRUE(fs::exists(current / "kvo.dat"));
    EXPECT_TRUE(window->cb_Delete->GetEnabled());
    EXPECT_EQ(window->grid_Trips->GetNumRows(), 0);
}

TEST_F(MainWindowTest, CommandsWaitForTheStartup) {
    SeedDatabase();
    window = new TestMainWindow(program.string() + "/");
    AppMainForm = window;
    WExeApplication::SetMainForm(window);
    ASSERT_TRUE(window->Create(nullptr));
    EXPECT_TRUE(window->IsStarting());
    EXPECT_FALSE(window->cb_Delete->GetEnabled());
    EXPECT_FALSE(window->menu_1->FindItem(1001)->GetItemEnabled());
    EXPECT_TRUE(window->menu_1->FindItem(1015)->GetItemEnabled());
    QElapsedTimer timer;
    timer.start();
    while (window->IsStarting() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(window->cb_Delete->GetEnabled());
    EXPECT_TRUE(window->menu_1->FindItem(1001)->GetItemEnabled());
}

std::string KeptLine(const fs::path& kept) {
    return "\r\nYour database was kept as '" + kept.string() + "'.";
}

// The old file was kept as this minute's dated copy: a second start in the same minute replaced
// it with a copy of the template, and the pruning took it after 20 starts.
TEST_F(MainWindowTest, OlderVersionIsKeptUnderANameOfItsOwnAndReplacedByTheTemplate) {
    SeedDatabase();
    RunSqliteOnFile(Database(), "update DBVersion set version = 8; "
                          "insert into Trips( name, location ) values( 'Old trip', 'Lake' );");
    const std::string oldBytes = ReadFileText(Database());
    Start();
    ASSERT_EQ(Backups().size(), 1u);
    EXPECT_TRUE(std::regex_match(Backups()[0], std::regex(R"(Replaced_Kestavo_\d{8}_\d{4}\.db)")))
        << Backups()[0];
    const fs::path kept = program / "dbbackups" / Backups()[0];
    EXPECT_EQ(ReadFileText(kept), oldBytes);
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].caption, "Bad database version");
    EXPECT_EQ(prompter.Messages()[0].text,
              "The database you have specified is not matched with this\r\nversion of 'Kestavo'. "
              "The database could be from an older copy of\r\nthis program that is not "
              "compatible. You may be able to import\r\nan exported database file from that "
              "version, if you have one." + KeptLine(kept));
    EXPECT_EQ(window->grid_Trips->GetNumRows(), 0);
    WQuery version(window->transaction_KVO.get());
    version.SetSQL("select version from DBVersion");
    ASSERT_TRUE(version.Open());
    EXPECT_EQ(version.GetValue(0, 0).AsLong(), 9);
}

TEST_F(MainWindowTest, AKeptOldDatabaseIsNeverReplacedByTheNextOne) {
    SeedDatabase();
    RunSqliteOnFile(Database(), "update DBVersion set version = 8;");
    const std::string oldBytes = ReadFileText(Database());
    // Files kept by earlier starts of this minute and the next, whichever this start falls in.
    fs::create_directories(program / "dbbackups");
    const std::time_t now = std::time(nullptr);
    for (const std::time_t when : {now, now + 60}) {
        std::tm t{};
        localtime_r(&when, &t);
        char name[64];
        std::snprintf(name, sizeof name, "Replaced_Kestavo_%d%02d%02d_%02d%02d.db", t.tm_year + 1900,
                      t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min);
        WriteFileText(program / "dbbackups" / name, "kept earlier");
    }
    Start();
    const std::vector<std::string> kept = Backups();
    ASSERT_EQ(kept.size(), 3u);
    int earlier = 0;
    for (const std::string& name : kept) {
        if (std::regex_match(name, std::regex(R"(Replaced_Kestavo_\d{8}_\d{4}_01\.db)"))) {
            EXPECT_EQ(ReadFileText(program / "dbbackups" / name), oldBytes);
            EXPECT_TRUE(MessageShown("Bad database version", KeptLine(program / "dbbackups" / name)));
        } else {
            EXPECT_EQ(ReadFileText(program / "dbbackups" / name), "kept earlier") << name;
            ++earlier;
        }
    }
    EXPECT_EQ(earlier, 2);
}

// A start-up on a good database keeps its dated copy and prunes those to 19, but never takes a
// replaced database.
TEST_F(MainWindowTest, AKeptOldDatabaseIsNeverPruned) {
    SeedDatabase();
    fs::create_directories(program / "dbbackups");
    WriteFileText(program / "dbbackups" / "Replaced_Kestavo_20000101_0000.db", "kept");
    for (int day = 1; day <= 25; ++day) {
        char name[64];
        std::snprintf(name, sizeof name, "Kestavo_202001%02d_1200.db", day);
        WriteFileText(program / "dbbackups" / name, "x");
    }
    Start();
    EXPECT_EQ(Backups().size(), 21u);   // 19 old copies, this start's and the kept file
    EXPECT_EQ(ReadFileText(program / "dbbackups" / "Replaced_Kestavo_20000101_0000.db"), "kept");
}

// A backups folder that could not be made was reported as "No such file or directory", the
// reason of the copy into it, which says nothing of what went wrong.
TEST_F(MainWindowTest, ABackupFolderThatCannotBeMadeIsReportedWithItsOwnReason) {
    SeedDatabase();
    RunSqliteOnFile(Database(), "update DBVersion set version = 8;");
    const std::string oldBytes = ReadFileText(Database());
    fs::create_directory_symlink(root.Path() / "gone" / "drive", program / "dbbackups");
    Start();
    ASSERT_EQ(prompter.Messages().size(), 2u);
    EXPECT_EQ(prompter.Messages()[0].caption, "Bad database version");
    EXPECT_EQ(prompter.Messages()[0].text.find("kept as"), std::string::npos);
    EXPECT_EQ(prompter.Messages()[1].caption, "Database File Error");
    EXPECT_EQ(prompter.Messages()[1].text, "The database could not be copied to '" +
                                               (program / "dbbackups/").string() +
                                               "':\r\nFile exists");
    EXPECT_FALSE(window->HasWindow());
    EXPECT_EQ(ReadFileText(Database()), oldBytes);
}

TEST_F(MainWindowTest, ABackupFolderThatCannotBeMadeIsReportedAndTheGoodDatabaseRuns) {
    SeedDatabase();
    fs::create_directory_symlink(root.Path() / "gone" / "drive", program / "dbbackups");
    Start();
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].text, "The database could not be copied to '" +
                                               (program / "dbbackups/").string() +
                                               "':\r\nFile exists");
    EXPECT_TRUE(window->HasWindow());
    EXPECT_TRUE(window->transaction_KVO->IsConnected());
}

// A file that holds no database, or none with a DBVersion, once locked the user out for good
// ("could not be setup" at every start). It is of another version: kept byte for byte as this
// start's dated copy, with the template in its place.
struct BrokenCase {
    const char* name;
    std::function<void(const fs::path&)> write;
    friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }
};

class BrokenDatabaseStartTest : public MainWindowTest,
                                public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenDatabaseStartTest, AnUnreadableDatabaseIsKeptAndReplacedByTheTemplate) {
    GetParam().write(Database());
    const std::string oldBytes = ReadFileText(Database());
    Start();
    ASSERT_TRUE(window->HasWindow());
    EXPECT_TRUE(MessageShown("Bad database version", "not matched with this\r\nversion of 'Kestavo'"));
    EXPECT_FALSE(MessageShown("Startup Error"));
    ASSERT_EQ(Backups().size(), 1u);
    EXPECT_EQ(ReadFileText(program / "dbbackups" / Backups()[0]), oldBytes);
    WQuery version(window->transaction_KVO.get());
    version.SetSQL("select version from DBVersion");
    ASSERT_TRUE(version.Open());
    EXPECT_EQ(version.GetValue(0, 0).AsLong(), 9);
}

BrokenCase Broken(const char* name, BrokenDatabase kind) {
    return {name, [kind](const fs::path& path) { WriteBrokenDatabase(kind, path); }};
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenDatabaseStartTest,
    ::testing::Values(
        Broken("ZeroBytes", BrokenDatabase::ZeroBytes), Broken("TextFile", BrokenDatabase::TextFile),
        Broken("BadHeader", BrokenDatabase::BadHeader),
        BrokenCase{"NoDBVersionTable",
                   [](const fs::path& path) {
                       fs::copy_file(TemplateDatabasePath(), path);
                       RunSqliteOnFile(path, "drop table DBVersion;");
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// A damaged database was called another version and swapped for the empty template: the user's
// data was left only in a damaged kept file, and nothing pointed at the start-up copies.
class DamagedDatabaseStartTest : public MainWindowTest, public ::testing::WithParamInterface<BrokenDatabase> {};

TEST_P(DamagedDatabaseStartTest, IsToldAsDamagedAndLeftAsItIsWhenTheUserCloses) {
    WriteBrokenDatabase(GetParam(), Database());
    const std::string oldBytes = ReadFileText(Database());
    prompter.Answer(WMessageAnswer::Cancel);
    Start();
    EXPECT_FALSE(window->HasWindow());
    ASSERT_EQ(prompter.Messages().size(), 1u);
    const auto shown = prompter.Messages()[0];
    EXPECT_EQ(shown.caption, "Database Damaged");
    EXPECT_EQ(shown.text.rfind("The Kestavo database '" + Database().string() + "' is damaged:\r\n", 0), 0u)
        << shown.text;
    EXPECT_NE(shown.text.find("The start-up copies in '" + (program / "dbbackups/").string() + "'"),
              std::string::npos);
    EXPECT_NE(shown.text.find("Restore from startup backup..."), std::string::npos);
    EXPECT_EQ(shown.buttons, WMessageButtons::OKCancel);
    EXPECT_EQ(ReadFileText(Database()), oldBytes);
    EXPECT_TRUE(Backups().empty());
}

TEST_P(DamagedDatabaseStartTest, AChosenStartupCopyTakesItsPlaceAndTheDamagedFileIsKept) {
    fs::create_directories(program / "dbbackups");
    const fs::path copy = program / "dbbackups" / "Kestavo_20200101_1200.db";
    fs::copy_file(program / "KestavoEmpty.db", copy);
    RunSqliteOnFile(copy, "insert into Trips( name ) values( 'Whole' );");
    WriteBrokenDatabase(GetParam(), Database());
    const std::string oldBytes = ReadFileText(Database());
    prompter.Answer(WMessageAnswer::OK);
    prompter.AnswerFile(copy.string());
    Start();
    ASSERT_TRUE(window->HasWindow());
    ASSERT_FALSE(prompter.FileRequests().empty());
    EXPECT_EQ(prompter.FileRequests()[0].folder, (program / "dbbackups/").string());
    EXPECT_FALSE(MessageShown("Bad database version"));
    ASSERT_EQ(window->grid_Trips->GetNumRows(), 1);
    EXPECT_EQ(window->grid_Trips->GetCellText(0, 0), "Whole");
    EXPECT_EQ(ValueOnFile(Database(), "select count(*) from Trips where name = 'Whole'"), 1);
    int kept = 0;
    for (const std::string& name : Backups())
        if (name.rfind("Replaced_", 0) == 0 && ReadFileText(program / "dbbackups" / name) == oldBytes) ++kept;
    EXPECT_EQ(kept, 1);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedDatabaseStartTest,
                         ::testing::Values(BrokenDatabase::TruncatedToHalf, BrokenDatabase::VersionPageDamaged),
                         [](const auto& info) {
                             return info.param == BrokenDatabase::TruncatedToHalf ? "TruncatedToHalf"
                                                                                  : "VersionPageDamaged";
                         });

// A database that cannot be read just now is the user's data behind a passing fault: it is
// reported with the reason and left as it is, and the program ends.
TEST_F(MainWindowTest, ALockedDatabaseIsReportedAndLeftAsItIs) {
    SeedDatabase();
    RunSqliteOnFile(Database(), "insert into Trips( name ) values( 'Mine' );");
    const std::string oldBytes = ReadFileText(Database());
    SetDriverBusyTimeout("Kestavo", 100);
    {
        ExclusiveLock lock(Database());
        ASSERT_TRUE(lock.Held());
        Start();
    }
    EXPECT_TRUE(MessageShown("Startup Error", "The Kestavo database '" + Database().string() +
                                                  "' could not be opened:\r\ndatabase is locked\r\n"
                                                  "It has been left as it is."));
    EXPECT_EQ(prompter.Messages().back().icon, WMessageIcon::Stop);
    EXPECT_EQ(prompter.Messages().back().buttons, WMessageButtons::OK);
    EXPECT_FALSE(window->HasWindow());
    EXPECT_EQ(ReadFileText(Database()), oldBytes);
    EXPECT_TRUE(Backups().empty());
}

TEST_F(MainWindowTest, AFolderInPlaceOfTheDatabaseIsReportedWithTheSystemsReason) {
    fs::create_directory(Database());
    WriteFileText(Database() / "inside.txt", "kept");
    Start();
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].caption, "Startup Error");
    EXPECT_EQ(prompter.Messages()[0].text, "The Kestavo database '" + Database().string() +
                                               "' could not be opened:\r\nIs a directory\r\n"
                                               "It has been left as it is.");
    EXPECT_FALSE(window->HasWindow());
    EXPECT_EQ(ReadFileText(Database() / "inside.txt"), "kept");
    EXPECT_TRUE(Backups().empty());
}

TEST_F(MainWindowTest, MissingTemplateNeverCostsTheOldDatabase) {
    SeedDatabase();
    RunSqliteOnFile(Database(), "update DBVersion set version = 8;");
    const std::string oldBytes = ReadFileText(Database());
    fs::remove(program / "KestavoEmpty.db");
    Start();
    EXPECT_TRUE(MessageShown("Startup Error", "could not be setup"));
    EXPECT_EQ(ReadFileText(Database()), oldBytes);
}

TEST_F(MainWindowTest, DataSourceThatCannotBeWrittenEndsTheStartup) {
    SeedDatabase();
    WriteFileText(root.Path() / "blocker", "x");
    setenv("ODBCINI", (root.Path() / "blocker" / "odbc.ini").c_str(), 1);
    const std::string oldBytes = ReadFileText(Database());
    Start();
    EXPECT_TRUE(MessageShown("Startup Error",
                             "The Kestavo database could not be setup.\r\nThe most likely cause is "
                             "a corrupt installation.\r\nUninstall, and reinstall the program."));
    EXPECT_FALSE(window->HasWindow());
    EXPECT_EQ(ReadFileText(Database()), oldBytes);
}

TEST_F(MainWindowTest, CancelAtTheMissingDatabaseEndsWithExitCodeZero) {
    WriteFileText(current / "kvo.dat", "old options\r\n");
    ApplicationClass application;
    int argc = 1;
    char name[] = "Kestavo";
    char* argv[] = {name, nullptr};
    // The test program's own folder holds no Kestavo.db, so the question comes up.
    ASSERT_FALSE(fs::exists(ProgramFolderOf(fs::read_symlink("/proc/self/exe").parent_path().string()) +
                            "Kestavo.db"));
    EXPECT_EQ(application.Run(argc, argv), 0);
    EXPECT_TRUE(MessageShown("Startup Error", "The required camping food database 'Kestavo.db' could "
                                              "not be found."));
    EXPECT_EQ(ReadFileText(current / "kvo.dat"), "old options\r\n");
}

// What a database that is gone left beside it: the start-up's restore rolled the old pages into
// the chosen file, or showed the old database instead of it.
struct Leftover {
    const char* name;
    std::optional<SecondWriter::Hold> hold;   // the old database's program, which left them
    std::vector<std::string> companions;
    friend void PrintTo(const Leftover& l, std::ostream* os) { *os << l.name; }
};

class MissingDatabaseTest : public MainWindowTest, public ::testing::WithParamInterface<Leftover> {};

TEST_P(MissingDatabaseTest, IsRestoredWholeFromTheChosenFileWithWhatItLeftMovedAside) {
    const fs::path old = root.Path() / "old" / "Kestavo.db";
    fs::create_directories(old.parent_path());
    fs::copy_file(program / "KestavoEmpty.db", old);
    RunSqliteOnFile(old, "insert into Trips( name ) values( 'Old 1' ), ( 'Old 2' ), ( 'Old 3' );");
    if (GetParam().hold) {
        SecondWriter other(old, *GetParam().hold);
        ASSERT_TRUE(other.Holding());
        for (const std::string& companion : GetParam().companions)
            fs::copy_file(old.string() + companion, Database().string() + companion);
    }
    const fs::path chosen = root.Path() / "saved.db";
    fs::copy_file(program / "KestavoEmpty.db", chosen);
    RunSqliteOnFile(chosen, "insert into Trips( name ) values( 'Kept' );");
    const std::string content = DatabaseContent(chosen);
    prompter.Answer(WMessageAnswer::OK);
    prompter.AnswerFile(chosen.string());
    Start();
    ASSERT_TRUE(window->HasWindow());
    ASSERT_EQ(window->grid_Trips->GetNumRows(), 1);
    EXPECT_EQ(window->grid_Trips->GetCellText(0, 0), "Kept");
    EXPECT_EQ(IntegrityOf(Database()), "ok");
    EXPECT_EQ(DatabaseContent(Database()), content);
    std::size_t aside = 0;
    for (const std::string& name : Backups())
        if (name.rfind("Left_Kestavo_", 0) == 0) ++aside;
    EXPECT_EQ(aside, GetParam().companions.size());
}

INSTANTIATE_TEST_SUITE_P(Leftovers, MissingDatabaseTest,
                         ::testing::Values(Leftover{"Nothing", std::nullopt, {}},
                                           Leftover{"HotJournal", SecondWriter::Hold::KilledWriter, {"-journal"}},
                                           Leftover{"WalAndShm", SecondWriter::Hold::Wal, {"-wal", "-shm"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The start-up's restore once copied any picked file in unchecked, and a text file named
// notes.db then locked the user out. Such a file is refused and the question comes again.
TEST_F(MainWindowTest, APickedFileThatIsNoDatabaseIsRefusedAndTheQuestionComesAgain) {
    const fs::path notes = root.Path() / "notes.db";
    WriteBrokenDatabase(BrokenDatabase::TextFile, notes);
    const fs::path chosen = root.Path() / "saved.db";
    fs::copy_file(program / "KestavoEmpty.db", chosen);
    RunSqliteOnFile(chosen, "insert into Trips( name ) values( 'Kept' );");
    prompter.Answer(WMessageAnswer::OK);
    prompter.AnswerFile(notes.string());
    prompter.Answer(WMessageAnswer::OK);
    prompter.AnswerFile(chosen.string());
    Start();
    const auto shown = prompter.Messages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].caption, "Startup Error");
    EXPECT_EQ(shown[1].text, "The file '" + notes.string() + "' is not a Kestavo database.");
    EXPECT_EQ(shown[1].icon, WMessageIcon::Stop);
    EXPECT_EQ(shown[1].buttons, WMessageButtons::OK);
    EXPECT_EQ(shown[2].text.rfind("The required camping food database 'Kestavo.db'", 0), 0u);
    ASSERT_TRUE(window->HasWindow());
    ASSERT_EQ(window->grid_Trips->GetNumRows(), 1);
    EXPECT_EQ(window->grid_Trips->GetCellText(0, 0), "Kept");
    EXPECT_EQ(ReadFileText(notes), "Trip notes: bring the stove.\r\n");
}

// A file refused at the start-up's restore: a damaged one, or one another program holds (the file
// made for the database was left empty, and the next start went on with no data).
struct RefusedFile {
    const char* name;
    std::function<std::shared_ptr<void>(const fs::path& file, const fs::path& emptyTemplate)> make;
    const char* told;
    friend void PrintTo(const RefusedFile& c, std::ostream* os) { *os << c.name; }
};

class RefusedStartupRestoreTest : public MainWindowTest, public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(RefusedStartupRestoreTest, CancelAfterItLeavesNoDatabaseBehind) {
    const fs::path chosen = root.Path() / "chosen.db";
    const std::shared_ptr<void> held = GetParam().make(chosen, program / "KestavoEmpty.db");
    prompter.Answer(WMessageAnswer::OK);
    prompter.AnswerFile(chosen.string());
    prompter.Answer(WMessageAnswer::Cancel);
    Start();
    EXPECT_TRUE(MessageShown("Database File Error", GetParam().told));
    EXPECT_FALSE(window->HasWindow());
    EXPECT_FALSE(fs::exists(Database()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedStartupRestoreTest,
    ::testing::Values(RefusedFile{"Damaged",
                                  [](const fs::path& file, const fs::path&) {
                                      WriteBrokenDatabase(BrokenDatabase::TruncatedToHalf, file);
                                      return std::shared_ptr<void>();
                                  },
                                  "' is damaged:"},
                      RefusedFile{"HeldByAnotherProgram",
                                  [](const fs::path& file, const fs::path& emptyTemplate) {
                                      fs::copy_file(emptyTemplate, file);
                                      return Hold<SecondWriter>(file, SecondWriter::Hold::Exclusive);
                                  },
                                  "database is locked"}),
    [](const auto& info) { return std::string(info.param.name); });

// The start-up's restore checks only that the file opens as a database: an older one goes in
// and the version check puts the template in its place, the old file kept as the dated copy.
TEST_F(MainWindowTest, APickedOlderDatabaseGoesInAndMakesWayForTheTemplate) {
    const fs::path old = root.Path() / "old.db";
    fs::copy_file(program / "KestavoEmpty.db", old);
    RunSqliteOnFile(old, "update DBVersion set version = 8;");
    prompter.Answer(WMessageAnswer::OK);
    prompter.AnswerFile(old.string());
    Start();
    ASSERT_TRUE(window->HasWindow());
    EXPECT_TRUE(MessageShown("Bad database version"));
    EXPECT_FALSE(MessageShown("Startup Error", "is not a Kestavo database."));
    ASSERT_EQ(Backups().size(), 1u);
    EXPECT_EQ(DatabaseContent(program / "dbbackups" / Backups()[0]), DatabaseContent(old));
}

// A failed copy ended the program without a word.
TEST_F(MainWindowTest, AFailedCopyInTheStartupRestoreIsReportedAndTheQuestionComesAgain) {
    const fs::path unreadable = root.Path() / "folder.db";
    fs::create_directory(unreadable);
    prompter.Answer(WMessageAnswer::OK);
    prompter.AnswerFile(unreadable.string());
    prompter.Answer(WMessageAnswer::Cancel);
    Start();
    const auto shown = prompter.Messages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].caption, "Database File Error");
    EXPECT_EQ(shown[1].text, "The database '" + unreadable.string() +
                                 "' could not be read:\r\nIs a directory\r\nIt was not put in place.");
    EXPECT_EQ(shown[1].icon, WMessageIcon::Stop);
    EXPECT_EQ(shown[1].buttons, WMessageButtons::OK);
    EXPECT_EQ(shown[2].caption, "Startup Error");
    EXPECT_FALSE(window->HasWindow());
    EXPECT_FALSE(fs::exists(Database()));
    EXPECT_EQ(ListFolder(program), (std::vector<std::string>{"Kestavo.lock", "KestavoEmpty.db"}));
}

// "Restore from startup backup" of the old file that a start on an old version kept: the old
// file's safety copy name was this minute's, so the restore overwrote the kept file first.
TEST_F(MainWindowTest, TheKeptOldDatabaseSurvivesARestoreOfIt) {
    SeedDatabase();
    RunSqliteOnFile(Database(), "update DBVersion set version = 8; "
                                "insert into Trips( name ) values( 'Old trip' );");
    const std::string oldBytes = ReadFileText(Database());
    Start();
    ASSERT_EQ(Backups().size(), 1u);
    const fs::path kept = program / "dbbackups" / Backups()[0];
    prompter.Clear();
    prompter.AnswerFile(kept.string());
    window->menu_1->FindItem(1003)->Click();
    EXPECT_EQ(prompter.FileRequests()[0].title, "Restore database from backup");
    EXPECT_TRUE(MessageShown("Bad database version"));
    EXPECT_EQ(ReadFileText(kept), oldBytes);
    EXPECT_EQ(Backups().size(), 2u);
}

TEST_F(MainWindowTest, TripsShowSortedWithFormattedDatesAndKeepTheSelection) {
    SeedDatabase();
    RunSqliteOnFile(Database(),
              "insert into Trips( id, name, location, trip_date ) values"
              "( 7, 'Zion', 'Utah', '2002-03-05' ), ( 8, 'alps', 'Tirol', '2003-12-31' ),"
              "( 9, 'Moors', '', '2010-07-09' );");
    Start();
    WGrid* grid = window->grid_Trips;
    ASSERT_EQ(grid->GetNumRows(), 3);
    EXPECT_EQ(grid->GetCellText(0, 0), "alps");
    EXPECT_EQ(grid->GetCellText(0, 2), "Dec. 31, 2003");
    EXPECT_EQ(grid->GetCellText(2, 2), "Mar. 05, 2002");
    EXPECT_EQ(grid->GetCurrentRow(), 0);
    EXPECT_TRUE(grid->IsColumnHidden(3));
    EXPECT_TRUE(window->ExecSQL("update Trips set name = 'Aardvark' where id = 7"));
    window->RefreshTrips(7);
    EXPECT_EQ(grid->GetCurrentRow(), 0);
    EXPECT_EQ(grid->GetCellText(0, 3), "7");
    window->RefreshTrips(12345);   // no such row: the re-read's current row stays
    EXPECT_EQ(grid->GetNumRows(), 3);
}

TEST_F(MainWindowTest, DeleteTripRemovesItAfterTheQuestion) {
    SeedDatabase();
    RunSqliteOnFile(Database(), "insert into Trips( id, name ) values( 3, 'Coast' ), ( 4, 'Desert' );"
                          "insert into TripDays( id, trip, day_num ) values( 1, 3, 1 );");
    Start();
    window->SelectRow(window->grid_Trips, 0);
    prompter.Answer(WMessageAnswer::Cancel);
    window->cb_Delete->Click();
    EXPECT_EQ(window->grid_Trips->GetNumRows(), 2);
    prompter.Answer(WMessageAnswer::OK);
    window->cb_Delete->Click();
    EXPECT_TRUE(MessageShown("Remove Trip?", "Are you sure you want to delete the 'Coast' trip?\r\n"
                                             "This will delete all the trip stops"));
    ASSERT_EQ(window->grid_Trips->GetNumRows(), 1);
    EXPECT_EQ(window->grid_Trips->GetCellText(0, 0), "Desert");
    WQuery days(window->transaction_KVO.get());
    days.SetSQL("select count(*) from TripDays");
    ASSERT_TRUE(days.Open());
    EXPECT_EQ(days.GetValue(0, 0).AsLong(), 0);
}

TEST_F(MainWindowTest, DeleteWithNoTripsShowsTheSelectionMessage) {
    SeedDatabase();
    Start();
    window->cb_Delete->Click();
    EXPECT_TRUE(MessageShown("Selection error",
                             "You must create and select a trip before you can complete this task."));
}

TEST_F(MainWindowTest, OptionsFileIsReadAppliedAndWrittenAtClose) {
    SeedDatabase();
    WriteFileText(current / "kvo.dat",
               "kvo_v_10:\r\nproduct_version: 0\r\nuser_name: Ann\r\nuser_email: \r\n"
               "ingredient_units: 0\r\nreport_type: 1\r\nstartup_help: 0\r\ncooking_measure: 2\r\n"
               "startup_convert: 0\r\npreview_mag: 0\r\nsafe_edits: 0\r\nkvo_end:\r\n");
    Start();
    EXPECT_TRUE(prompter.Messages().empty());
    EXPECT_EQ(window->options.userName, "Ann");
    WQuery measures(window->transaction_KVO.get());
    measures.SetSQL("select max( metric ), min( imperial ) from Measures where cooking_measure = 1");
    ASSERT_TRUE(measures.Open());
    EXPECT_EQ(measures.GetValue(0, 0).AsLong(), 0);
    EXPECT_EQ(measures.GetValue(0, 1).AsLong(), 1);
    measures.Close();

    window->options.userName = "Bea";
    window->Close();
    RunPostedEvents();
    EXPECT_FALSE(window->HasWindow());
    EXPECT_FALSE(window->transaction_KVO);   // the connection ended with the window
    EXPECT_NE(ReadFileText(current / "kvo.dat").find("user_name: Bea\r\n"), std::string::npos);
}

TEST_F(MainWindowTest, InvalidOptionsFileIsReportedAndReplacedByTheDefaults) {
    SeedDatabase();
    WriteFileText(current / "kvo.dat", "not an options file\r\n");
    Start();
    ASSERT_TRUE(window->HasWindow());
    EXPECT_TRUE(MessageShown("Startup Error", "The default startup options file is not valid. "
                                              "The error was:\n"));
    EXPECT_EQ(ReadFileText(current / "kvo.dat").rfind("kvo_v_10:\r\n", 0), 0u);
}

// A folder by that name is a file that cannot be opened, not one without a header.
TEST_F(MainWindowTest, AnOptionsFileThatIsAFolderIsReportedAsOneThatCannotBeOpened) {
    SeedDatabase();
    fs::create_directory(current / "kvo.dat");
    Start();
    ASSERT_TRUE(window->HasWindow());
    EXPECT_TRUE(MessageShown("Startup Error", "The default startup options file is not valid. The error was:\n"
                                              "Could not open file 'kvo.dat'\nThe initial program defaults will be used."));
    EXPECT_TRUE(fs::is_directory(current / "kvo.dat"));
}

TEST_F(MainWindowTest, OptionsAreNotWrittenWhenTheStartupEndsEarly) {
    WriteFileText(current / "kvo.dat", "old options\r\n");
    Start();   // no database, and the question is cancelled
    EXPECT_FALSE(window->HasWindow());
    EXPECT_EQ(ReadFileText(current / "kvo.dat"), "old options\r\n");
}

// One copy of the program on a database: a second one overwrote the first one's edits with what
// its own forms held.
namespace {

// An open lock file that holds the lock (or -1 when another holds it).
int TakeLock(const fs::path& path) {
    const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) return -1;
    if (::flock(file, LOCK_EX | LOCK_NB) == 0) return file;
    ::close(file);
    return -1;
}

}  // namespace

TEST_F(MainWindowTest, AnotherCopyOnTheDatabaseShutsThisOneOutBeforeItTouchesAnything) {
    SeedDatabase();
    WriteFileText(current / "kvo.dat", "old options\r\n");
    const std::string oldBytes = ReadFileText(Database());
    const int other = TakeLock(program / "Kestavo.lock");
    ASSERT_GE(other, 0);
    Start();
    ::close(other);
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].caption, "Startup Error");
    EXPECT_EQ(prompter.Messages()[0].text, "Kestavo is already running with the database\r\n'" +
                                               Database().string() +
                                               "'.\r\nOnly one copy of the program can use it at a time.");
    EXPECT_EQ(prompter.Messages()[0].icon, WMessageIcon::Stop);
    EXPECT_EQ(prompter.Messages()[0].buttons, WMessageButtons::OK);
    EXPECT_FALSE(window->HasWindow());
    EXPECT_TRUE(window->ShutOutByAnotherCopy());
    EXPECT_EQ(ReadFileText(Database()), oldBytes);
    EXPECT_FALSE(fs::exists(program / "dbbackups"));
    EXPECT_FALSE(fs::exists(root.Path() / "odbc.ini"));
    EXPECT_EQ(ReadFileText(current / "kvo.dat"), "old options\r\n");
}

TEST_F(MainWindowTest, TheRunningCopyHoldsItsLockUntilItsWindowIsGone) {
    SeedDatabase();
    Start();
    ASSERT_TRUE(window->HasWindow());
    EXPECT_FALSE(window->ShutOutByAnotherCopy());
    EXPECT_LT(TakeLock(program / "Kestavo.lock"), 0);
    window->DestroyDataObjects();
    delete window;
    window = nullptr;
    const int next = TakeLock(program / "Kestavo.lock");
    EXPECT_GE(next, 0);
    ::close(next);
}

TEST_F(MainWindowTest, ACopyThatWasKilledKeepsNobodyOut) {
    SeedDatabase();
    const fs::path lockFile = program / "Kestavo.lock";   // made before the fork: no allocation after it
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t copy = ::fork();
    ASSERT_GE(copy, 0);
    if (copy == 0) {   // the other copy: takes the lock, says so, and waits to be killed
        const int file = TakeLock(lockFile);
        const char held = file >= 0 ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(held, 'y');
    ::kill(copy, SIGKILL);
    ::waitpid(copy, nullptr, 0);
    Start();
    EXPECT_TRUE(prompter.Messages().empty());
    EXPECT_TRUE(window->HasWindow());
    EXPECT_TRUE(window->transaction_KVO->IsConnected());
}

// The lock guards the data; a lock that cannot be had at all must not keep the user from it.
TEST_F(MainWindowTest, ALockFileThatCannotBeMadeNeverKeepsTheUserOut) {
    SeedDatabase();
    fs::create_directory(program / "Kestavo.lock");
    Start();
    EXPECT_TRUE(prompter.Messages().empty());
    EXPECT_TRUE(window->HasWindow());
    EXPECT_FALSE(window->ShutOutByAnotherCopy());
}

// Texts that another program stored with zero characters in them: the driver would hand each
// back cut at its first one, and the next save would keep it cut. After the start-up each
// holds the same text without its zero characters, whole otherwise.
namespace {

struct ZeroText {
    const char* table;
    const char* column;
};

const ZeroText ZeroTexts[] = {
    {"People", "notes"}, {"People", "name"}, {"Ingredients", "name"}, {"Ingredients", "unit_measure_name"},
    {"Courses", "licensor"}, {"Meals", "notes"}, {"Trips", "location"}, {"TripDays", "notes"},
};

std::string ZeroTextScript() {
    std::string script =
        "insert into People( id, name ) values( 1, 'Ann' ); insert into Ingredients( id, name ) values( 1, 'Salt' );"
        "insert into Courses( id, name ) values( 1, 'Stew' ); insert into Meals( id, name ) values( 1, 'Supper' );"
        "insert into Trips( id, name ) values( 1, 'Hike' ); insert into TripDays( id, trip, day_num ) values( 1, 1, 1 );";
    for (const ZeroText& text : ZeroTexts)
        script += std::string("update ") + text.table + " set " + text.column + " = '1.5' || char( 0 ) || '-7 " +
                  text.column + "' || char( 0 ) || 'tail' where id = 1;";
    return script;
}

// SQLite's own quote() of a value.
std::string Quoted(const fs::path& database, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string text = "(no row)";
    if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) return "(no database)";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, ("select quote( " + sql + " )").c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return text;
}

// The stored bytes, zero characters and all.
std::string StoredBytes(const fs::path& database, const ZeroText& text) {
    sqlite3* db = nullptr;
    std::string bytes;
    if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) return "(no database)";
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = std::string("select ") + text.column + " from " + text.table + " where id = 1";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        bytes.assign(static_cast<const char*>(sqlite3_column_blob(stmt, 0)), static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return bytes;
}

}  // namespace

// Another program's texts in number columns: each that reads as a number by the editors' rules
// is that number from the start on; any other stays as it stands.
TEST_F(MainWindowTest, NumbersStoredAsTextAreStoredAsTheNumbersTheyRead) {
    SeedDatabase();
    RunSqliteOnFile(Database(),
                    "insert into People( id, name, appetite ) values( 1, 'Ann', '1,5' ), ( 2, 'Bo', ' 2 ' ), "
                    "( 3, 'Cy', 'lots' );"
                    "insert into Ingredients( id, name ) values( 1, 'Rice' );"
                    "insert into Courses( id, name, feeds ) values( 1, 'Stew', '0,5' );"
                    "insert into CourseIngredients( id, course, ingredient, measure, amount ) values( 1, 1, 1, 14, '2,5' );");
    ASSERT_EQ(Quoted(Database(), "(select appetite from People where id = 1)"), "'1,5'");
    Start();
    ASSERT_TRUE(window->HasWindow());
    // The numbers are looked through beside the start-up and mended once it has found one.
    window->numberTextSearch.Wait();
    RunPostedEvents();
    EXPECT_EQ(Quoted(Database(), "(select appetite from People where id = 1)"), "1.5");
    EXPECT_EQ(Quoted(Database(), "(select appetite from People where id = 2)"), "2.0");
    EXPECT_EQ(Quoted(Database(), "(select appetite from People where id = 3)"), "'lots'");
    EXPECT_EQ(Quoted(Database(), "(select feeds from Courses where id = 1)"), "0.5");
    EXPECT_EQ(Quoted(Database(), "(select amount from CourseIngredients where id = 1)"), "2.5");
}

TEST_F(MainWindowTest, StoredTextsLoseTheirZeroCharactersAndKeepTheirTails) {
    SeedDatabase();
    RunSqliteOnFile(Database(), ZeroTextScript());
    ASSERT_EQ(StoredBytes(Database(), ZeroTexts[0]), std::string("1.5\0-7 notes\0tail", 17));
    Start();
    ASSERT_TRUE(window->HasWindow());
    // The texts are looked through beside the start-up and mended once it has found one.
    window->zeroCharacterSearch.Wait();
    RunPostedEvents();
    EXPECT_TRUE(prompter.Messages().empty());
    for (const ZeroText& text : ZeroTexts)
        EXPECT_EQ(StoredBytes(Database(), text), std::string("1.5-7 ") + text.column + "tail") << text.table << "." << text.column;
}

// A database that another SQLite program made in UTF-16 holds its texts in UTF-16: the mend takes
// out the zero characters in the database's own encoding and leaves every other character, the
// accents of a text beside them and the texts without any, as they were.
namespace {

// The template's tables, indexes, views and rows in a new database of the given encoding (SQLite
// attaches no database of another encoding, so the rows go over through bound values).
void CopyInEncoding(const fs::path& from, const fs::path& to, const std::string& encoding) {
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    ASSERT_EQ(sqlite3_open(from.c_str(), &source), SQLITE_OK);
    ASSERT_EQ(sqlite3_open(to.c_str(), &target), SQLITE_OK);
    auto exec = [target](const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(target, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    };
    exec("pragma encoding = '" + encoding + "'; begin;");
    sqlite3_stmt* schema = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(source, "select type, name, sql from sqlite_master where sql is not null and name "
                                         "not like 'sqlite%' order by type <> 'table', rowid", -1, &schema, nullptr), SQLITE_OK);
    while (sqlite3_step(schema) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(schema, 1));
        exec(reinterpret_cast<const char*>(sqlite3_column_text(schema, 2)));
        if (std::string(reinterpret_cast<const char*>(sqlite3_column_text(schema, 0))) != "table") continue;
        sqlite3_stmt* rows = nullptr;
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(source, ("select * from " + name).c_str(), -1, &rows, nullptr);
        std::string values = "?";
        for (int i = 1; i < sqlite3_column_count(rows); ++i) values += ", ?";
        sqlite3_prepare_v2(target, ("insert into " + name + " values( " + values + " )").c_str(), -1, &insert, nullptr);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(rows); ++i) sqlite3_bind_value(insert, i + 1, sqlite3_column_value(rows, i));
            EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << name;
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_finalize(rows);
    }
    sqlite3_finalize(schema);
    exec("commit;");
    sqlite3_close(target);
    sqlite3_close(source);
}

// The stored text as UTF-8, zero characters and all, whatever the database's encoding.
std::string StoredText(const fs::path& database, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string text = "(no row)";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open(database.c_str(), &db) == SQLITE_OK && sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        text.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return text;
}

class ZeroCharacterEncodingTest : public MainWindowTest, public testing::WithParamInterface<const char*> {};

}  // namespace

TEST_P(ZeroCharacterEncodingTest, TheMendKeepsEveryOtherCharacter) {
    CopyInEncoding(program / "KestavoEmpty.db", Database(), GetParam());
    ASSERT_EQ(StoredText(Database(), "pragma encoding"), GetParam());
    RunSqliteOnFile(Database(), "insert into Courses( id, name, notes, licensor ) values( 1, 'Crème' || char( 0 ) || "
                                "' brûlée', '5' || char( 160 ) || '€' || char( 0, 0 ) || ' «bio»', 'Façade' );"
                                "insert into Ingredients( id, name, notes ) values( 1, 'Ωμέγα 𝄞', char( 0 ) || 'Ærø' );");
    Start();
    ASSERT_TRUE(window->HasWindow());
    window->zeroCharacterSearch.Wait();
    RunPostedEvents();
    EXPECT_EQ(StoredText(Database(), "select name from Courses where id = 1"), "Crème brûlée");
    EXPECT_EQ(StoredText(Database(), "select notes from Courses where id = 1"), "5\u00a0€ «bio»");
    EXPECT_EQ(StoredText(Database(), "select licensor from Courses where id = 1"), "Façade");
    EXPECT_EQ(StoredText(Database(), "select name from Ingredients where id = 1"), "Ωμέγα 𝄞");
    EXPECT_EQ(StoredText(Database(), "select notes from Ingredients where id = 1"), "Ærø");
}

INSTANTIATE_TEST_SUITE_P(Encodings, ZeroCharacterEncodingTest, testing::Values("UTF-8", "UTF-16le", "UTF-16be"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });
